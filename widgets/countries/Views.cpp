#include "widgets/countries/Views.hpp"

#include <array>
#include <utility>

#include "platform/foundation/Url.hpp"

namespace widgets {

using namespace platform::toolkit;

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

LinearGradient topToBottom(const char* first, const char* second) {
    return LinearGradient::colors({Color::named(first), Color::named(second)});
}

View flag(const CountriesState& state) {
    const platform::imaging::Image picture = state.selectedFlag.empty() ? platform::imaging::Image() : state.selectedFlag.front();
    return image(picture).resizable().aspectRatio(std::nullopt, ContentMode::Fit).frame(40, 26);
}

View countryLine(const CountriesState& state) {
    return text(LocalizedStringKey().value(countryDisplayName(state.selectedCountry)))
        .font(Font{TextStyle::Body, FontWeight::Semibold, FontDesign::Rounded, {}})
        .foregroundColor(Color::white().withOpacity(0.9))
        .frame(FlexibleFrame::infiniteWidth(Alignment::leading()))
        .padding({-2, 18, 5, 18});
}

}  // namespace

std::string countryDisplayName(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> shortNames = {{
        {"United Kingdom", "UK"},
        {"United States", "US"},
        {"United Arab Emirates", "UAE"},
    }};
    std::string shown(name);
    for (const auto& [longName, shortName] : shortNames) replaceAll(shown, longName, shortName);
    return shown;
}

std::string countryMemoriesURL(std::string_view name) {
    std::string dashed(name);
    replaceAll(dashed, " ", "-");
    // The name is the link's host: only what a host cannot hold is percent-encoded.
    return "roamlet://" + platform::foundation::percentEncode(dashed, platform::foundation::UrlCharacters::Host);
}

View CountriesHeaderRow() {
    // "Visited" is laid out but transparent: it gives the row its height.
    return hstack({
        systemImage("airplane").foregroundColor(Color::named("iconCol")).frame(10, 10).padding({7, 18, -4, 0}),
        text("Visited")
            .font(Font{TextStyle::Body, FontWeight::Semibold, FontDesign::Rounded, FontWidth::Standard})
            .foregroundColor(Color::primary().withOpacity(0))
            .frame(FlexibleFrame::infiniteWidth(Alignment::leading()))
            .padding({7, 2, -4, 18})
            .lineLimit(1),
        spacer(),
    });
}

View CountriesMemoriesButton() {
    return text("Memories")
        .font(Font{TextStyle::Title2, FontWeight::Bold, FontDesign::Rounded, {}})
        .frame(FlexibleFrame::infiniteWidth(Alignment::center()))
        .padding(Edges::Horizontal, 10)
        .padding(Edges::Vertical, 10)
        .foregroundColor(Color::white())
        .multilineTextAlignment(TextAlignment::Center)
        .background(topToBottom("mainTint", "lighterMainTint"))
        .clipShape(ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous));
}

View countriesView(const CountriesState& state) {
    return zstack({
               vstack({
                   zstack({
                       CountriesHeaderRow(),
                       hstack({spacer(), flag(state)}).padding({12, 10, 0, 10}),
                   }),
                   vstack(
                       {
                           spacer(),
                           countryLine(state),
                           hstack({link(countryMemoriesURL(state.selectedCountry), vstack({CountriesMemoriesButton()}))})
                               .padding({1, 15, 15, 15}),
                       },
                       HorizontalAlignment::Leading),
               })
                   .background(topToBottom("top", "bottom")),
           })
        .containerBackground(topToBottom("flagBG3", "flagBG2"));
}

View Roamlet_WidgetsEntryView2::body() const {
    return environment.state<CountriesState>().read([](const CountriesState& state) { return countriesView(state); });
}

}  // namespace widgets
