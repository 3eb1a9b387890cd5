// The local web server of `serve`: the page, its pictures, a stream of scenes for every open
// page, and the actions a page may take. It answers only to its own address, takes actions only
// from its own page and serves nothing but its own assets and pictures.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/host/serve/HttpListener.hpp"
#include "platform/host/serve/Session.hpp"

namespace platform::host::serve {

struct ServerOptions {
    std::string bind = "127.0.0.1";  ///< an IPv4 or IPv6 address
    int port = 0;                    ///< 0: any free port
    /// How often an idle stream writes a comment, which is also how soon a closed page's
    /// stream ends.
    std::chrono::milliseconds heartbeat{5000};
    /// The fewest milliseconds between two scenes on one stream: a fast clock's scenes are
    /// sent as the latest one every so often.
    std::chrono::milliseconds sceneGap{100};
    int workers = 8;          ///< threads for requests other than streams
    int maximumStreams = 24;  ///< open pages at once; more are refused
    std::size_t maximumBody = 16 * 1024;
};

class Server {
public:
    Server(SessionOptions session, ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// Binds, starts the session and serves on a thread of its own. False, with `problem()`,
    /// when the address cannot be bound.
    bool start();
    void stop();

    int port() const { return port_; }
    /// The page's address, for a browser on this machine.
    std::string url() const;
    const std::string& problem() const { return problem_; }
    /// Whether a Host header names this server; hosts that do not are refused.
    bool answersTo(std::string_view host) const;

    Session& session() { return *session_; }
    int openStreams() const { return streams_.load(); }

private:
    /// Whether a request is refused before its body is read (with the refusal in `res`).
    bool refuses(const HttpRequest& req, HttpResponse& res) const;
    void answer(const HttpRequest& req, HttpResponse& res);
    void act(const std::string& path, const HttpRequest& req, HttpResponse& res);
    void openStream(HttpResponse& res);

    ServerOptions options_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<HttpListener> listener_;
    std::atomic<int> streams_{0};
    int port_ = 0;
    std::string problem_;
    std::thread thread_;
};

/// Whether `text` is an IPv4 or IPv6 address literal (no brackets, no zone).
bool isAddressLiteral(std::string_view text);
/// Whether the address is a loopback one (127.0.0.0/8 or ::1).
bool isLoopbackAddress(std::string_view address);

}  // namespace platform::host::serve
