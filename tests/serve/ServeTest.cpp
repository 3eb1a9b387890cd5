// The served page over HTTP: pages and pictures, timelines on a stepped clock, controls, the
// version switch, the server's guards and the stream of scenes to several pages.
#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

#include "tests/serve/ServeFixture.hpp"

namespace serve_test {
namespace {

using platform::foundation::JsonArray;

TEST_F(Served, ServesThePageItsAssetsAndEveryPicture) {
    auto c = client();
    for (const auto& [path, type] : std::vector<std::pair<std::string, std::string>>{
             {"/", "text/html"}, {"/page.js", "text/javascript"}, {"/page.css", "text/css"}, {"/favicon.svg", "image/svg+xml"}}) {
        SCOPED_TRACE(path);
        auto res = c.Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type").rfind(type, 0), 0u);
        EXPECT_FALSE(res->body.empty());
    }
    auto index = c.Get("/");
    EXPECT_NE(index->body.find("<script src=\"/page.js\""), std::string::npos);
    EXPECT_NE(index->get_header_value("Content-Security-Policy").find("script-src 'self'"), std::string::npos);

    // Nothing else is served, however the path is written.
    for (const char* path : {"/index.html/../page.js", "/../../etc/passwd", "/%2e%2e/etc/passwd", "/picture/../page.js",
                             "/picture/0-1.png", "/picture/..%2f..%2fCMakeLists.txt", "/CMakeLists.txt",
                             "/serve/page/page.js", "/index.html"}) {
        SCOPED_TRACE(path);
        auto res = c.Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
    }

    const JsonValue drawn = waitFor(everythingDrawn);
    const auto pictureOf = [&](const JsonValue& picture) {
        auto res = c.Get(text(picture.member("url")));
        EXPECT_TRUE(res && res->status == 200) << text(picture.member("url"));
        return res ? *res : httplib::Response{};
    };
    std::size_t tiles = 0;
    for (const auto& tile : *drawn.member("tiles")->array()) {
        SCOPED_TRACE(text(tile.member("slot")));
        const auto res = pictureOf(*tile.member("picture"));
        EXPECT_EQ(res.get_header_value("Content-Type"), "image/png");
        EXPECT_EQ(res.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
        ++tiles;
    }
    // Each widget in each of its families: 1 + 1 + 3 + 1 + 6.
    EXPECT_EQ(tiles, 12u);
    const auto phones = pictureOf(*drawn.member("phones")->member("picture"));
    EXPECT_EQ(phones.get_header_value("Content-Type"), "image/svg+xml");
    EXPECT_NE(phones.body.find("<svg"), std::string::npos);

    // The widgets with links list them, in points inside the picture.
    bool highlightsLink = false;
    for (const auto& tile : *drawn.member("tiles")->array()) {
        for (const auto& link : *tile.member("picture")->member("links")->array()) {
            if (text(link.member("url")) == "roamlet://highlights") highlightsLink = true;
        }
    }
    EXPECT_TRUE(highlightsLink);
}

TEST_F(Served, AsksForTimelinesAtTheirReloadDatesUnderASteppedClock) {
    JsonValue s = waitFor([](const JsonValue& scene) { return everyWidgetAsked(scene, 1); });
    struct Expected {
        std::string kind;
        int reloadSeconds;
    };
    const std::vector<Expected> widgets = {{"Roamlet_Widgets3", 5}, {"Roamlet_Widgets5", 5}, {"Roamlet_Widgets4", 5},
                                           {"Roamlet_Widgets2", 5}, {"Roamlet_Widgets", 30}};
    // Each step moves the clock to the next date, and the host asks exactly the widgets due then.
    for (int second = 5; second <= 30; second += 5) {
        SCOPED_TRACE("step to +" + std::to_string(second) + " s");
        auto res = post("/api/clock", R"({"action":"step"})");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        s = platform::foundation::parseJson(res->body).value_or(JsonValue{});
        EXPECT_EQ(number(s.member("clock")->member("now")), startMs + second * 1000);
        for (const auto& w : widgets) {
            SCOPED_TRACE(w.kind);
            const JsonValue* widget = widgetOf(s, w.kind);
            ASSERT_NE(widget, nullptr);
            const std::int64_t asked = 1 + second / w.reloadSeconds;
            const std::int64_t last = startMs + (second / w.reloadSeconds) * w.reloadSeconds * 1000;
            EXPECT_EQ(number(widget->member("requests")), asked);
            EXPECT_EQ(number(widget->member("lastRequest")), last);
            EXPECT_EQ(number(widget->member("nextReload")), last + w.reloadSeconds * 1000);
            // The entry shown is the one the request before delivered, dated now.
            const JsonValue* entry = widget->member("entry");
            if (asked > 1) {
                EXPECT_FALSE(*entry->member("placeholder")->boolean());
                EXPECT_EQ(number(entry->member("date")), last);
            } else {
                EXPECT_TRUE(*entry->member("placeholder")->boolean());
            }
        }
    }
}

TEST_F(Served, AChangedFileIsReportedAndReadByTheNextRequest) {
    waitFor([](const JsonValue& scene) { return everyWidgetAsked(scene, 1); });
    // A careful writer: a temporary file, then a rename over the old one.
    {
        std::ofstream out(folder.path() / "data1.txt.tmp", std::ios::binary);
        out << "Changed <b>title</b>";
    }
    fs::rename(folder.path() / "data1.txt.tmp", folder.path() / "data1.txt");
    const auto changeSeen = [](const JsonValue& scene) {
        for (const auto& change : *scene.member("container")->member("changes")->array()) {
            if (text(change.member("name")) == "data1.txt" && text(change.member("what")) == "moved in") return true;
        }
        return false;
    };
    JsonValue s = waitFor(changeSeen);
    for (const auto& change : *s.member("container")->member("changes")->array()) {
        EXPECT_TRUE(change.member("pickedUpAt")->isNull()) << "nothing has been asked since";
    }
    ASSERT_EQ(post("/api/clock", R"({"action":"step"})")->status, 200);
    s = scene();
    for (const auto& change : *s.member("container")->member("changes")->array()) {
        if (text(change.member("name")) != "data1.txt") continue;
        EXPECT_EQ(number(change.member("pickedUpAt")), startMs + 5000);
    }
    // The entry that the request made is shown at its date, one step later, title and all.
    ASSERT_EQ(post("/api/clock", R"({"action":"step"})")->status, 200);
    s = scene();
    EXPECT_EQ(text(widgetOf(s, "Roamlet_Widgets3")->member("entry")->member("fields")->member("title")),
              "Changed <b>title</b>");

    // The inspect table reads the container again after a change.
    auto inspect = platform::foundation::parseJson(client().Get("/api/inspect")->body).value_or(JsonValue{});
    ASSERT_TRUE(inspect.member("rows") && inspect.member("rows")->array());
    const auto& first = (*inspect.member("rows")->array())[0];
    EXPECT_EQ(text(&(*first.array())[0]), "data1.txt");
    EXPECT_NE(text(&(*first.array())[4]).find("Changed"), std::string::npos);
}

TEST_F(Served, PressingAControlShowsTheNamesItPostsInOrder) {
    struct Case {
        std::string control;
        std::vector<std::string> posted;
    };
    const std::vector<Case> cases = {
        {"com.pemo.Roamlet.newMemory", {"goTo1", "createMemory", "scrollAfterCreateMemory"}},
        {"com.pemo.Roamlet.latest", {"goToLastPicOnMap"}},
        {"com.pemo.Roamlet.latestRoute", {"goToLastRoute"}},
    };
    std::vector<std::string> all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        auto res = post("/api/press", R"({"control":")" + c.control + R"("})");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        const JsonValue reply = platform::foundation::parseJson(res->body).value_or(JsonValue{});
        std::vector<std::string> posted;
        for (const auto& name : *reply.member("posted")->array()) posted.push_back(*name.string());
        EXPECT_EQ(posted, c.posted);
        EXPECT_TRUE(*reply.member("opensApp")->boolean());
        all.insert(all.end(), c.posted.begin(), c.posted.end());
    }
    // Every page sees the same names, in the order they were posted.
    std::vector<std::string> shown;
    const JsonValue now = scene();
    for (const auto& p : *now.member("posted")->array()) shown.push_back(text(p.member("name")));
    EXPECT_EQ(shown, all);

    auto unknown = post("/api/press", R"({"control":"com.example.nothing"})");
    EXPECT_EQ(unknown->status, 409);
}

TEST_F(Served, TheSystemVersionDecidesWhetherTheControlsAreOffered) {
    const auto controls = [](const JsonValue& scene) { return scene.member("controls")->array()->size(); };
    // The phones show a control on the lock screen and in Control Center: count each control once.
    const auto drawnControls = [](const JsonValue& scene) {
        std::set<std::string> kinds;
        for (const auto& button : *scene.member("phones")->member("controls")->array()) kinds.insert(text(button.member("kind")));
        return kinds.size();
    };
    EXPECT_EQ(controls(scene()), 3u);

    ASSERT_EQ(post("/api/settings", R"({"systemVersion":"17.4"})")->status, 200);
    JsonValue s = waitFor([&](const JsonValue& scene) { return everythingDrawn(scene) && drawnControls(scene) == 0; });
    EXPECT_EQ(controls(s), 0u);
    EXPECT_EQ(text(s.member("settings")->member("systemVersion")), "17.4");
    EXPECT_EQ(post("/api/press", R"({"control":"com.pemo.Roamlet.newMemory"})")->status, 409);
    EXPECT_EQ(s.member("widgets")->array()->size(), 5u) << "the widgets stay";

    ASSERT_EQ(post("/api/settings", R"({"systemVersion":"18.0"})")->status, 200);
    s = waitFor([&](const JsonValue& scene) { return drawnControls(scene) == 3; });
    EXPECT_EQ(controls(s), 3u);
    EXPECT_EQ(post("/api/press", R"({"control":"com.pemo.Roamlet.newMemory"})")->status, 200);

    // Appearance, device and format redraw every picture.
    ASSERT_EQ(post("/api/settings", R"({"appearance":"dark","device":"375x667","format":"svg"})")->status, 200);
    s = waitFor([](const JsonValue& scene) {
        if (!everythingDrawn(scene)) return false;
        for (const auto& tile : *scene.member("tiles")->array()) {
            if (text(tile.member("picture")->member("url")).find(".svg") == std::string::npos) return false;
        }
        return true;
    });
    const JsonValue* small = nullptr;
    for (const auto& tile : *s.member("tiles")->array()) {
        if (text(tile.member("slot")) == "screen/Roamlet_Widgets2/systemSmall") small = tile.member("picture");
    }
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(number(small->member("width")), 148) << "the small widget of a 375 x 667 screen";
    EXPECT_EQ(post("/api/settings", R"({"device":"1x1"})")->status, 400);
    EXPECT_EQ(post("/api/settings", R"({"appearance":"sepia"})")->status, 400);
}

TEST_F(Served, AnswersOnlyToItsOwnAddressAndTakesActionsOnlyFromItsOwnPage) {
    const std::string port = std::to_string(server->port());
    struct Case {
        std::string name, method, path, hostHeader, origin, contentType, extra;
        int status;
    };
    const std::string json = "application/json";
    const std::string self = "http://127.0.0.1:" + port;
    const std::vector<Case> cases = {
        {"its own address", "GET", "/", "127.0.0.1:" + port, "", "", "", 200},
        {"localhost on loopback", "GET", "/", "localhost:" + port, "", "", "", 200},
        {"a name made to point here", "GET", "/api/scene", "evil.example:" + port, "", "", "", 421},
        {"another port", "GET", "/", "127.0.0.1:1", "", "", "", 421},
        {"no port", "GET", "/", "127.0.0.1", "", "", "", 421},
        {"an action without an origin", "POST", "/api/reload", "127.0.0.1:" + port, "", json, "", 403},
        {"an action from another site", "POST", "/api/press", "127.0.0.1:" + port, "http://evil.example", json, "", 403},
        {"an action from the other name of this server", "POST", "/api/reload", "127.0.0.1:" + port,
         "http://localhost:" + port, json, "", 403},
        {"an action said to be cross-site", "POST", "/api/reload", "127.0.0.1:" + port, self, json, "cross-site", 403},
        {"an action as a form", "POST", "/api/reload", "127.0.0.1:" + port, self, "text/plain", "", 415},
        {"an action from the page", "POST", "/api/reload", "127.0.0.1:" + port, self, json, "", 202},
        {"an action fetched", "GET", "/api/press", "127.0.0.1:" + port, "", "", "", 405},
        {"another method", "PUT", "/", "127.0.0.1:" + port, self, json, "", 405},
    };
    auto c = client();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        httplib::Headers headers{{"Host", k.hostHeader}};
        if (!k.origin.empty()) headers.emplace("Origin", k.origin);
        if (!k.extra.empty()) headers.emplace("Sec-Fetch-Site", k.extra);
        httplib::Result res = k.method == "GET"    ? c.Get(k.path, headers)
                              : k.method == "PUT"  ? c.Put(k.path, headers, "{}", k.contentType)
                                                   : c.Post(k.path, headers, "{}", k.contentType);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, k.status) << res->body;
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
    }

    // A refused press runs nothing.
    auto refused = c.Post("/api/press", {{"Origin", "http://evil.example"}}, R"({"control":"com.pemo.Roamlet.newMemory"})", json);
    EXPECT_EQ(refused->status, 403);
    EXPECT_TRUE(scene().member("posted")->array()->empty());

    // Bodies are small.
    const std::string big(64 * 1024, ' ');
    auto huge = c.Post("/api/reload", {{"Origin", self}}, "{" + big + "}", json);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
}

TEST_F(Served, EveryOpenPageGetsTheScenesAndAClosedOneCostsNothing) {
    struct Page {
        std::mutex mutex;
        std::string received;
        std::atomic<bool> leave{false};
        std::thread thread;
    };
    Page pages[2];
    for (auto& page : pages) {
        page.thread = std::thread([this, &page] {
            httplib::Client c("127.0.0.1", server->port());
            c.set_read_timeout(std::chrono::seconds(30));
            c.Get("/api/events", [&](const char* data, std::size_t length) {
                std::lock_guard lock(page.mutex);
                page.received.append(data, length);
                return !page.leave.load();
            });
        });
    }
    const auto bothSaw = [&](const std::string& needle) {
        for (auto& page : pages) {
            std::lock_guard lock(page.mutex);
            if (page.received.find(needle) == std::string::npos) return false;
        }
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!bothSaw("event: scene") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(server->openStreams(), 2);

    ASSERT_EQ(post("/api/press", R"({"control":"com.pemo.Roamlet.latestRoute"})")->status, 200);
    while (!bothSaw("\"goToLastRoute\"") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(bothSaw("\"goToLastRoute\""));
    {
        std::lock_guard lock(pages[0].mutex);
        EXPECT_EQ(pages[0].received.rfind("retry: ", 0), 0u);
    }

    // One page goes away: its stream ends at the next heartbeat and frees its thread.
    pages[0].leave = true;
    pages[0].thread.join();
    while (server->openStreams() > 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(server->openStreams(), 1);

    // Stopping the server ends the other stream.
    server->stop();
    pages[1].thread.join();
    EXPECT_EQ(server->openStreams(), 0);
}

TEST(ServedSideBySide, TwoContainersInOneProcessKeepTheirOwnWorlds) {
    test_support::TempFolder first, second;
    first.write("data1.txt", "First");
    second.write("data1.txt", "Second");
    Server a(sessionOn(first.path()), quickServer());
    Server b(sessionOn(second.path()), quickServer());
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    const auto titleAfterTwoSteps = [](Server& server) {
        httplib::Client c("127.0.0.1", server.port());
        const httplib::Headers origin{{"Origin", "http://127.0.0.1:" + std::to_string(server.port())}};
        const auto scene = [&] { return platform::foundation::parseJson(c.Get("/api/scene")->body).value_or(JsonValue{}); };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!everyWidgetAsked(scene(), 1) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (int step = 0; step < 2; ++step) c.Post("/api/clock", origin, R"({"action":"step"})", "application/json");
        return text(widgetOf(scene(), "Roamlet_Widgets3")->member("entry")->member("fields")->member("title"));
    };
    // Both clocks start paused at the same moment; neither sees the other's steps or files.
    EXPECT_EQ(titleAfterTwoSteps(a), "First");
    EXPECT_EQ(b.session().clock().now().millisecondsSince1970, startMs);
    EXPECT_EQ(titleAfterTwoSteps(b), "Second");
    EXPECT_EQ(a.session().clock().now().millisecondsSince1970, startMs + 10000);
}

}  // namespace
}  // namespace serve_test
