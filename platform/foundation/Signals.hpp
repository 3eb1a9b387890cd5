// Keeping the process's signals with the threads that expect them.
#pragma once

#include <csignal>

namespace platform::foundation {

/// While alive, threads started by this one take no signal sent to the process (an interrupt,
/// a termination): those stay with the threads that expect them, such as the one writing a
/// file, which holds them back until the file is whole.
class SignalsKeptAway {
public:
    SignalsKeptAway() {
        sigset_t all;
        sigfillset(&all);
        // Faults are the thread's own: blocking them would end the process.
        for (int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) sigdelset(&all, fault);
        pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    ~SignalsKeptAway() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsKeptAway(const SignalsKeptAway&) = delete;
    SignalsKeptAway& operator=(const SignalsKeptAway&) = delete;

private:
    sigset_t previous_;
};

}  // namespace platform::foundation
