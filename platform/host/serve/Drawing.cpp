#include "platform/host/serve/Drawing.hpp"

#include <charconv>
#include <ctime>
#include <system_error>

#include "platform/host/PictureGeometry.hpp"
#include "platform/toolkit/layout/Layout.hpp"
#include "platform/toolkit/paint/CairoCanvas.hpp"
#include "platform/toolkit/paint/PngFile.hpp"

namespace platform::host::serve {

std::string_view formatName(PictureFormat format) { return format == PictureFormat::Svg ? "svg" : "png"; }

std::optional<PictureFormat> formatNamed(std::string_view name) {
    if (name == "png") return PictureFormat::Png;
    if (name == "svg") return PictureFormat::Svg;
    return std::nullopt;
}

std::string_view contentType(PictureFormat format) {
    return format == PictureFormat::Svg ? "image/svg+xml" : "image/png";
}

Drawn drawWidget(const widgetkit::WidgetConfiguration& widget, const widgetkit::ErasedEntry& entry,
                 widgetkit::WidgetFamily family, const widgetkit::WidgetStateStore& states, const Look& look) {
    const auto view = widget.content(entry, widgetkit::EnvironmentValues{family, states});
    if (!view) return {std::nullopt, widget.kind() + " has no view for " + std::string(widgetkit::familyName(family))};

    const toolkit::DeviceProfile& device = *look.device;
    toolkit::LayoutOptions layout;
    layout.displayScale = device.scale;
    layout.showsContainerBackground = !toolkit::isAccessory(family);
    const toolkit::Size size = device.size(family);
    const auto list = toolkit::layoutAndRender(*view, size, toolkit::defaultTextMeasurer(), layout);

    toolkit::CanvasOptions paint;
    paint.family = family;
    paint.device = &device;
    paint.scale = device.scale;
    paint.appearance = look.appearance;

    Picture picture;
    picture.format = look.format;
    picture.size = size;
    picture.links = visibleLinks(list.links, size);
    // An inline widget is centred on what it shows, which only its pixels tell.
    if (look.format == PictureFormat::Png || family == widgetkit::WidgetFamily::accessoryInline) {
        auto pixels = toolkit::defaultCanvas().renderPixels(list, paint);
        if (pixels.status != toolkit::RenderStatus::Rendered) return {std::nullopt, pixels.message};
        if (family == widgetkit::WidgetFamily::accessoryInline) picture.inkWidth = inkedWidth(pixels.pixels, device.scale);
        // The picture only crosses a local connection: the fastest compression halves the encoding.
        if (look.format == PictureFormat::Png) picture.bytes = toolkit::encodePng(pixels.pixels);
    }
    if (look.format == PictureFormat::Svg) {
        auto svg = toolkit::defaultCanvas().renderSvg(list, paint);
        if (svg.status != toolkit::RenderStatus::Rendered) return {std::nullopt, svg.message};
        picture.bytes = std::move(svg.bytes);
    }
    return {std::move(picture), {}};
}

SheetClock sheetClockAt(foundation::Date date) {
    static constexpr const char* weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static constexpr const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
    const std::int64_t ms = date.millisecondsSince1970;
    const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
    std::tm local{};
    localtime_r(&seconds, &local);
    const std::string weekday = weekdays[local.tm_wday];
    const std::string day = std::to_string(local.tm_mday);
    SheetClock clock;
    clock.time = std::to_string(local.tm_hour) + (local.tm_min < 10 ? ":0" : ":") + std::to_string(local.tm_min);
    clock.date = weekday + " " + day + " " + months[local.tm_mon];
    clock.shortDate = weekday.substr(0, 3) + " " + day;
    return clock;
}

std::string phonesClockText(foundation::Date date) {
    const SheetClock clock = sheetClockAt(date);
    return clock.time + " " + clock.date;
}

namespace {

/// The number of a numbered piece's identifier ("WidgetTile/3" is tile 3); nothing for another
/// piece's.
std::optional<std::size_t> numberIn(std::string_view identifier, std::string_view piece) {
    if (identifier.size() <= piece.size() + 1 || identifier.substr(0, piece.size()) != piece ||
        identifier[piece.size()] != '/')
        return std::nullopt;
    const std::string_view digits = identifier.substr(piece.size() + 1);
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

/// The control a button is for, on the lock screen or in Control Center.
std::optional<std::size_t> controlIn(std::string_view identifier) {
    for (const auto piece : {sheet_piece::lockScreenControl, sheet_piece::controlButton, sheet_piece::wideControlButton}) {
        if (const auto control = numberIn(identifier, piece)) return control;
    }
    return std::nullopt;
}

/// What the page needs of the sheet's named pieces: the widgets' tiles, every button of a
/// control (the lock screen's and Control Center's alike) and the screens with their captions.
std::vector<PhonesPlacement> placementsIn(const std::vector<toolkit::NodeFrame>& frames, int homeScreens) {
    using Kind = PhonesPlacement::Kind;
    std::vector<PhonesPlacement> out;
    for (const auto& node : frames) {
        const std::string_view id = node.identifier;
        if (id.empty()) continue;
        if (const auto tile = numberIn(id, sheet_piece::widgetTile)) {
            out.push_back({Kind::Widget, *tile, {}, node.frame});
        } else if (const auto control = controlIn(id)) {
            out.push_back({Kind::Control, *control, {}, node.frame});
        } else if (const auto home = numberIn(id, sheet_piece::homeScreen)) {
            std::string name = "Home Screen";
            if (homeScreens > 1) name += " " + std::to_string(*home + 1);
            out.push_back({Kind::Screen, *home, std::move(name), node.frame});
        } else if (id == sheet_piece::lockScreen) {
            out.push_back({Kind::Screen, 0, "Lock Screen", node.frame});
        } else if (id == sheet_piece::controlCenter) {
            out.push_back({Kind::Screen, 0, "Control Center", node.frame});
        }
    }
    return out;
}

}  // namespace

std::optional<Backdrop> drawBackdrop(const SheetInput& input) {
    const Sheet sheet = buildSheet(input);
    const toolkit::TextMeasurer& measurer = toolkit::defaultTextMeasurer();
    // Laid out on the device's pixel grid, as the widgets' pictures laid over it are.
    const double scale = input.device->scale;
    const toolkit::DisplayList list = layoutPage(sheet.view, measurer, scale);
    toolkit::LayoutOptions layout;
    layout.displayScale = scale;

    Backdrop backdrop;
    backdrop.placements = placementsIn(toolkit::layoutFrames(sheet.view, list.size, measurer, layout), sheet.homeScreens);
    toolkit::CanvasOptions paint;
    paint.device = input.device;
    paint.scale = 1;  // a vector picture: the scale only sets its nominal size
    paint.appearance = input.appearance;
    auto svg = toolkit::defaultCanvas().renderSvg(list, paint);
    if (svg.status != toolkit::RenderStatus::Rendered) return std::nullopt;
    backdrop.picture.format = PictureFormat::Svg;
    backdrop.picture.bytes = std::move(svg.bytes);
    backdrop.picture.size = list.size;
    return backdrop;
}

}  // namespace platform::host::serve
