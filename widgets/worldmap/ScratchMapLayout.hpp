// The scratch map layout that the world and US scratch maps share: the map picture under a header
// row, then a summary row and a percentage badge that links to the highlights screen.
#pragma once

#include <string_view>
#include <vector>

#include "platform/imaging/Image.hpp"
#include "platform/toolkit/view/View.hpp"

namespace widgets {

inline constexpr std::string_view scratchMapURL = "roamlet://highlights";

platform::toolkit::View ScratchMapHeaderRow();
platform::toolkit::View ScratchMapSeenBadge(platform::toolkit::LocalizedStringKey text);

/// The whole widget: `map` fills a band 160 points high, `summary` goes into the summary row's
/// horizontal stack as it is, and `badgeText` is the badge's text.
platform::toolkit::View ScratchMapLayout(const platform::imaging::Image& map, std::vector<platform::toolkit::View> summary,
                                         platform::toolkit::LocalizedStringKey badgeText);

}  // namespace widgets
