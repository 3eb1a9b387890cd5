// The HTTP side of `serve`, behind a small interface of plain standard types. The HTTP library
// (and the TLS and compression libraries it brings) lives in a module of its own that is opened
// only when a server is started, so that the other commands never load it.
#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::host::serve {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

inline bool sameHeaderName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

/// A header's first value, found whatever its case; "" when there is none.
inline std::string headerValue(const HttpHeaders& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (sameHeaderName(key, name)) return value;
    }
    return {};
}

struct HttpRequest {
    std::string method;  ///< "GET", "HEAD", "POST", ...
    std::string path;    ///< without the query
    HttpHeaders headers;
    std::string body;  ///< empty when the request is admitted (the body is read after)

    std::string header(std::string_view name) const { return headerValue(headers, name); }
};

struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    std::string body;
    std::string contentType;
    /// A stream instead of a body: called again and again on the request's thread until it
    /// returns false; `write` returns false once the client has gone.
    std::function<bool(const std::function<bool(std::string_view)>& write)> stream;
    /// Called once when the stream has ended, however it ended.
    std::function<void()> streamEnded;

    std::string header(std::string_view name) const { return headerValue(headers, name); }
    bool hasHeader(std::string_view name) const {
        return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return sameHeaderName(h.first, name); });
    }
    /// Sets a header, replacing any value it had.
    void setHeader(std::string name, std::string value) {
        std::erase_if(headers, [&](const auto& h) { return sameHeaderName(h.first, name); });
        headers.emplace_back(std::move(name), std::move(value));
    }
    void setContent(std::string content, std::string type) {
        body = std::move(content);
        contentType = std::move(type);
    }
};

/// What the server does with requests. `admit` sees each request before its body is read and
/// answers it (returning true) when it must be refused; `answer` answers an admitted GET, HEAD
/// or POST request, body included; `errorBody` gives an error response without a body one
/// (the library's own errors too); `decorate` adds the headers every response carries.
struct HttpHandlers {
    std::function<bool(const HttpRequest&, HttpResponse&)> admit;
    std::function<void(const HttpRequest&, HttpResponse&)> answer;
    std::function<void(HttpResponse&)> errorBody;
    std::function<void(HttpResponse&)> decorate;
};

struct HttpListenerOptions {
    std::size_t threads = 8;
    std::size_t maximumBody = 16 * 1024;
    std::chrono::seconds readTimeout{5};
    std::chrono::seconds writeTimeout{5};
    int keepAliveSeconds = 5;
};

class HttpListener {
public:
    virtual ~HttpListener() = default;
    /// Binds `address` (an IPv4 or IPv6 literal) at `port`, any free port when 0, with
    /// SO_REUSEADDR only (a second server on a taken port fails). The port bound, or -1 with
    /// errno set.
    virtual int bind(const std::string& address, int port) = 0;
    /// Serves on the calling thread until `stop`.
    virtual void listen() = 0;
    virtual void stop() = 0;
};

/// A listener from the HTTP module, opened on first use beside the program; nothing, with
/// `problem` set, when the module cannot be opened.
std::unique_ptr<HttpListener> makeHttpListener(const HttpListenerOptions& options, HttpHandlers handlers,
                                               std::string& problem);

}  // namespace platform::host::serve

/// The module's one entry: a new listener, owned by the caller.
extern "C" platform::host::serve::HttpListener* roamlet_make_http_listener(
    const platform::host::serve::HttpListenerOptions* options, platform::host::serve::HttpHandlers* handlers);
