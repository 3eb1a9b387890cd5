#include "widgets/memories/Views.hpp"

#include <array>

namespace widgets {

using namespace platform::toolkit;
using platform::widgetkit::WidgetFamily;

namespace {

// Cards back to front: photo 2, photo 3, then photo 1 in front.
constexpr std::array<MemoryCardPlacement, 3> largeCards = {{
    {12, 120, 150, {-30, -135, 0, 0}, 5, 0.22, 12, 0, 10, false},
    {12, 120, 150, {-24, 154, 24, 0}, -3, 0.22, 12, 0, 10, false},
    {20, 160, 150, {95, -5, 45, 0}, 0, 0.26, 14, 0, 12, false},
}};

constexpr std::array<MemoryCardPlacement, 3> mediumCards = {{
    {12, 58, 94, {-9, -70, 0, 0}, 5, 0.22, 12, 0, 10, false},
    {12, 54, 90, {-1, 102, 0, 0}, -3, 0.22, 12, 0, 10, false},
    {12, 80, 94, {18, 13, 0, 0}, 0, 0.26, 14, 0, 12, true},
}};

LinearGradient topToBottom(const char* first, const char* second) {
    return LinearGradient::colors({Color::named(first), Color::named(second)});
}

View withMemoriesBackgrounds(View outer) {
    return std::move(outer)
        .background(topToBottom("top", "bottom"))
        .containerBackground(topToBottom("flagBG3", "flagBG2"));
}

View iconSymbol() {
    return systemImage("clock.arrow.circlepath")
        .fontWeight(FontWeight::Bold)
        .foregroundColor(Color::named("iconCol"))
        .frame(10, 10);
}

View iconRow() { return hstack({iconSymbol(), spacer()}); }

View memoryLine(const std::string& line, FontWeight weight, double whiteOpacity) {
    return text(LocalizedStringKey().value(line))
        .font(Font{TextStyle::Body, weight, FontDesign::Rounded, {}})
        .foregroundColor(Color::white().withOpacity(whiteOpacity))
        .frame(FlexibleFrame::infiniteWidth(Alignment::leading()))
        .padding(0);
}

View titleLine(const MemoriesState& state) { return memoryLine(state.memoryTitle, FontWeight::Bold, 1); }
View bodyLine(const MemoriesState& state) { return memoryLine(state.memoryText, FontWeight::Regular, 0.7); }

View collage(const MemoriesState& state, const std::array<MemoryCardPlacement, 3>& cards) {
    return link(std::string(memoriesURL), zstack({
                                              MemoryPhotoCard(state.memoryPhoto2, cards[0]),
                                              MemoryPhotoCard(state.memoryPhoto3, cards[1]),
                                              MemoryPhotoCard(state.memoryPhoto1, cards[2]),
                                          }));
}

}  // namespace

View MemoryPhotoCard(const platform::imaging::Image& photo, const MemoryCardPlacement& placement) {
    const ShapeGeometry corners = ShapeGeometry::roundedRectangle(placement.cornerRadius, CornerStyle::Continuous);
    View card = image(photo).resizable().aspectRatio(std::nullopt, ContentMode::Fill);
    if (placement.clippedToFrame) {
        card = std::move(card).frame(placement.width, placement.height).clipped(false).clipShape(corners);
    } else {
        card = std::move(card).clipShape(corners).frame(placement.width, placement.height);
    }
    card = std::move(card).padding(placement.padding);
    if (placement.rotationDegrees != 0) card = std::move(card).rotationEffect(Angle::fromDegrees(placement.rotationDegrees));
    return std::move(card).shadow(Color::black().withOpacity(placement.shadowOpacity), placement.shadowRadius,
                                  placement.shadowX, placement.shadowY);
}

View memoriesSmallLayout(const MemoriesState& state) {
    return vstack({
               link(std::string(memoriesURL),
                    image(state.memoryPhoto1).resizable().aspectRatio(std::nullopt, ContentMode::Fill)),
           })
        .containerBackground(topToBottom("flagBG3", "flagBG2"));
}

View memoriesMediumLayout(const MemoriesState& state) {
    return withMemoriesBackgrounds(zstack({
        hstack({
            vstack({
                hstack({iconSymbol(), spacer()}),
                spacer(),
                titleLine(state),
                bodyLine(state),
            })
                .frame(100, std::nullopt)
                .padding({22, 20, 18, 20}),
            vstack({collage(state, mediumCards)}),
            spacer(),
        }),
    }));
}

View memoriesLargeLayout(const MemoriesState& state) {
    return withMemoriesBackgrounds(zstack({
        vstack({
            iconRow().padding({22, 20, 0, 0}),
            vstack({collage(state, largeCards)}).frame(std::nullopt, 216).padding(0),
            spacer(),
            vstack({titleLine(state), bodyLine(state)}).padding({14, 20, 20, 20}),
        }),
    }));
}

View memoriesView(const MemoriesState& state, WidgetFamily family) {
    switch (family) {
        case WidgetFamily::systemMedium: return memoriesMediumLayout(state);
        case WidgetFamily::systemLarge: return memoriesLargeLayout(state);
        default: return memoriesSmallLayout(state);
    }
}

View Roamlet_WidgetsEntryView4::body() const {
    const WidgetFamily shownIn = environment.widgetFamily;
    return environment.state<MemoriesState>().read([shownIn](const MemoriesState& state) { return memoriesView(state, shownIn); });
}

}  // namespace widgets
