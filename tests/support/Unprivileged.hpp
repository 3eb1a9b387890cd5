// Runs a check as a user without privileges, so that permission checks apply even when the
// tests run as root (who may search and read any folder).
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

/// The user that a root test process becomes to check permissions.
inline constexpr uid_t unprivilegedUser = 65534;

/// `check()` run as this process when it has no privileges, otherwise in a child process
/// that first becomes `unprivilegedUser`. The result is an exit status: keep it within 0...125;
/// 126 means the child could not drop its privileges, 127 that it did not finish.
template <class Check>
int runUnprivileged(Check check) {
    if (::geteuid() != 0) return check();
    const pid_t child = ::fork();
    if (child < 0) return 127;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(unprivilegedUser) != 0 || ::setuid(unprivilegedUser) != 0) {
            ::_exit(126);
        }
        ::_exit(check());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

}  // namespace test_support
