// `render`: asks the widgets for their timelines, then draws each of them in its families to
// picture files, with the tappable areas beside them and, on request, an overview sheet.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/OutputFolder.hpp"
#include "platform/host/Commands.hpp"
#include "platform/host/PictureGeometry.hpp"
#include "platform/host/Sheet.hpp"
#include "platform/toolkit/layout/Layout.hpp"
#include "platform/toolkit/paint/CairoCanvas.hpp"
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
    std::string png;  ///< kept for the sheet
    SheetTile tile;
};

class Renderer {
public:
    Renderer(const Extension& extension, const RenderOptions& options)
        : extension_(extension), options_(options), members_(extension.body(systemVersionFrom(options.systemVersion))) {}

    int run() {
        if (!chooseDevice() || !chooseFamilies() || !chooseWidgets()) return 2;
        toolkit::defaultCanvas();  // the fonts, colours and symbols: stops here when they cannot be read
        if (!openFolder()) return 1;

        world_.fileManager(resolveContainerOnce(
            extension_, options_.container.empty() ? std::nullopt : std::optional(options_.container)));

        // As the host does before drawing: one timeline request per widget.
        std::vector<std::optional<widgetkit::ErasedEntry>> entries;
        for (const auto& widget : chosen_) entries.push_back(askForTimeline(widget));

        const auto measurer = &toolkit::defaultTextMeasurer();
        if (measurer->fontStatus() != toolkit::FontStatus::Pinned) printError(measurer->fontMessage());

        JsonObject links;
        std::vector<Drawn> drawn;
        for (std::size_t w = 0; w < chosen_.size(); ++w) {
            if (!entries[w]) continue;
            const auto families = familiesFor(chosen_[w]);
            if (families.empty()) {
                std::cerr << chosen_[w].kind() << " is not offered in " << joined(options_.families) << ": nothing to draw\n";
            }
            for (WidgetFamily family : families) {
                if (auto picture = draw(chosen_[w], *entries[w], family, links)) {
                    picture->tile.widget = w;
                    drawn.push_back(std::move(*picture));
                }
            }
        }

        if (write("links.json", foundation::writeJson(JsonValue{mergedLinks(*folder_, links)}, true) + "\n")) {
            std::cerr << "wrote " << (folder_->path() / "links.json").string() << '\n';
        }

        if (options_.sheet) drawSheet(drawn);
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

    std::optional<Drawn> draw(const WidgetConfiguration& widget, const widgetkit::ErasedEntry& entry, WidgetFamily family,
                              JsonObject& links) {
        const std::string familyText(widgetkit::familyName(family));
        const std::string file = widget.kind() + "-" + familyText + "@" + std::to_string(options_.scale) + "x." + options_.format;
        const auto view = widget.content(entry, widgetkit::EnvironmentValues{family, states_});
        if (!view) {
            fail("widget " + widget.kind() + " has no view for " + familyText);
            return std::nullopt;
        }
        if (options_.describe) std::cout << file << '\n' << toolkit::describe(*view) << '\n';

        toolkit::LayoutOptions layout;
        layout.displayScale = options_.scale;
        layout.showsContainerBackground = !toolkit::isAccessory(family);
        const toolkit::Size size = device_->size(family);
        const auto list = toolkit::layoutAndRender(*view, size, toolkit::defaultTextMeasurer(), layout);

        toolkit::CanvasOptions paint;
        paint.family = family;
        paint.device = device_;
        paint.scale = options_.scale;
        paint.appearance = appearance();

        Drawn out;
        out.file = file;
        std::string bytes;
        if (options_.format == "png" || options_.sheet) {
            auto pixels = toolkit::defaultCanvas().renderPixels(list, paint);
            if (pixels.status != toolkit::RenderStatus::Rendered) {
                fail("cannot draw " + file + ": " + pixels.message);
                return std::nullopt;
            }
            out.png = toolkit::encodePng(pixels.pixels);
            out.tile.family = family;
            if (auto picture = imaging::Image::fromData(out.png)) out.tile.picture = *picture;
            if (family == WidgetFamily::accessoryInline) out.tile.inkWidth = inkedWidth(pixels.pixels, options_.scale);
            if (options_.format == "png") bytes = out.png;
        }
        if (options_.format == "svg") {
            auto svg = toolkit::renderSvg(list, paint);
            if (svg.status != toolkit::RenderStatus::Rendered) {
                fail("cannot draw " + file + ": " + svg.message);
                return std::nullopt;
            }
            bytes = std::move(svg.bytes);
        }
        if (bytes.empty()) {
            fail("cannot draw " + file + ": no bytes");
            return std::nullopt;
        }
        if (!write(file, bytes)) return std::nullopt;
        std::cerr << "wrote " << (folder_->path() / file).string() << '\n';
        links.emplace_back(file, describeLinks(list.links, size));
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
        for (const auto& d : drawn) input.tiles.push_back(d.tile);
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
        const auto png = toolkit::defaultCanvas().renderPng(list, paint);
        const std::string fileName = name + "@" + std::to_string(options_.scale) + "x.png";
        const fs::path path = folder_->path() / fileName;
        if (png.status != toolkit::RenderStatus::Rendered) {
            fail("cannot draw " + path.string() + ": " + png.message);
            return;
        }
        if (!write(fileName, png.bytes)) return;
        std::cerr << "wrote " << path.string() << " (" << summary << ")\n";
    }

    const Extension& extension_;
    const RenderOptions& options_;
    std::vector<widgetkit::BundleMember> members_;  ///< built for the system version asked for
    std::optional<foundation::OutputFolder> folder_;
    widgetkit::World world_;
    widgetkit::WidgetStateStore states_;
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
