#include "widgets/highlights/Views.hpp"

#include "data/Phrase.hpp"

namespace widgets {

using namespace platform::toolkit;
using platform::widgetkit::WidgetFamily;

namespace {

Font roundedFont(TextStyle style, FontWeight weight) { return Font{style, weight, FontDesign::Rounded, {}}; }

LinearGradient topToBottom(const char* first, const char* second) {
    return LinearGradient::colors({Color::named(first), Color::named(second)});
}

// The home-screen backgrounds: the inner stack's gradient and the outer stack's container.
View withHomeBackground(View inner) { return std::move(inner).background(topToBottom("top", "bottom")); }
View withHomeContainer(View outer) { return std::move(outer).containerBackground(topToBottom("flagBG3", "flagBG2")); }

LocalizedStringKey percentText(std::int64_t percent, std::string_view suffix) {
    return LocalizedStringKey().value(percent).literal(suffix);
}

}  // namespace

double worldSeenGaugeValue(std::size_t countryCount) {
    return static_cast<double>(countryCount) / static_cast<double>(data::worldCountryTotal);
}

View HighlightsHeaderRow(std::string_view title, EdgeInsets iconPadding, EdgeInsets titlePadding) {
    // The title is laid out but transparent: it gives the row the height of a line of body text.
    return hstack({
        systemImage("globe.desk.fill").foregroundColor(Color::named("iconCol")).frame(10, 10).padding(iconPadding),
        text(LocalizedStringKey(title))
            .font(Font{TextStyle::Body, FontWeight::Semibold, FontDesign::Rounded, FontWidth::Standard})
            .foregroundColor(Color::primary().withOpacity(0))
            .frame(FlexibleFrame::infiniteWidth(Alignment::leading()))
            .padding(titlePadding)
            .lineLimit(1),
        spacer(),
    });
}

View HighlightsStatLine(const std::string& line, TextStyle style) {
    return text(LocalizedStringKey().value(line))
        .font(roundedFont(style, FontWeight::Semibold))
        .foregroundColor(Color::white().withOpacity(0.9))
        .frame(FlexibleFrame::infiniteWidth(Alignment::leading()));
}

View HighlightsSummaryLine(const HighlightsState& state, TextStyle style) {
    return text(LocalizedStringKey().value(state.continentsCountText).literal(", ").value(state.countriesCountText))
        .font(roundedFont(style, FontWeight::Bold))
        .foregroundColor(Color::white().withOpacity(0.9))
        .frame(FlexibleFrame::infiniteWidth(Alignment::leading()));
}

View HighlightsCountriesLine(const HighlightsState& state, TextStyle style) {
    return text(LocalizedStringKey().value(state.countriesListText))
        .font(roundedFont(style, FontWeight::Regular))
        .foregroundColor(Color::white().withOpacity(0.7))
        .frame(FlexibleFrame::infiniteWidth(Alignment::leading()));
}

View HighlightsSeenBadge(std::int64_t percent, std::string_view suffix) {
    return vstack({
        text(percentText(percent, suffix))
            .font(roundedFont(TextStyle::Title2, FontWeight::Bold))
            .frame(FlexibleFrame::infiniteWidth(Alignment::center()))
            .padding(Edges::Horizontal, 10)
            .padding(Edges::Vertical, 10)
            .foregroundColor(Color::white())
            .multilineTextAlignment(TextAlignment::Center)
            .background(topToBottom("mainTint", "lighterMainTint"))
            .clipShape(ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous)),
    });
}

View highlightsSmallLayout(const HighlightsState& state) {
    const std::int64_t percent = data::seenPercent(state.visitedCountries.size(), data::worldCountryTotal);
    return withHomeContainer(zstack({
        withHomeBackground(vstack({
            HighlightsHeaderRow("Travels", {13, 16, -2, 0}, {13, 2, -2, 12}),
            vstack(
                {
                    spacer(),
                    hstack({HighlightsStatLine(state.continentsCountText, TextStyle::Body)}).padding({3, 15, -6, 15}),
                    HighlightsStatLine(state.countriesCountText, TextStyle::Body).padding({-2, 15, 0, 15}),
                    hstack({link(std::string(highlightsURL), HighlightsSeenBadge(percent, "% seen"))})
                        .padding({3, 15, 7, 15}),
                },
                HorizontalAlignment::Leading),
            spacer(),
        })),
    }));
}

View highlightsMediumLayout(const HighlightsState& state) {
    const std::int64_t percent = data::seenPercent(state.visitedCountries.size(), data::worldCountryTotal);
    // The percentage sits at the top right, over the header row.
    View percentCorner = hstack({
        text(percentText(percent, "%"))
            .font(roundedFont(TextStyle::Headline, FontWeight::Bold))
            .foregroundColor(Color::white().withOpacity(0.9))
            .frame(FlexibleFrame::infiniteWidth(Alignment::trailing()))
            .padding({15, 2, -4, 18}),
    });
    return withHomeContainer(zstack({
        withHomeBackground(hstack({
            vstack({
                zstack({
                    HighlightsHeaderRow("Travel Highlights", {15, 18, -4, 0}, {15, 2, -4, 18}),
                    std::move(percentCorner),
                }),
                vstack(
                    {
                        hstack({HighlightsSummaryLine(state, TextStyle::Body)}).padding({2, 16, -6, 16}),
                        hstack({HighlightsStatLine(state.continentsListText, TextStyle::Caption)})
                            .padding({4, 16, -6, 16}),
                        hstack({HighlightsCountriesLine(state, TextStyle::Caption)}).padding({0.5, 16, -6, 16}),
                        spacer(),
                    },
                    HorizontalAlignment::Leading),
            }),
        })),
    }));
}

View highlightsLargeLayout(const HighlightsState& state) {
    const std::int64_t percent = data::seenPercent(state.visitedCountries.size(), data::worldCountryTotal);
    return withHomeContainer(zstack({
        withHomeBackground(hstack({
            vstack({
                zstack({HighlightsHeaderRow("Travel Highlights", {15, 18, -4, 0}, {15, 2, -4, 14})}),
                vstack(
                    {
                        hstack({HighlightsSummaryLine(state, TextStyle::Headline)}).padding({2, 16, -6, 16}),
                        hstack({HighlightsStatLine(state.continentsListText, TextStyle::Subheadline)})
                            .padding({4, 16, -6, 16}),
                        hstack({HighlightsCountriesLine(state, TextStyle::Subheadline)}).padding({0.5, 16, -6, 16}),
                        spacer(),
                        hstack({link(std::string(highlightsURL), HighlightsSeenBadge(percent, "% of the world seen"))})
                            .padding({1, 16, 16, 16}),
                    },
                    HorizontalAlignment::Leading),
            }),
        })),
    }));
}

View highlightsView(const HighlightsState& state, WidgetFamily family) {
    switch (family) {
        case WidgetFamily::systemSmall: return highlightsSmallLayout(state);
        case WidgetFamily::systemMedium: return highlightsMediumLayout(state);
        case WidgetFamily::accessoryCircular: return highlightsCircularLayout(state);
        case WidgetFamily::accessoryRectangular: return highlightsRectangularLayout(state);
        case WidgetFamily::accessoryInline: return highlightsInlineLayout(state);
        default: return highlightsLargeLayout(state);
    }
}

View Roamlet_WidgetsEntryView::body() const {
    const WidgetFamily shownIn = environment.widgetFamily;
    return environment.state<HighlightsState>().read([shownIn](const HighlightsState& state) { return highlightsView(state, shownIn); });
}

}  // namespace widgets
