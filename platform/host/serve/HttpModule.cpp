// The HTTP module: the listener of `serve` on cpp-httplib. Built as a module of its own and
// opened only by a server, so that the library and what it links never load otherwise.
#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/host/serve/HttpListener.hpp"

namespace platform::host::serve {

namespace {

HttpRequest fromLibrary(const httplib::Request& req) {
    HttpRequest out;
    out.method = req.method;
    out.path = req.path;
    out.body = req.body;
    out.headers.assign(req.headers.begin(), req.headers.end());
    return out;
}

HttpResponse fromLibrary(const httplib::Response& res) {
    HttpResponse out;
    out.status = res.status;
    out.headers.assign(res.headers.begin(), res.headers.end());
    out.body = res.body;
    return out;
}

/// Puts an answer into the library's response: status, headers, then the body or the stream.
void toLibrary(HttpResponse&& answer, httplib::Response& res) {
    res.status = answer.status;
    for (auto& [name, value] : answer.headers) res.set_header(name, value);
    if (answer.stream) {
        auto stream = std::move(answer.stream);
        auto ended = std::move(answer.streamEnded);
        res.set_chunked_content_provider(
            answer.contentType,
            [stream](std::size_t, httplib::DataSink& sink) {
                return stream([&sink](std::string_view bytes) { return sink.write(bytes.data(), bytes.size()); });
            },
            [ended](bool) {
                if (ended) ended();
            });
    } else if (!answer.body.empty() || !answer.contentType.empty()) {
        res.set_content(std::move(answer.body), answer.contentType);
    }
}

class Listener final : public HttpListener {
public:
    Listener(const HttpListenerOptions& options, HttpHandlers handlers) : handlers_(std::move(handlers)) {
        server_.set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        const std::size_t threads = options.threads;
        server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        server_.set_payload_max_length(options.maximumBody);
        server_.set_read_timeout(options.readTimeout);
        server_.set_write_timeout(options.writeTimeout);
        server_.set_keep_alive_timeout(options.keepAliveSeconds);

        using Handled = httplib::Server::HandlerResponse;
        server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            HttpResponse refusal;
            if (!handlers_.admit(fromLibrary(req), refusal)) return Handled::Unhandled;
            toLibrary(std::move(refusal), res);
            return Handled::Handled;
        });
        const auto answer = [this](const httplib::Request& req, httplib::Response& res) {
            HttpResponse out;
            handlers_.answer(fromLibrary(req), out);
            toLibrary(std::move(out), res);
        };
        server_.Get(".*", answer);
        server_.Post(".*", answer);
        server_.set_error_handler([this](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return;
            HttpResponse error = fromLibrary(res);
            handlers_.errorBody(error);
            res.set_content(std::move(error.body), error.contentType);
        });
        server_.set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
            HttpResponse decorated;
            decorated.status = res.status;
            decorated.headers.assign(res.headers.begin(), res.headers.end());
            handlers_.decorate(decorated);
            for (auto& [name, value] : decorated.headers) {
                if (res.get_header_value(name) != value) {
                    res.headers.erase(name);
                    res.set_header(name, value);
                }
            }
        });
    }

    int bind(const std::string& address, int port) override {
        if (port == 0) return server_.bind_to_any_port(address);
        return server_.bind_to_port(address, port) ? port : -1;
    }

    void listen() override { server_.listen_after_bind(); }
    void stop() override { server_.stop(); }

private:
    HttpHandlers handlers_;
    httplib::Server server_;
};

}  // namespace

}  // namespace platform::host::serve

extern "C" __attribute__((visibility("default"))) platform::host::serve::HttpListener* roamlet_make_http_listener(
    const platform::host::serve::HttpListenerOptions* options, platform::host::serve::HttpHandlers* handlers) {
    return new platform::host::serve::Listener(*options, std::move(*handlers));
}
