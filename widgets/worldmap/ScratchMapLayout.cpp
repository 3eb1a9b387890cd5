#include "widgets/worldmap/ScratchMapLayout.hpp"

#include <string>
#include <utility>

namespace widgets {

using namespace platform::toolkit;

namespace {

LinearGradient topToBottom(Color first, Color second) {
    return LinearGradient::colors({std::move(first), std::move(second)});
}

}  // namespace

View ScratchMapHeaderRow() {
    // "Scratch Map" is laid out but transparent: it gives the row its height.
    return hstack({
        systemImage("map.fill").foregroundColor(Color::named("iconCol2")).frame(10, 10).padding({15, 24, 15, 0}),
        text("Scratch Map")
            .font(Font{TextStyle::Body, FontWeight::Semibold, FontDesign::Rounded, FontWidth::Standard})
            .foregroundColor(Color::primary().withOpacity(0))
            .frame(FlexibleFrame::infiniteWidth(Alignment::leading()))
            .padding({15, 2, 15, 24})
            .lineLimit(1),
        spacer(),
    });
}

View ScratchMapSeenBadge(LocalizedStringKey badgeText) {
    return text(std::move(badgeText))
        .font(Font{TextStyle::Title2, FontWeight::Bold, FontDesign::Rounded, {}})
        .frame(FlexibleFrame::infiniteWidth(Alignment::center()))
        .padding(Edges::Horizontal, 10)
        .padding(Edges::Vertical, 10)
        .foregroundColor(Color::white())
        .multilineTextAlignment(TextAlignment::Center)
        .background(topToBottom(Color::named("mainTint"), Color::named("lighterMainTint")))
        .clipShape(ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous));
}

View ScratchMapLayout(const platform::imaging::Image& map, std::vector<View> summary, LocalizedStringKey badgeText) {
    View mapSection = vstack({
                                 zstack({ScratchMapHeaderRow()}),
                                 spacer(),
                                 image(map)
                                     .resizable()
                                     .aspectRatio(std::nullopt, ContentMode::Fill)
                                     .frame(std::nullopt, 160)
                                     .padding({0, 0, 21, 0}),
                             })
                          .background(topToBottom(Color::named("mapBG"), Color::named("mapBG")));
    View captionSection =
        vstack(
            {
                hstack(std::move(summary)).padding({4, 2, 8, 2}),
                hstack({link(std::string(scratchMapURL), vstack({ScratchMapSeenBadge(std::move(badgeText))}))}),
            },
            HorizontalAlignment::Leading)
            .padding({4, 18, 21, 18});
    return zstack({vstack({std::move(mapSection), std::move(captionSection)})})
        .background(topToBottom(Color::named("top"), Color::named("bottom")))
        .containerBackground(topToBottom(Color::named("flagBG3"), Color::named("flagBG2")));
}

}  // namespace widgets
