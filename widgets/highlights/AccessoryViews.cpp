// Travel Highlights on the lock screen: rectangular, inline and circular. None of them links.
#include "widgets/highlights/Views.hpp"

#include "data/Phrase.hpp"

namespace widgets {

using namespace platform::toolkit;

namespace {

// Lock-screen widgets show no background of their own.
View withClearContainer(View view) {
    return std::move(view).containerBackground(LinearGradient::colors({Color::clear(), Color::clear()}));
}

// A font given by size carries no weight or design: those are set on the text after it.
View sizedText(LocalizedStringKey key, double size, FontWeight weight, Color color) {
    return text(std::move(key))
        .font(Font::system(size))
        .fontWeight(weight)
        .fontDesign(FontDesign::Rounded)
        .foregroundColor(std::move(color));
}

View countLine(const std::string& phrase) {
    return hstack({
        sizedText(LocalizedStringKey().value(phrase), 14, FontWeight::Semibold, Color::secondary())
            .frame(FlexibleFrame::infiniteWidth(Alignment::leading())),
        spacer(),
    });
}

}  // namespace

View highlightsRectangularLayout(const HighlightsState& state) {
    const std::int64_t percent = data::seenPercent(state.visitedCountries.size(), data::worldCountryTotal);
    return zstack({
        withClearContainer(hstack({
            vstack(
                {
                    hstack({
                        systemImage("globe.desk.fill")
                            .font(Font::system(20))
                            .foregroundColor(Color::primary())
                            .padding({0, 0, 0, -2}),
                        sizedText(LocalizedStringKey().value(percent).literal("% seen"), 20, FontWeight::Bold,
                                  Color::primary())
                            .frame(FlexibleFrame::infiniteWidth(Alignment::leading())),
                        spacer(),
                    })
                        .padding({0, 0, 0.4, 0}),
                    countLine(state.continentsCountText),
                    countLine(state.countriesCountText),
                    spacer(),
                },
                HorizontalAlignment::Leading),
        })),
    });
}

View highlightsInlineLayout(const HighlightsState& state) {
    const std::int64_t percent = data::seenPercent(state.visitedCountries.size(), data::worldCountryTotal);
    return zstack({
        withClearContainer(hstack({
            vstack(
                {
                    text(LocalizedStringKey().value(percent).literal("%"))
                        .font(Font{TextStyle::Caption, FontWeight::Bold, FontDesign::Rounded, {}})
                        .foregroundColor(Color::primary())
                        .frame(FlexibleFrame::infiniteWidth(Alignment::leading())),
                },
                HorizontalAlignment::Leading),
        })),
    });
}

View highlightsCircularLayout(const HighlightsState& state) {
    const std::size_t count = state.visitedCountries.size();
    // The text is truncated, the gauge is not: one country reads 0 % on a gauge just off its start.
    return withClearContainer(vstack({
        zstack({
            sizedText(LocalizedStringKey().value(data::seenPercent(count, data::worldCountryTotal)).literal("%"), 18, FontWeight::Semibold,
                      Color::primary())
                .multilineTextAlignment(TextAlignment::Center),
            gauge(worldSeenGaugeValue(count), 0, 1,
                  systemImage("globe.desk.fill").font(Font::system(10)).foregroundColor(Color::white()))
                .tint(LinearGradient::colors({Color::primary(), Color::primary()}))
                .gaugeStyle(GaugeStyle::AccessoryCircular),
        }),
    }));
}

}  // namespace widgets
