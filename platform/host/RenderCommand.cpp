// `render`: asks the widgets for their timelines, then draws each of them in its families to
// picture files, with the tappable areas beside them and, on request, an overview sheet.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Memory.hpp"
#include "platform/foundation/OutputFolder.hpp"
#include "platform/foundation/Workers.hpp"
#include "platform/host/Commands.hpp"
#include "platform/host/PictureGeometry.hpp"
#include "platform/host/Sheet.hpp"
#include "platform/toolkit/layout/Layout.hpp"
#include "platform/toolkit/paint/CairoCanvas.hpp"
#include "platform/toolkit/paint/EarlyPictures.hpp"
#include "platform/toolkit/paint/PngFile.hpp"

namespace platform::host {

namespace {

namespace fs = std::filesystem;
using foundation::JsonArray;
using foundation::JsonObject;
using foundation::JsonValue;
using foundation::jsonNumber;
using foundation::jsonString;
using widgetkit::WidgetConfiguration;
using widgetkit::WidgetFamily;

struct RenderOptions {
    std::string container;
    std::string out = "widgets-out";
    std::vector<std::string> widgets;
    std::vector<std::string> families;
    int scale = 3;
    std::string format = "png";
    std::string appearance = "light";
    std::string pngCompression = "fast";
    std::string device;
    std::string systemVersion;
    bool sheet = false;
    bool describe = false;
};

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

/// links.json of an earlier run: an entry for each picture name (a few hundred at most, of a
/// hundred bytes each). A larger file is not an earlier run's, and starts afresh.
constexpr std::size_t maxLinksFileBytes = std::size_t{1} << 20;

/// Each link's tappable area inside the widget, in points.
JsonValue describeLinks(const std::vector<toolkit::LinkArea>& links, toolkit::Size widget) {
    JsonArray list;
    for (const auto& link : visibleLinks(links, widget)) {
        list.push_back(JsonValue{JsonObject{
            {"url", jsonString(link.url)},
            {"rect", JsonValue{JsonArray{jsonNumber(link.rect.x), jsonNumber(link.rect.y), jsonNumber(link.rect.width),
                                         jsonNumber(link.rect.height)}}},
        }});
    }
    return JsonValue{std::move(list)};
}

/// links.json keeps the entries of pictures drawn by earlier runs into the same folder, so a
/// run for one widget does not lose the others' links.
JsonObject mergedLinks(const foundation::OutputFolder& folder, const JsonObject& drawn) {
    JsonObject merged;
    if (auto bytes = folder.read("links.json", maxLinksFileBytes).bytes) {
        if (auto old = foundation::parseJson(*bytes); old && old->object()) {
            for (const auto& member : *old->object()) {
                const bool redrawn = std::any_of(drawn.begin(), drawn.end(),
                                                 [&](const auto& d) { return d.first == member.first; });
                if (!redrawn) merged.push_back(member);
            }
        }
    }
    merged.insert(merged.end(), drawn.begin(), drawn.end());
    return merged;
}

struct Drawn {
    std::string file;
    SheetTile tile;  ///< its picture holds the PNG file, kept for the sheet
    bool readBack = false;  ///< the sheet reads its picture from the file written
};

/// Pictures painted at once, each on its own threads: a picture is painted in bands of half a
/// megabyte in all and encoded into its file as it goes, so each holds a few megabytes at most.
constexpr std::size_t picturesAtOnce = 3;
/// The largest widget picture read back for the sheet (a widget at scale 3 is well under it).
constexpr std::size_t maxTileBytes = std::size_t{64} << 20;
/// Pictures laid out ahead of those being painted: layout goes on while photographs decode,
/// and a laid-out picture holds its display list alone.
constexpr std::size_t laidOutAhead = 8;

/// A picture laid out, to be painted on a worker thread.
struct Painting {
    std::string file;
    WidgetFamily family = WidgetFamily::systemSmall;
    toolkit::DisplayList list;
    toolkit::CanvasOptions paint;
    toolkit::Size size;
    std::size_t widget = 0;
};

/// What the worker hands back: the file, or why there is none.
struct Painted {
    /// The PNG file itself, written as it was encoded, yet to be named; or else its bytes.
    std::optional<foundation::OutputFolder::Unnamed> file;
    std::string bytes;
    std::string tilePng;  ///< the sheet's picture beside an SVG file
    std::string error;
    double inkWidth = 0;
};

class Renderer {
public:
    Renderer(const Extension& extension, const RenderOptions& options)
        : extension_(extension), options_(options), members_(extension.body(systemVersionFrom(options.systemVersion))) {}

    int run() {
        if (!chooseDevice() || !chooseFamilies() || !chooseWidgets()) return 2;
        // Workers for the first decodes, made before the text and drawing libraries start
        // loading (with the fonts, below): the loader holds back new threads until it is done.
        foundation::keepWorkersReady(picturesAtOnce + 1);
        toolkit::defaultTextMeasurer();  // the fonts start loading, before the colours and symbols
        toolkit::defaultCanvas();  // the fonts, colours and symbols: stops here when they cannot be read
        if (!openFolder()) return 1;

        world_.fileManager(resolveContainerOnce(
            extension_, options_.container.empty() ? std::nullopt : std::optional(options_.container)));

        // As the host does before drawing: one timeline request per widget. The pictures of the
        // first drawings start decoding as soon as their entries are in.
        std::vector<std::optional<widgetkit::ErasedEntry>> entries;
        for (const auto& widget : chosen_) {
            entries.push_back(askForTimeline(widget));
            if (entries.back()) decodeEarly(entries.size() - 1, *entries.back());
        }

        const auto measurer = &toolkit::defaultTextMeasurer();
        if (measurer->fontStatus() != toolkit::FontStatus::Pinned) printError(measurer->fontMessage());

        JsonObject links;
        std::vector<Drawn> drawn;
        // Laid out here one after another; painted and encoded on worker threads, a few at a
        // time, while layout goes on ahead; written here in order.
        struct Queued {
            std::shared_ptr<const Painting> job;
            foundation::Joined<Painted> result;  ///< not valid until its painting starts
            foundation::Joined<void> decodes;    ///< its pictures, started before its painting
            bool decodesStarted = false;         ///< (a picture with none to decode has no handle)
        };
        std::deque<Queued> queue;
        const auto painting = [&] {
            return std::count_if(queue.begin(), queue.end(), [](const Queued& q) {
                return q.result.valid() && q.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
            });
        };
        const auto startWaiting = [&] {
            for (Queued& q : queue) {
                if (q.result.valid()) continue;
                if (static_cast<std::size_t>(painting()) >= picturesAtOnce) break;
                // Workers take no stop signals: those stay with this thread, which holds them
                // back while it writes.
                q.result = foundation::onWorker([this, job = q.job] { return paint(*job); });
            }
            // The next picture to be painted has its pictures decoded meanwhile, so that its
            // bands find them made, or their rows coming.
            for (Queued& q : queue) {
                if (q.result.valid()) continue;
                if (!q.decodesStarted) {
                    q.decodesStarted = true;
                    auto pictures = toolkit::picturesDrawn(q.job->list, options_.scale);
                    if (!pictures.empty()) q.decodes = imaging::decodeAheadLater(std::move(pictures));
                }
                break;
            }
        };
        const auto finishOldest = [&] {
            // While the oldest is painted, pictures after it that are done give their places to
            // the next ones, rather than waiting for the oldest.
            if (Queued& front = queue.front(); front.result.valid()) {
                while (front.result.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) startWaiting();
            }
            Queued oldest = std::move(queue.front());
            queue.pop_front();
            if (!oldest.result.valid()) oldest.result = foundation::deferred([this, job = oldest.job] { return paint(*job); });
            if (auto picture = finish(*oldest.job, oldest.result.get(), links)) drawn.push_back(std::move(*picture));
            heldDecodes_.erase(std::pair(oldest.job->widget, oldest.job->family));
            startWaiting();
        };
        // Writes what is painted, in order, without waiting.
        const auto finishReady = [&] {
            while (!queue.empty() && queue.front().result.valid() &&
                   queue.front().result.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                finishOldest();
        };
        for (std::size_t w = 0; w < chosen_.size(); ++w) {
            if (!entries[w]) continue;
            const auto families = familiesFor(chosen_[w]);
            if (families.empty()) {
                std::cerr << chosen_[w].kind() << " is not offered in " << joined(options_.families) << ": nothing to draw\n";
            }
            for (WidgetFamily family : families) {
                auto prepared = prepare(chosen_[w], *entries[w], family);
                if (!prepared) {
                    heldDecodes_.erase(std::pair(w, family));  // no drawing to hold them for
                    continue;
                }
                prepared->widget = w;
                queue.push_back({std::make_shared<const Painting>(std::move(*prepared)), {}, {}, false});
                startWaiting();
                finishReady();
                while (queue.size() >= picturesAtOnce + laidOutAhead) finishOldest();
            }
            // Laid out in all its families: its pictures go once the last of them is painted.
            entries[w].reset();
        }
        while (!queue.empty()) {
            startWaiting();
            finishOldest();
        }

        if (write("links.json", foundation::writeJson(JsonValue{mergedLinks(*folder_, links)}, true) + "\n")) {
            std::cerr << "wrote " << (folder_->path() / "links.json").string() << '\n';
        }

        if (options_.sheet) {
            // What the widgets' painting freed goes back before the large pictures are drawn.
            foundation::giveFreedMemoryBack();
            drawSheet(drawn);
        }
        return status_;
    }

private:
    void fail(const std::string& message) {
        printError(message);
        status_ = 1;
    }

    /// Opens the output folder once: every file is written and read inside it, whatever
    /// becomes of its path meanwhile.
    bool openFolder() {
        std::string reason;
        folder_ = foundation::OutputFolder::open(options_.out, reason);
        if (!folder_) printError("cannot make the output folder " + options_.out + ": " + reason);
        return folder_.has_value();
    }

    /// Replaces the file `name` in the output folder whole; a failure is reported.
    bool write(const std::string& name, std::string_view bytes) {
        std::string error;
        if (folder_->replace(name, bytes, error)) return true;
        fail(error);
        return false;
    }

    bool chooseDevice() {
        if (options_.device.empty()) {
            device_ = &toolkit::defaultDevice();
            return true;
        }
        device_ = toolkit::findDevice(options_.device);
        if (device_) return true;
        std::vector<std::string> known;
        for (const auto& d : toolkit::deviceProfiles()) known.emplace_back(d.name);
        printError("unknown device \"" + options_.device + "\" (known devices: " + joined(known) + ")");
        return false;
    }

    bool chooseFamilies() {
        for (const auto& name : options_.families) {
            const auto family = widgetkit::familyNamed(name);
            if (!family) {
                std::vector<std::string> known;
                for (auto f : widgetkit::allWidgetFamilies) known.emplace_back(widgetkit::familyName(f));
                printError("unknown family \"" + name + "\" (known families: " + joined(known) + ")");
                return false;
            }
            if (std::find(families_.begin(), families_.end(), *family) == families_.end()) families_.push_back(*family);
        }
        return true;
    }

    bool chooseWidgets() {
        const auto all = widgetkit::widgetsOf(members_);
        if (options_.widgets.empty()) chosen_ = all;
        for (const auto& kind : options_.widgets) {
            auto found = std::find_if(all.begin(), all.end(), [&](const auto& widget) { return widget.kind() == kind; });
            if (found == all.end()) {
                std::vector<std::string> known;
                for (const auto& widget : all) known.push_back(widget.kind());
                printError("unknown widget kind \"" + kind + "\" (known kinds: " + joined(known) + ")");
                return false;
            }
            const bool already = std::any_of(chosen_.begin(), chosen_.end(), [&](const auto& w) { return w.kind() == kind; });
            if (!already) chosen_.push_back(*found);
        }
        return true;
    }

    /// The widget's supported families, narrowed to the chosen ones, in the widget's order.
    std::vector<WidgetFamily> familiesFor(const WidgetConfiguration& widget) const {
        std::vector<WidgetFamily> out;
        for (WidgetFamily f : widget.supportedFamilies()) {
            if (families_.empty() || std::find(families_.begin(), families_.end(), f) != families_.end()) out.push_back(f);
        }
        return out;
    }

    std::optional<widgetkit::ErasedEntry> askForTimeline(const WidgetConfiguration& widget) {
        widgetkit::TimelineProviderContext context{world_, states_};
        const auto families = familiesFor(widget);
        if (!families.empty()) context.family = families.front();
        else if (!widget.supportedFamilies().empty()) context.family = widget.supportedFamilies().front();
        context.displaySize = device_->size(context.family);
        auto reply = widget.request(widgetkit::TimelineRequest::timeline, context);
        if (!reply || reply->entries.empty()) {
            fail("widget " + widget.kind() + " delivered no timeline entry: nothing to draw");
            return std::nullopt;
        }
        std::cerr << "asked " << widget.kind() << " for its timeline\n";
        return std::move(reply->entries.front());
    }

    /// Starts decoding the pictures of the widget's drawings among the first `picturesAtOnce`,
    /// which are painted as soon as they are laid out: they are found from a first layout with
    /// estimated text sizes, made while the fonts are still being set up. What the real layout
    /// draws at other sizes is decoded again when painted; the decodes started here hold their
    /// pixels with their pictures until those are painted. A vector drawing is painted whole
    /// once its pictures are decoded, where a raster one paints its upper bands while they
    /// decode: for vector output, the drawings of the first two rounds start theirs.
    void decodeEarly(std::size_t w, const widgetkit::ErasedEntry& entry) {
        const WidgetConfiguration& widget = chosen_[w];
        const std::size_t foreseen = vectorOutput() ? 2 * picturesAtOnce : picturesAtOnce;
        for (WidgetFamily family : familiesFor(widget)) {
            if (drawingsForeseen_ >= foreseen) return;
            ++drawingsForeseen_;
            const auto view = widget.content(entry, widgetkit::EnvironmentValues{family, states_});
            if (!view) continue;
            const auto list = toolkit::layoutAndRender(*view, device_->size(family), estimatedText_, layoutOptions(family));
            auto pictures = toolkit::picturesDrawn(list, options_.scale);
            if (pictures.empty()) continue;
            if (vectorOutput()) {
                // A vector drawing takes its pictures whole, once all are made: they are held
                // for it, lest a drawing of the same photo at another size take their place
                // first, and with room for all of a drawing's photos decoding side by side.
                heldDecodes_.emplace(std::pair(w, family),
                                     imaging::decodeAheadHeld(std::move(pictures), 2 * imaging::decodeAheadBudget));
            } else {
                earlyDecodes_.push_back(imaging::decodeAheadLater(std::move(pictures)));
            }
        }
    }

    /// SVG files rather than PNG.
    bool vectorOutput() const { return options_.format == "svg"; }

    toolkit::LayoutOptions layoutOptions(WidgetFamily family) const {
        toolkit::LayoutOptions layout;
        layout.displayScale = options_.scale;
        layout.showsContainerBackground = !toolkit::isAccessory(family);
        return layout;
    }

    /// The picture's view laid out, or nothing (said why) when the widget has no view for it.
    std::optional<Painting> prepare(const WidgetConfiguration& widget, const widgetkit::ErasedEntry& entry,
                                    WidgetFamily family) {
        const std::string familyText(widgetkit::familyName(family));
        Painting job;
        job.file = widget.kind() + "-" + familyText + "@" + std::to_string(options_.scale) + "x." + options_.format;
        const auto view = widget.content(entry, widgetkit::EnvironmentValues{family, states_});
        if (!view) {
            fail("widget " + widget.kind() + " has no view for " + familyText);
            return std::nullopt;
        }
        if (options_.describe) std::cout << job.file << '\n' << toolkit::describe(*view) << '\n';

        job.size = device_->size(family);
        job.list = toolkit::layoutAndRender(*view, job.size, toolkit::defaultTextMeasurer(), layoutOptions(family));
        job.family = family;
        job.paint.family = family;
        job.paint.device = device_;
        job.paint.scale = options_.scale;
        job.paint.appearance = appearance();
        job.paint.pngCompression = *toolkit::pngCompressionNamed(options_.pngCompression);
        return job;
    }

    /// Paints and encodes one picture (and the sheet's PNG of it beside an SVG file); runs on a
    /// worker thread, touching nothing shared but the canvas, which is safe from any thread.
    Painted paint(const Painting& job) const {
        Painted out;
        // Straight into its file as it is encoded, named when the pictures before it are.
        const auto intoFile = [&out](foundation::OutputFolder::Unnamed file, const auto& render) {
            bool writeFailed = false;
            auto drawn = render([&](std::string_view bytes) { return !(writeFailed = !file.write(bytes)); });
            // A failed write is told when the file is named.
            if (drawn.status != toolkit::RenderStatus::Rendered && !writeFailed) out.error = drawn.message;
            out.file = std::move(file);
        };
        const bool svg = vectorOutput();
        if (svg) {
            if (auto file = folder_->unnamedFile()) {
                intoFile(std::move(*file), [&](const auto& sink) {
                    return toolkit::defaultCanvas().renderSvg(job.list, job.paint, sink);
                });
            } else {
                auto drawn = toolkit::renderSvg(job.list, job.paint);
                if (drawn.status != toolkit::RenderStatus::Rendered) out.error = drawn.message;
                out.bytes = std::move(drawn.bytes);
            }
            if (!options_.sheet || !out.error.empty()) return out;
        }
        std::string png;
        if (job.family == WidgetFamily::accessoryInline) {
            // A strip of text: painted whole, to find where its ink ends.
            auto pixels = toolkit::defaultCanvas().renderPixels(job.list, job.paint);
            if (pixels.status != toolkit::RenderStatus::Rendered) {
                out.error = pixels.message;
                return out;
            }
            out.inkWidth = inkedWidth(pixels.pixels, options_.scale);
            png = toolkit::encodePng(pixels.pixels, job.paint.pngCompression);
        } else if (auto file = svg ? std::nullopt : folder_->unnamedFile()) {
            intoFile(std::move(*file), [&](const auto& sink) {
                return toolkit::defaultCanvas().renderPng(job.list, job.paint, sink, false);
            });
            return out;
        } else {
            auto drawn = toolkit::defaultCanvas().renderPng(job.list, job.paint);
            if (drawn.status != toolkit::RenderStatus::Rendered) out.error = drawn.message;
            png = std::move(drawn.bytes);
        }
        (svg ? out.tilePng : out.bytes) = std::move(png);
        return out;
    }

    /// Writes a painted picture and notes its links; keeps its file for the sheet.
    std::optional<Drawn> finish(const Painting& job, Painted painted, JsonObject& links) {
        if (!painted.error.empty()) {
            fail("cannot draw " + job.file + ": " + painted.error);
            return std::nullopt;
        }
        if (painted.file) {
            std::string error;
            if (!folder_->replace(job.file, std::move(*painted.file), error)) {
                fail(error);
                return std::nullopt;
            }
        } else if (painted.bytes.empty()) {
            fail("cannot draw " + job.file + ": no bytes");
            return std::nullopt;
        } else if (!write(job.file, painted.bytes)) {
            return std::nullopt;
        }
        std::cerr << "wrote " << (folder_->path() / job.file).string() << '\n';
        links.emplace_back(job.file, describeLinks(job.list.links, job.size));
        Drawn out;
        out.file = job.file;
        out.tile.widget = job.widget;
        out.tile.family = job.family;
        out.tile.inkWidth = painted.inkWidth;
        // The sheet's copy of the picture is the file itself, held once. One written as it was
        // encoded is read back when the sheet is drawn, so that the widgets' pictures are not
        // held while the others are painted.
        if (options_.sheet) {
            const bool svg = vectorOutput();
            std::string& png = svg ? painted.tilePng : painted.bytes;
            if (painted.file && !svg) {
                out.readBack = true;
            } else {
                png.shrink_to_fit();  // written a piece at a time: up to twice its size was reserved
                if (auto picture = imaging::Image::adoptData(std::move(png))) out.tile.picture = *picture;
            }
        }
        return out;
    }

    toolkit::Appearance appearance() const {
        return options_.appearance == "dark" ? toolkit::Appearance::Dark : toolkit::Appearance::Light;
    }

    void drawSheet(const std::vector<Drawn>& drawn) {
        SheetInput input;
        input.device = device_;
        input.appearance = appearance();
        input.appName = extension_.appName;
        for (const auto& widget : chosen_) {
            input.widgets.push_back({widget.displayName().empty() ? widget.kind() : widget.displayName(),
                                     widget.description(), widget.supportedFamilies()});
        }
        for (const auto& d : drawn) {
            input.tiles.push_back(d.tile);
            if (!d.readBack) continue;
            if (auto read = folder_->read(d.file, maxTileBytes); read.bytes) {
                read.bytes->shrink_to_fit();
                if (auto picture = imaging::Image::adoptData(std::move(*read.bytes)))
                    input.tiles.back().picture = *picture;
            }
        }
        for (const auto& control : widgetkit::controlsOf(members_)) {
            input.controls.push_back({control.button().label.title, control.button().label.systemImage});
        }

        // One picture at a time: the sheet is large.
        const Sheet sheet = buildSheet(input);
        std::vector<std::string> shown;
        if (sheet.homeScreens > 0) {
            shown.push_back(std::to_string(sheet.homeScreens) + (sheet.homeScreens == 1 ? " home screen" : " home screens"));
        }
        if (sheet.lockScreen) shown.emplace_back("a lock screen");
        if (sheet.controlCenter) shown.emplace_back("Control Center");
        std::string screens;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            screens += (i == 0 ? "" : i + 1 == shown.size() ? " and " : ", ") + shown[i];
        }
        writePage(sheet.view, "sheet", screens);
        writePage(buildGallery(input), "gallery", std::to_string(input.widgets.size()) +
                                                      (input.widgets.size() == 1 ? " widget" : " widgets"));
    }

    void writePage(const toolkit::View& page, const std::string& name, const std::string& summary) {
        const auto list = layoutPage(page, toolkit::defaultTextMeasurer(), options_.scale);
        toolkit::CanvasOptions paint;
        paint.device = device_;
        paint.scale = options_.scale;
        paint.appearance = appearance();
        paint.pngCompression = *toolkit::pngCompressionNamed(options_.pngCompression);
        const std::string fileName = name + "@" + std::to_string(options_.scale) + "x.png";
        const fs::path path = folder_->path() / fileName;
        // Large: streamed into its file as its rows are encoded, never held whole.
        toolkit::RenderedBytes png;
        bool refused = false;  // the file could not take the bytes: its error says why
        std::string error;
        const bool written = folder_->replace(
            fileName,
            [&](const foundation::OutputFolder::Writer& writeBytes) {
                png = toolkit::defaultCanvas().renderPng(
                    list, paint, [&](std::string_view bytes) { return (refused = !writeBytes(bytes)) == false; }, false);
                return png.status == toolkit::RenderStatus::Rendered;
            },
            error);
        if (!written) {
            fail(refused || png.status == toolkit::RenderStatus::Rendered ? error
                                                                          : "cannot draw " + path.string() + ": " + png.message);
            return;
        }
        std::cerr << "wrote " << path.string() << " (" << summary << ")\n";
    }

    const Extension& extension_;
    const RenderOptions& options_;
    std::vector<widgetkit::BundleMember> members_;  ///< built for the system version asked for
    std::optional<foundation::OutputFolder> folder_;
    widgetkit::World world_;
    widgetkit::WidgetStateStore states_;
    const toolkit::EstimatedTextMeasurer estimatedText_;
    std::size_t drawingsForeseen_ = 0;
    std::vector<foundation::Joined<void>> earlyDecodes_;  ///< waited for before what they decode goes
    /// Pictures decoded ahead for a vector drawing (widget index and family), until it is painted.
    std::map<std::pair<std::size_t, WidgetFamily>,
             foundation::Joined<std::vector<std::shared_ptr<const imaging::PixelBuffer>>>>
        heldDecodes_;
    const toolkit::DeviceProfile* device_ = nullptr;
    std::vector<WidgetFamily> families_;
    std::vector<WidgetConfiguration> chosen_;
    int status_ = 0;
};

}  // namespace

HostCommand renderCommand(Extension extension) {
    return {
        "render",
        "Ask the widgets for their timelines and draw them to pictures, with their links and an overview sheet",
        [extension = std::move(extension)](CLI::App& command) -> std::function<int()> {
            auto options = std::make_shared<RenderOptions>();
            command.add_option("--container", options->container,
                               "Directory to use as the shared container (one that does not exist stands for none)");
            command.add_option("--out", options->out, "Folder for the pictures and links.json (default ./" + options->out + ")");
            command.add_option("--widget", options->widgets, "Widget kind to draw (repeatable; default: all)")->take_all();
            command.add_option("--family", options->families,
                               "Family to draw, such as systemSmall (repeatable; default: every family the widget offers)")
                ->take_all();
            command.add_option("--scale", options->scale,
                               "Device pixels per point: 1, 2 or 3 (default " + std::to_string(options->scale) + ")")
                ->check(CLI::IsMember({1, 2, 3}));
            command.add_option("--format", options->format, "png or svg (default " + options->format + ")")
                ->check(CLI::IsMember({"png", "svg"}));
            command.add_option("--png-compression", options->pngCompression,
                               "fast or small: small makes the smallest PNG files, several times slower (default " +
                                   options->pngCompression + ")")
                ->check(CLI::IsMember({"fast", "small"}));
            command.add_option("--appearance", options->appearance, "light or dark (default " + options->appearance + ")")
                ->check(CLI::IsMember({"light", "dark"}));
            command.add_option("--device", options->device,
                               "Screen whose widget sizes to use, such as 393x852 (default " +
                                   std::string(toolkit::defaultDevice().name) + ")");
            addSystemVersionOption(command, options->systemVersion);
            command.add_flag("--sheet", options->sheet,
                             "Also draw sheet@<scale>x.png (every widget on home screens and a lock screen, the controls "
                             "there and in Control Center) and gallery@<scale>x.png (each widget as the widget gallery lists it)");
            command.add_flag("--describe", options->describe, "Print each view tree with its texts as shown");
            return [extension, options] { return Renderer(extension, *options).run(); };
        },
    };
}

}  // namespace platform::host
