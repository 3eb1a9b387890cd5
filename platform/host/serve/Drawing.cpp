#include "platform/host/serve/Drawing.hpp"

#include <ctime>

#include "platform/host/PictureGeometry.hpp"
#include "platform/toolkit/layout/Layout.hpp"
#include "platform/toolkit/paint/CairoCanvas.hpp"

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
        if (look.format == PictureFormat::Png) picture.bytes = toolkit::encodePng(pixels.pixels, 1);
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

std::optional<Backdrop> drawBackdrop(const SheetInput& input, const SheetClock& clock) {
    Backdrop backdrop;
    backdrop.layout = layoutSheet(input, toolkit::defaultTextMeasurer(), clock);
    toolkit::CanvasOptions paint;
    paint.device = input.device;
    paint.scale = 1;  // a vector picture: the scale only sets its nominal size
    paint.appearance = input.appearance;
    auto svg = toolkit::defaultCanvas().renderSvg(backdrop.layout.list, paint);
    if (svg.status != toolkit::RenderStatus::Rendered) return std::nullopt;
    backdrop.picture.format = PictureFormat::Svg;
    backdrop.picture.bytes = std::move(svg.bytes);
    backdrop.picture.size = backdrop.layout.list.size;
    backdrop.layout.list = {};
    return backdrop;
}

}  // namespace platform::host::serve
