#include "platform/host/PictureGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform::host {

namespace {

// Layout arithmetic leaves crumbs like 15.000000000002.
double hundredths(double value) { return std::round(value * 100) / 100; }

}  // namespace

std::vector<toolkit::LinkArea> visibleLinks(const std::vector<toolkit::LinkArea>& links, toolkit::Size widget) {
    std::vector<toolkit::LinkArea> out;
    for (const auto& link : links) {
        const double x0 = std::max(0.0, link.rect.x), y0 = std::max(0.0, link.rect.y);
        const double x1 = std::min(widget.width, link.rect.x + link.rect.width);
        const double y1 = std::min(widget.height, link.rect.y + link.rect.height);
        if (!(x1 > x0 && y1 > y0)) continue;
        out.push_back({link.url, {hundredths(x0), hundredths(y0), hundredths(x1 - x0), hundredths(y1 - y0)}});
    }
    return out;
}

double inkedWidth(const imaging::PixelBuffer& pixels, int scale) {
    int right = 0;
    for (int y = 0; y < pixels.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels.data.data() + static_cast<std::size_t>(y) * pixels.stride);
        for (int x = pixels.width - 1; x >= right; --x) {
            if ((row[x] >> 24) > 8) {
                right = x + 1;
                break;
            }
        }
    }
    return double(right) / scale;
}

}  // namespace platform::host
