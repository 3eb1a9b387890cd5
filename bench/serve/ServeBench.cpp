// The served page: how long a container change takes to reach the page as a new picture, and
// how many widget pictures the server hands out per second to several clients at once.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Bundle.hpp"
#include "app/InspectCommand.hpp"
#include "data/Read.hpp"
#include "platform/foundation/Json.hpp"
#include "platform/host/serve/Server.hpp"

namespace {

namespace fs = std::filesystem;
using namespace platform::host::serve;
using platform::foundation::JsonValue;

/// A served copy of the sample container, with the settings `serve` runs with but a paused clock.
class Served {
public:
    Served() {
        std::string pattern = (fs::temp_directory_path() / "roamlet-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        for (const auto& file : fs::directory_iterator(fs::path(ROAMLET_SOURCE_DIR) / "examples/container/group.com.pemo.Roamlet.wormhole")) {
            fs::copy_file(file.path(), folder_ / file.path().filename());
        }
        SessionOptions session;
        session.body = [](const auto& system) { return app::Roamlet_WidgetsBundle{}.body(system); };
        session.files = platform::foundation::FileManager(std::string(data::appGroupIdentifier), folder_);
        session.appName = "Roamlet";
        session.inspectContainer = app::containerInspector();
        session.startPaused = true;
        server_ = std::make_unique<Server>(std::move(session), ServerOptions{});
        if (!server_->start()) std::abort();
        while (!tileUrl("screen/Roamlet_Widgets3/systemLarge")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        quiet();
    }
    ~Served() {
        server_->stop();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    Server& server() { return *server_; }
    const fs::path& folder() const { return folder_; }

    /// Waits until nothing has been drawn for half a second.
    void quiet() const {
        auto version = server_->session().scene()->version;
        while (auto next = server_->session().waitForScene(version, std::chrono::steady_clock::now() + std::chrono::milliseconds(500))) {
            version = next->version;
        }
    }

    /// The picture the latest scene shows for a slot.
    std::optional<std::string> tileUrl(const std::string& slot) const {
        const auto scene = platform::foundation::parseJson(server_->session().scene()->json);
        for (const auto& tile : *scene->member("tiles")->array()) {
            if (*tile.member("slot")->string() != slot) continue;
            const JsonValue* picture = tile.member("picture");
            if (picture->isNull()) return std::nullopt;
            return *picture->member("url")->string();
        }
        return std::nullopt;
    }

private:
    fs::path folder_;
    std::unique_ptr<Server> server_;
};

Served& served() {
    static Served instance;
    return instance;
}

// A careful writer replaces data1.txt (the title the scratch maps' entries carry; their pictures
// are drawn again after the request) and the page asks for new timelines, as the app's reload
// call does: the time until the scene every page follows shows the new picture (the folder must
// first be quiet for 100 ms, in case a writer is not done). With the clock running, waiting for
// the widget's own reload (every 5 s) comes on top.
void BM_ContainerChangeToNewPicture(benchmark::State& state) {
    Served& s = served();
    const std::string slot = "screen/Roamlet_Widgets3/systemLarge";
    int round = 0;
    for (auto _ : state) {
        s.quiet();  // a developer's change, not one in the middle of drawing the last
        const std::string before = *s.tileUrl(slot);
        const auto started = std::chrono::steady_clock::now();
        {
            std::ofstream out(s.folder() / "data1.txt.new", std::ios::binary);
            out << "Title " << ++round;
        }
        fs::rename(s.folder() / "data1.txt.new", s.folder() / "data1.txt");
        s.server().session().reloadTimelines();
        auto version = s.server().session().scene()->version;
        while (s.tileUrl(slot) == before) {
            auto next = s.server().session().waitForScene(version, std::chrono::steady_clock::now() + std::chrono::seconds(10));
            if (!next) {
                state.SkipWithError("no new picture within 10 s");
                return;
            }
            version = next->version;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
}
BENCHMARK(BM_ContainerChangeToNewPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Several clients fetching a drawn widget picture over keep-alive connections.
void BM_PictureRequests(benchmark::State& state) {
    Served& s = served();
    const std::string url = *s.tileUrl("screen/Roamlet_Widgets4/systemLarge");
    httplib::Client client("127.0.0.1", s.server().port());
    client.set_keep_alive(true);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto res = client.Get(url);
        if (!res || res->status != 200) {
            state.SkipWithError("the picture was not served");
            return;
        }
        bytes += res->body.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PictureRequests)->Threads(1)->Threads(4)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
