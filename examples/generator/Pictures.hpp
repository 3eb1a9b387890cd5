// Pictures for the sample container, drawn by code: flags, a world map, a US tile map and
// landscape photos. Every picture is the same on every run.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace examples {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const;
};
/// An opaque ARGB32 image surface.
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct GeoPoint {
    double longitude = 0;
    double latitude = 0;
};

/// A 3:2 flag, 180 × 120 pixels, for one of the flag names the sample uses ("fr", "jp", ...).
/// Throws std::invalid_argument for a name it cannot draw.
Surface drawFlag(std::string_view flagName);

/// Width of the maps the sample holds; they are half as high.
inline constexpr int sampleMapWidth = 960;

/// An equirectangular world map, `width` × `width` / 2 pixels: simplified continents on an
/// ocean, the visited continents coloured and a pin on every visited place. Continents are
/// named "Africa", "Asia", "Europe", "North America", "Oceania" and "South America".
Surface drawWorldMap(const std::vector<std::string>& visitedContinents, const std::vector<GeoPoint>& pins,
                     int width = sampleMapWidth);

/// A tile map of the 50 states, `width` × `width` / 2 pixels, the visited ones coloured.
/// Throws std::invalid_argument for a name that is not a state.
Surface drawUsMap(const std::vector<std::string>& visitedStates, int width = sampleMapWidth);

/// How many landscapes drawLandscape knows.
inline constexpr int landscapeCount = 3;
/// A landscape photo, 1600 × 1200 pixels unless asked larger: sky, sun, mountains and water,
/// the same scene stretched to any size.
Surface drawLandscape(int which, int width = 1600, int height = 1200);

}  // namespace examples
