#include "platform/host/serve/Server.hpp"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <regex>

#include "platform/foundation/Json.hpp"
#include "platform/host/serve/HttpListener.hpp"
#include "platform/host/serve/PageAssets.hpp"

namespace platform::host::serve {

namespace {

using foundation::JsonObject;
using foundation::JsonValue;
using foundation::jsonString;

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// The host part of an address as a URL or Host header writes it.
std::string urlHost(const std::string& address) {
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

bool isAnyAddress(std::string_view address) { return address == "0.0.0.0" || address == "::"; }

void sendJson(HttpResponse& res, int status, const std::string& json) {
    res.status = status;
    res.setContent(json, "application/json");
}

void sendError(HttpResponse& res, int status, const std::string& message) {
    sendJson(res, status, foundation::writeJson(JsonValue{JsonObject{{"error", jsonString(message)}}}));
}

/// The request's body as a JSON object; nothing, with an error sent, for anything else.
std::optional<JsonValue> bodyObject(const HttpRequest& req, HttpResponse& res) {
    auto body = foundation::parseJson(req.body.empty() ? std::string_view("{}") : std::string_view(req.body));
    if (!body || !body->object()) {
        sendError(res, 400, "the body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

const std::string* stringMember(const JsonValue& object, std::string_view key) {
    const JsonValue* value = object.member(key);
    return value ? value->string() : nullptr;
}

}  // namespace

bool isAddressLiteral(std::string_view text) {
    const std::string s(text);
    in6_addr v6{};
    in_addr v4{};
    return inet_pton(AF_INET, s.c_str(), &v4) == 1 || inet_pton(AF_INET6, s.c_str(), &v6) == 1;
}

bool isLoopbackAddress(std::string_view address) {
    const std::string s(address);
    in_addr v4{};
    if (inet_pton(AF_INET, s.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, s.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

Server::Server(SessionOptions session, ServerOptions options)
    : options_(std::move(options)), session_(std::make_unique<Session>(std::move(session))) {}

Server::~Server() { stop(); }

std::string Server::url() const {
    const std::string host = isAnyAddress(options_.bind) ? (options_.bind == "::" ? "[::1]" : "127.0.0.1") : urlHost(options_.bind);
    return "http://" + host + ":" + std::to_string(port_) + "/";
}

bool Server::answersTo(std::string_view hostHeader) const {
    // "<host>:<port>", the host an address literal (IPv6 in brackets) or a name.
    const std::string header = lower(hostHeader);
    const auto colon = header.rfind(':');
    if (colon == std::string::npos || header.substr(colon + 1) != std::to_string(port_)) return false;
    std::string host = header.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        if (host.find(':') == std::string::npos) return false;
    } else if (host.find(':') != std::string::npos) {
        return false;
    }
    // A page reached through any other name may belong to a site whose name was made to point
    // here: it is not this page.
    if (isAnyAddress(options_.bind)) return host == "localhost" || isAddressLiteral(host);
    if (host == lower(options_.bind)) return true;
    return host == "localhost" && isLoopbackAddress(options_.bind);
}

bool Server::start() {
    HttpListenerOptions listening;
    listening.threads = static_cast<std::size_t>(options_.workers + options_.maximumStreams);
    listening.maximumBody = options_.maximumBody;
    HttpHandlers handlers;
    handlers.admit = [this](const HttpRequest& req, HttpResponse& res) { return refuses(req, res); };
    handlers.answer = [this](const HttpRequest& req, HttpResponse& res) { answer(req, res); };
    handlers.errorBody = [](HttpResponse& res) {
        sendError(res, res.status, res.status == 404 ? "not found" : "cannot answer that request");
    };
    handlers.decorate = [](HttpResponse& res) {
        res.setHeader("X-Content-Type-Options", "nosniff");
        res.setHeader("Referrer-Policy", "no-referrer");
        res.setHeader("Cross-Origin-Resource-Policy", "same-origin");
        res.setHeader("X-Frame-Options", "DENY");
        if (!res.hasHeader("Content-Security-Policy")) {
            res.setHeader("Content-Security-Policy", "default-src 'none'; img-src 'self' data:; style-src 'unsafe-inline'; frame-ancestors 'none'");
        }
        if (!res.hasHeader("Cache-Control")) res.setHeader("Cache-Control", "no-store");
    };
    listener_ = makeHttpListener(listening, std::move(handlers), problem_);
    if (!listener_) return false;

    errno = 0;
    port_ = listener_->bind(options_.bind, options_.port);
    if (port_ <= 0) {
        const int error = errno;
        problem_ = "cannot listen on " + urlHost(options_.bind) + ":" + std::to_string(options_.port) +
                   (error ? std::string(": ") + std::strerror(error) : std::string());
        port_ = 0;
        return false;
    }
    session_->start();
    thread_ = std::thread([this] { listener_->listen(); });
    return true;
}

void Server::stop() {
    // The session first: open streams see it stop and end, so the server's threads can.
    session_->stop();
    if (listener_) listener_->stop();
    if (thread_.joinable()) thread_.join();
}

bool Server::refuses(const HttpRequest& req, HttpResponse& res) const {
    if (!answersTo(req.header("Host"))) {
        res.status = 421;
        res.setContent("This server answers only to its own address.\n", "text/plain");
        return true;
    }
    if (req.method == "GET" || req.method == "HEAD") return false;
    if (req.method != "POST") {
        res.setHeader("Allow", "GET, POST");
        sendError(res, 405, "only GET and POST are served");
        return true;
    }
    // Actions come only from the page itself: a page of another site is refused, even one
    // whose name points here, and a form cannot post JSON without asking first.
    const std::string origin = lower(req.header("Origin"));
    if (origin != "http://" + lower(req.header("Host"))) {
        sendError(res, 403, "actions are taken only from this server's own page");
        return true;
    }
    const std::string site = req.header("Sec-Fetch-Site");
    if (!site.empty() && site != "same-origin") {
        sendError(res, 403, "actions are taken only from this server's own page");
        return true;
    }
    if (lower(req.header("Content-Type")).rfind("application/json", 0) != 0) {
        sendError(res, 415, "actions take a JSON body");
        return true;
    }
    return false;
}

void Server::answer(const HttpRequest& req, HttpResponse& res) {
    const std::string& path = req.path;
    if (req.method == "POST") return act(path, req, res);

    for (const char* action : {"/api/press", "/api/reload", "/api/clock", "/api/settings"}) {
        if (path == action) {
            res.setHeader("Allow", "POST");
            return sendError(res, 405, "actions are POST requests");
        }
    }
    if (path == "/" || path == "/page.js" || path == "/page.css" || path == "/favicon.svg") {
        const PageAsset* found = findPageAsset(path == "/" ? "/index.html" : path);
        if (!found) return sendError(res, 404, "not found");
        res.setContent(std::string(found->bytes), std::string(found->contentType));
        if (found->contentType.rfind("text/html", 0) == 0) {
            res.setHeader("Content-Security-Policy",
                          "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                          "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
        }
        return;
    }
    if (path == "/api/scene") return sendJson(res, 200, session_->scene()->json);
    if (path == "/api/inspect") return sendJson(res, 200, session_->inspectJson());
    if (path == "/api/events") return openStream(res);

    static const std::regex picture(R"(/picture/([A-Za-z0-9-]+\.(png|svg)))");
    std::smatch match;
    if (std::regex_match(path, match, picture)) {
        auto stored = session_->picture(match[1].str());
        if (!stored) return sendError(res, 404, "no such picture (a newer one has replaced it)");
        res.setHeader("Cache-Control", "private, max-age=86400, immutable");
        res.setContent(stored->picture.bytes, std::string(contentType(stored->picture.format)));
        return;
    }
    sendError(res, 404, "not found");
}

void Server::openStream(HttpResponse& res) {
    if (streams_.fetch_add(1) >= options_.maximumStreams) {
        --streams_;
        return sendError(res, 503, "too many pages are open at once");
    }
    struct Stream {
        std::uint64_t sent = 0;
        RealClock::time_point lastSent{};
        bool greeted = false;
    };
    auto stream = std::make_shared<Stream>();
    res.setHeader("Cache-Control", "no-store");
    res.contentType = "text/event-stream";
    res.stream = [this, stream](const std::function<bool(std::string_view)>& write) {
        // Called again and again on this request's thread until it returns false. A page
        // that has gone away fails the next write, at the latest the next heartbeat.
        if (session_->stopped()) return false;
        if (!stream->greeted) {
            stream->greeted = true;
            if (!write("retry: 1000\n\n")) return false;
        }
        auto scene = session_->scene();
        if (scene->version <= stream->sent) {
            if (!session_->waitForScene(stream->sent, RealClock::now() + options_.heartbeat)) {
                if (session_->stopped()) return false;
                return write(": still here\n\n");
            }
        }
        const auto wait = stream->lastSent + options_.sceneGap - RealClock::now();
        if (wait > RealClock::duration::zero()) std::this_thread::sleep_for(wait);
        scene = session_->scene();
        std::string message = "id: " + std::to_string(scene->version) + "\nevent: scene\ndata: ";
        message += scene->json;  // one line: JSON escapes every line break in a string
        message += "\n\n";
        stream->sent = scene->version;
        stream->lastSent = RealClock::now();
        return write(message);
    };
    res.streamEnded = [this] { --streams_; };
}

void Server::act(const std::string& path, const HttpRequest& req, HttpResponse& res) {
    if (path != "/api/reload" && path != "/api/press" && path != "/api/clock" && path != "/api/settings") {
        return sendError(res, 404, "not found");
    }
    auto body = bodyObject(req, res);
    if (!body) return;

    if (path == "/api/reload") {
        session_->reloadTimelines();
        return sendJson(res, 202, R"({"reloading":true})");
    }

    if (path == "/api/press") {
        const std::string* control = stringMember(*body, "control");
        if (!control) return sendError(res, 400, "name the control to press: {\"control\": kind}");
        const PressResult result = session_->press(*control);
        if (!result.offered) return sendError(res, 409, "no control \"" + *control + "\" is offered on this system version");
        foundation::JsonArray posted;
        for (const auto& name : result.posted) posted.push_back(jsonString(name));
        return sendJson(res, 200, foundation::writeJson(JsonValue{JsonObject{
                                      {"control", jsonString(result.control)},
                                      {"intent", jsonString(result.intent)},
                                      {"title", jsonString(result.title)},
                                      {"opensApp", foundation::jsonBool(result.opensApp)},
                                      {"posted", JsonValue{std::move(posted)}},
                                  }}));
    }

    if (path == "/api/clock") {
        const std::string* action = stringMember(*body, "action");
        if (!action) return sendError(res, 400, "say what to do with the clock: pause, run, step or rate");
        if (*action == "pause") {
            session_->pauseClock();
        } else if (*action == "run") {
            session_->runClock();
        } else if (*action == "step") {
            if (!session_->stepClock()) return sendError(res, 409, "no entry or reload lies ahead");
        } else if (*action == "rate") {
            const JsonValue* rate = body->member("rate");
            if (!rate || !rate->number() || !session_->setClockRate(rate->number()->value)) {
                return sendError(res, 400, "the rate is a number from 1 to " +
                                               std::to_string(static_cast<int>(PageClock::maximumRate)));
            }
        } else {
            return sendError(res, 400, "unknown clock action \"" + *action + "\" (pause, run, step or rate)");
        }
        return sendJson(res, 200, session_->scene()->json);
    }

    SettingsChange change;
    if (const std::string* version = stringMember(*body, "systemVersion")) {
        change.systemVersion = widgetkit::SystemVersion::parse(*version);
        if (!change.systemVersion) return sendError(res, 400, "not a system version: " + *version);
    }
    if (const std::string* appearance = stringMember(*body, "appearance")) {
        if (*appearance != "light" && *appearance != "dark") return sendError(res, 400, "the appearance is light or dark");
        change.appearance = *appearance == "dark" ? toolkit::Appearance::Dark : toolkit::Appearance::Light;
    }
    if (const std::string* device = stringMember(*body, "device")) {
        change.device = toolkit::findDevice(*device);
        if (!change.device) return sendError(res, 400, "unknown device: " + *device);
    }
    if (const std::string* format = stringMember(*body, "format")) {
        change.format = formatNamed(*format);
        if (!change.format) return sendError(res, 400, "the format is png or svg");
    }
    session_->changeSettings(change);
    sendJson(res, 200, session_->scene()->json);
}

}  // namespace platform::host::serve
