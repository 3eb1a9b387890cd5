// A served copy of the sample container on a free port, with a paused clock, and an HTTP client
// that talks to it as the page does.
#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/Bundle.hpp"
#include "app/InspectCommand.hpp"
#include "data/Read.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/host/serve/Server.hpp"
#include "tests/support/TempFolder.hpp"

namespace serve_test {

namespace fs = std::filesystem;
using platform::foundation::Date;
using platform::foundation::JsonValue;
using platform::host::serve::Server;
using platform::host::serve::ServerOptions;
using platform::host::serve::SessionOptions;

/// 2026-12-17T12:00:00Z: where the paused clock starts.
inline constexpr std::int64_t startMs = 1797508800000;

inline fs::path sampleContainer() {
    return fs::path(ROAMLET_SOURCE_DIR) / "examples/container/group.com.pemo.Roamlet.wormhole";
}

inline SessionOptions sessionOn(const fs::path& folder) {
    SessionOptions options;
    options.body = [](const platform::widgetkit::SystemVersion& system) { return app::Roamlet_WidgetsBundle{}.body(system); };
    options.files = platform::foundation::FileManager(std::string(data::appGroupIdentifier), folder);
    options.appName = "Roamlet";
    options.inspectContainer = app::containerInspector();
    options.startAt = Date{startMs};
    options.startPaused = true;
    options.settleQuiet = std::chrono::milliseconds(20);
    options.requestGap = std::chrono::milliseconds(0);
    return options;
}

inline ServerOptions quickServer() {
    ServerOptions options;
    options.heartbeat = std::chrono::milliseconds(100);
    options.sceneGap = std::chrono::milliseconds(0);
    return options;
}

class Served : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& file : fs::directory_iterator(sampleContainer())) {
            fs::copy_file(file.path(), folder.path() / file.path().filename());
        }
        server = std::make_unique<Server>(sessionOn(folder.path()), quickServer());
        ASSERT_TRUE(server->start()) << server->problem();
        host = "127.0.0.1:" + std::to_string(server->port());
    }
    void TearDown() override { server->stop(); }

    httplib::Client client() const {
        httplib::Client c("127.0.0.1", server->port());
        c.set_read_timeout(std::chrono::seconds(30));
        return c;
    }

    /// A POST as the page sends it: JSON, from the page's own origin.
    httplib::Result post(const std::string& path, const std::string& json) const {
        return client().Post(path, {{"Origin", "http://" + host}}, json, "application/json");
    }

    JsonValue scene() const {
        auto res = client().Get("/api/scene");
        if (!res || res->status != 200) return JsonValue{};
        return platform::foundation::parseJson(res->body).value_or(JsonValue{});
    }

    /// The first scene for which `ready` holds, waiting at most `patience`.
    JsonValue waitFor(const std::function<bool(const JsonValue&)>& ready,
                      std::chrono::seconds patience = std::chrono::seconds(60)) const {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        JsonValue current = scene();
        while (!ready(current)) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the scene never got there; the last one: " << platform::foundation::writeJson(current);
                return current;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            current = scene();
        }
        return current;
    }

    test_support::TempFolder folder;
    std::unique_ptr<Server> server;
    std::string host;
};

// Reading the scene.

inline const JsonValue* widgetOf(const JsonValue& scene, const std::string& kind) {
    if (const JsonValue* widgets = scene.member("widgets"); widgets && widgets->array()) {
        for (const auto& w : *widgets->array()) {
            if (*w.member("kind")->string() == kind) return &w;
        }
    }
    return nullptr;
}

inline std::int64_t number(const JsonValue* value) {
    return value && value->number() ? static_cast<std::int64_t>(value->number()->value) : -1;
}

inline std::string text(const JsonValue* value) { return value && value->string() ? *value->string() : std::string(); }

/// Whether every widget has been asked at least `requests` times.
inline bool everyWidgetAsked(const JsonValue& scene, std::int64_t requests) {
    const JsonValue* widgets = scene.member("widgets");
    if (!widgets || !widgets->array() || widgets->array()->empty()) return false;
    for (const auto& w : *widgets->array()) {
        if (number(w.member("requests")) < requests) return false;
    }
    return true;
}

/// Whether the phones and every tile on them have a picture.
inline bool everythingDrawn(const JsonValue& scene) {
    const JsonValue* phones = scene.member("phones");
    const JsonValue* tiles = scene.member("tiles");
    if (!phones || phones->member("picture")->isNull() || !tiles || !tiles->array()) return false;
    for (const auto& tile : *tiles->array()) {
        if (tile.member("picture")->isNull() || tile.member("rect")->isNull()) return false;
    }
    return true;
}

}  // namespace serve_test
