#include "examples/generator/Pictures.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>

namespace examples {

void SurfaceDeleter::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

namespace {

constexpr double pi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

constexpr Rgb hex(std::uint32_t v) {
    return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

void setColor(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

Surface newSurface(int width, int height) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("no surface");
    return surface;
}

ContextPtr newContext(const Surface& surface) { return {cairo_create(surface.get()), cairo_destroy}; }

void fillRect(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
    cairo_rectangle(cr, x, y, w, h);
    setColor(cr, c);
    cairo_fill(cr);
}

void fillDisc(cairo_t* cr, double cx, double cy, double radius, Rgb c) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * pi);
    setColor(cr, c);
    cairo_fill(cr);
}

// Bands of equal or weighted height, top to bottom.
void horizontalBands(cairo_t* cr, double w, double h, const std::vector<std::pair<Rgb, double>>& bands) {
    double total = 0;
    for (const auto& band : bands) total += band.second;
    double y = 0;
    for (const auto& [color, weight] : bands) {
        const double bandHeight = h * weight / total;
        fillRect(cr, 0, y, w, bandHeight + 0.5, color);
        y += bandHeight;
    }
}

void verticalBands(cairo_t* cr, double w, double h, const std::vector<Rgb>& bands) {
    const double bandWidth = w / static_cast<double>(bands.size());
    for (std::size_t i = 0; i < bands.size(); ++i)
        fillRect(cr, static_cast<double>(i) * bandWidth, 0, bandWidth + 0.5, h, bands[i]);
}

// A cross whose upright stands at `centerX` (a share of the width) and whose bar is centred.
void offsetCross(cairo_t* cr, double w, double h, double centerX, double thickness, Rgb c) {
    fillRect(cr, w * centerX - thickness / 2, 0, thickness, h, c);
    fillRect(cr, 0, h / 2 - thickness / 2, w, thickness, c);
}

void saltire(cairo_t* cr, double w, double h, double thickness, Rgb c) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_set_line_width(cr, thickness);
    setColor(cr, c);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, h);
    cairo_move_to(cr, w, 0);
    cairo_line_to(cr, 0, h);
    cairo_stroke(cr);
    cairo_restore(cr);
}

using FlagPainter = std::function<void(cairo_t*, double, double)>;

const std::map<std::string, FlagPainter, std::less<>>& flagPainters() {
    static const std::map<std::string, FlagPainter, std::less<>> painters = {
        {"fr", [](cairo_t* cr, double w, double h) { verticalBands(cr, w, h, {hex(0x002654), hex(0xFFFFFF), hex(0xCE1126)}); }},
        {"it", [](cairo_t* cr, double w, double h) { verticalBands(cr, w, h, {hex(0x009246), hex(0xF1F2F1), hex(0xCE2B37)}); }},
        {"ie", [](cairo_t* cr, double w, double h) { verticalBands(cr, w, h, {hex(0x169B62), hex(0xFFFFFF), hex(0xFF883E)}); }},
        {"de", [](cairo_t* cr, double w, double h) {
             horizontalBands(cr, w, h, {{hex(0x000000), 1}, {hex(0xDD0000), 1}, {hex(0xFFCE00), 1}});
         }},
        {"th", [](cairo_t* cr, double w, double h) {
             horizontalBands(cr, w, h, {{hex(0xA51931), 1}, {hex(0xF4F5F8), 1}, {hex(0x2D2A4A), 2}, {hex(0xF4F5F8), 1}, {hex(0xA51931), 1}});
         }},
        {"jp", [](cairo_t* cr, double w, double h) {
             fillRect(cr, 0, 0, w, h, hex(0xFFFFFF));
             fillDisc(cr, w / 2, h / 2, h * 0.3, hex(0xBC002D));
         }},
        {"at", [](cairo_t* cr, double w, double h) {
             horizontalBands(cr, w, h, {{hex(0xC8102E), 1}, {hex(0xFFFFFF), 1}, {hex(0xC8102E), 1}});
         }},
        {"se", [](cairo_t* cr, double w, double h) {
             fillRect(cr, 0, 0, w, h, hex(0x006AA7));
             offsetCross(cr, w, h, 0.375, h * 0.2, hex(0xFECC02));
         }},
        {"is", [](cairo_t* cr, double w, double h) {
             fillRect(cr, 0, 0, w, h, hex(0x02529C));
             offsetCross(cr, w, h, 0.36, h * 0.22, hex(0xFFFFFF));
             offsetCross(cr, w, h, 0.36, h * 0.11, hex(0xDC1E35));
         }},
        {"gb", [](cairo_t* cr, double w, double h) {
             fillRect(cr, 0, 0, w, h, hex(0x012169));
             saltire(cr, w, h, h * 0.2, hex(0xFFFFFF));
             saltire(cr, w, h, h * 0.067, hex(0xC8102E));
             offsetCross(cr, w, h, 0.5, h / 3, hex(0xFFFFFF));
             offsetCross(cr, w, h, 0.5, h / 5, hex(0xC8102E));
         }},
        {"us", [](cairo_t* cr, double w, double h) {
             std::vector<std::pair<Rgb, double>> stripes;
             for (int i = 0; i < 13; ++i) stripes.push_back({hex(i % 2 ? 0xFFFFFF : 0xB22234), 1});
             horizontalBands(cr, w, h, stripes);
             const double cantonW = w * 0.4, cantonH = h * 7 / 13;
             fillRect(cr, 0, 0, cantonW, cantonH, hex(0x3C3B6E));
             for (int row = 0; row < 5; ++row)
                 for (int col = 0; col < 6; ++col)
                     fillDisc(cr, cantonW * (col + 0.5 + (row % 2) * 0.25) / 6.25, cantonH * (row + 0.5) / 5, h * 0.018,
                              hex(0xFFFFFF));
         }},
        {"gr", [](cairo_t* cr, double w, double h) {
             std::vector<std::pair<Rgb, double>> stripes;
             for (int i = 0; i < 9; ++i) stripes.push_back({hex(i % 2 ? 0xFFFFFF : 0x0D5EAF), 1});
             horizontalBands(cr, w, h, stripes);
             const double canton = h * 5 / 9;
             fillRect(cr, 0, 0, canton, canton, hex(0x0D5EAF));
             fillRect(cr, canton / 2 - h / 18, 0, h / 9, canton, hex(0xFFFFFF));
             fillRect(cr, 0, canton / 2 - h / 18, canton, h / 9, hex(0xFFFFFF));
         }},
        {"ae", [](cairo_t* cr, double w, double h) {
             horizontalBands(cr, w, h, {{hex(0x009739), 1}, {hex(0xFFFFFF), 1}, {hex(0x000000), 1}});
             fillRect(cr, 0, 0, w / 4, h, hex(0xEF3340));
         }},
        {"br", [](cairo_t* cr, double w, double h) {
             fillRect(cr, 0, 0, w, h, hex(0x009C3B));
             const double margin = h * 0.085;
             cairo_move_to(cr, margin, h / 2);
             cairo_line_to(cr, w / 2, margin);
             cairo_line_to(cr, w - margin, h / 2);
             cairo_line_to(cr, w / 2, h - margin);
             cairo_close_path(cr);
             setColor(cr, hex(0xFFDF00));
             cairo_fill(cr);
             const double radius = h * 0.26;
             fillDisc(cr, w / 2, h / 2, radius, hex(0x002776));
             cairo_save(cr);
             cairo_arc(cr, w / 2, h / 2, radius, 0, 2 * pi);
             cairo_clip(cr);
             cairo_set_line_width(cr, h * 0.045);
             setColor(cr, hex(0xFFFFFF));
             cairo_arc(cr, w / 2 - radius * 0.3, h / 2 + radius * 2.2, radius * 2.3, -pi * 0.75, -pi * 0.25);
             cairo_stroke(cr);
             cairo_restore(cr);
         }},
    };
    return painters;
}

// ---- World map -------------------------------------------------------------------------

struct Landmass {
    const char* continent;
    std::vector<GeoPoint> outline;  ///< longitude, latitude in degrees
};

// Deliberately coarse outlines: enough to read as a world map at widget size.
const std::vector<Landmass>& landmasses() {
    static const std::vector<Landmass> all = {
        {"North America",
         {{-168, 65}, {-162, 70}, {-141, 70}, {-125, 70}, {-95, 72}, {-82, 70}, {-78, 62}, {-65, 60}, {-56, 52},
          {-66, 44}, {-70, 41}, {-76, 35}, {-81, 31}, {-80, 26}, {-81, 25}, {-83, 29}, {-89, 30}, {-94, 29},
          {-97, 26}, {-97, 21}, {-91, 19}, {-87, 21}, {-88, 16}, {-83, 15}, {-83, 10}, {-77, 8}, {-82, 8},
          {-86, 11}, {-92, 14}, {-97, 16}, {-105, 20}, {-110, 23}, {-117, 32}, {-121, 35}, {-124, 40},
          {-124, 47}, {-127, 51}, {-134, 57}, {-141, 60}, {-150, 61}, {-158, 57}, {-165, 60}}},
        {"North America",
         {{-73, 78}, {-60, 82}, {-30, 83}, {-20, 75}, {-22, 70}, {-40, 65}, {-44, 60}, {-50, 62}, {-54, 67}, {-60, 75}}},
        {"South America",
         {{-77, 8}, {-72, 12}, {-63, 11}, {-60, 8}, {-52, 5}, {-50, 0}, {-44, -2}, {-35, -5}, {-35, -9}, {-39, -15},
          {-41, -22}, {-48, -26}, {-53, -34}, {-58, -38}, {-62, -39}, {-65, -45}, {-68, -50}, {-69, -55},
          {-72, -54}, {-75, -48}, {-73, -40}, {-71, -30}, {-70, -18}, {-76, -14}, {-81, -6}, {-80, 0}, {-78, 2}}},
        {"Europe",
         {{-9, 37}, {-9, 43}, {-2, 43.5}, {-4, 48}, {0, 49.5}, {4, 51.5}, {8, 54}, {8, 57}, {10, 58}, {5, 59},
          {5, 62}, {12, 66}, {16, 69}, {22, 70.5}, {28, 71}, {40, 68}, {44, 66}, {45, 60}, {46, 50}, {40, 46},
          {37, 45}, {35, 44}, {29, 41.5}, {26, 40.5}, {24, 38}, {22, 36.5}, {21, 39}, {19.5, 42}, {13.5, 45},
          {12.5, 44}, {16, 41.5}, {18.5, 40}, {16, 38}, {15.5, 40}, {12, 42}, {10, 44}, {7, 43.5}, {3, 43},
          {0, 39}, {-2, 37}, {-5, 36}}},
        {"Europe",
         {{-5, 50}, {1.5, 51}, {1.7, 52.8}, {0, 53.5}, {-2, 55.8}, {-2, 57.5}, {-3.5, 58.6}, {-5.3, 58.5}, {-6, 57},
          {-5, 55.2}, {-3, 54.8}, {-3, 53.3}, {-4.7, 52.8}, {-5.3, 51.7}, {-3, 51.4}, {-5.7, 50}}},
        {"Europe", {{-6, 52}, {-6, 54}, {-7.5, 55.3}, {-10, 54}, {-10, 51.5}}},
        {"Europe", {{-24, 65.5}, {-22, 66.4}, {-16, 66.5}, {-13.5, 65}, {-18, 63.4}, {-22, 63.8}}},
        {"Africa",
         {{-17, 21}, {-13, 28}, {-9, 32}, {-6, 36}, {10, 37}, {11, 33}, {20, 31}, {25, 32}, {32, 31}, {34, 28},
          {38, 20}, {43, 12}, {51, 11}, {48, 5}, {40, -3}, {39, -7}, {40, -11}, {40, -16}, {35, -24}, {33, -27},
          {27, -34}, {20, -35}, {18, -32}, {15, -27}, {12, -18}, {13, -12}, {12, -6}, {9, -1}, {9, 4}, {4, 6},
          {-2, 5}, {-8, 4.5}, {-13, 8}, {-17, 14}}},
        {"Africa", {{44, -25}, {47, -25}, {50, -15}, {49, -12}, {44, -17}}},
        {"Asia",
         {{40, 68}, {60, 70}, {70, 73}, {80, 73}, {100, 78}, {112, 76}, {130, 71}, {140, 72}, {160, 70}, {180, 69},
          {180, 65}, {178, 62}, {165, 60}, {163, 56}, {156, 51}, {156, 57}, {143, 59}, {140, 54}, {141, 48},
          {135, 43}, {130, 42}, {129, 35}, {126, 37}, {126, 39}, {121, 40}, {122, 37}, {120, 35}, {121, 31},
          {122, 30}, {119, 25}, {114, 22}, {109, 21}, {106, 18}, {109, 12}, {106, 9}, {103, 10}, {100, 13},
          {100, 8}, {104, 1.5}, {101, 3}, {98, 8}, {98, 16}, {94, 18}, {92, 22}, {88, 22}, {86, 20}, {80, 15},
          {80, 10}, {77, 8}, {73, 16}, {72, 22}, {66, 25}, {61, 25}, {57, 26}, {59, 22}, {55, 17}, {52, 16},
          {45, 13}, {43, 15}, {39, 21}, {35, 28}, {34, 31}, {36, 36}, {28, 36.8}, {26.5, 39.5}, {29, 41.5},
          {35, 42}, {41, 41.5}, {40, 46}, {46, 50}, {45, 60}, {44, 66}}},
        {"Asia",
         {{130, 31}, {132, 34}, {135, 34}, {140, 35}, {141, 38}, {142, 41}, {140, 41.5}, {139, 38}, {136, 36},
          {132, 35.5}, {130, 33.5}}},
        {"Asia", {{140, 42}, {141.5, 45.5}, {145, 44}, {143, 42}}},
        {"Asia", {{95, 5.5}, {98, 4}, {106, -6}, {104, -5.5}, {100, -1}}},
        {"Asia", {{109, 1.5}, {113, 4.5}, {117, 7}, {119, 5}, {117, 1}, {116, -4}, {111, -3}}},
        {"Asia", {{106, -6}, {114, -7}, {114, -8.5}, {106, -7}}},
        {"Asia", {{120, 18}, {122, 18}, {124, 12}, {126, 7}, {122, 7}, {120, 14}}},
        {"Oceania", {{131, -1}, {138, -1.5}, {145, -5}, {150, -10}, {141, -9}, {137, -5}}},
        {"Oceania",
         {{114, -22}, {122, -18}, {130, -12}, {136, -12}, {137, -16}, {140, -17.5}, {142, -11}, {145, -15},
          {153, -25}, {153, -29}, {150, -37}, {146, -39}, {141, -38}, {138, -35}, {135, -35}, {131, -31.5},
          {124, -34}, {115, -34}, {115, -29}}},
        {"Oceania", {{145, -41}, {148, -41}, {147, -43.5}}},
        {"Oceania", {{173, -35}, {178, -37.5}, {176, -41.5}, {174.5, -39.5}}},
        {"Oceania", {{172.5, -41}, {174, -41.5}, {171, -44.5}, {167, -46.5}, {166.5, -45.5}}},
    };
    return all;
}

// The maps are aspect-filled into a slot 160 points high and as wide as the widget (321 to 338
// points on most phones); a picture wider than that ratio would widen the whole layout, so they
// are drawn at 2:1.
constexpr int mapWidth = sampleMapWidth, mapHeight = sampleMapWidth / 2;
constexpr double pixelsPerDegree = mapWidth / 360.0;
// The drawn land runs from 84 degrees north to 74 south; it sits in the middle of the picture.
constexpr double mapTopLatitude = 84 + (mapHeight / pixelsPerDegree - (84 + 74)) / 2;

std::pair<double, double> project(GeoPoint p) {
    return {(p.longitude + 180) * pixelsPerDegree, (mapTopLatitude - p.latitude) * pixelsPerDegree};
}

// ---- US tile map -----------------------------------------------------------------------

struct StateTile {
    const char* name;
    int column, row;
};

constexpr std::array<StateTile, 50> stateTiles = {{
    {"Alaska", 0, 0},        {"Maine", 11, 0},
    {"Wisconsin", 6, 1},     {"Vermont", 10, 1},       {"New Hampshire", 11, 1},
    {"Washington", 1, 2},    {"Idaho", 2, 2},          {"Montana", 3, 2},        {"North Dakota", 4, 2},
    {"Minnesota", 5, 2},     {"Illinois", 6, 2},       {"Michigan", 7, 2},       {"New York", 9, 2},
    {"Massachusetts", 10, 2},
    {"Oregon", 1, 3},        {"Nevada", 2, 3},         {"Wyoming", 3, 3},        {"South Dakota", 4, 3},
    {"Iowa", 5, 3},          {"Indiana", 6, 3},        {"Ohio", 7, 3},           {"Pennsylvania", 8, 3},
    {"New Jersey", 9, 3},    {"Connecticut", 10, 3},   {"Rhode Island", 11, 3},
    {"California", 1, 4},    {"Utah", 2, 4},           {"Colorado", 3, 4},       {"Nebraska", 4, 4},
    {"Missouri", 5, 4},      {"Kentucky", 6, 4},       {"West Virginia", 7, 4},  {"Virginia", 8, 4},
    {"Maryland", 9, 4},      {"Delaware", 10, 4},
    {"Arizona", 2, 5},       {"New Mexico", 3, 5},     {"Kansas", 4, 5},         {"Arkansas", 5, 5},
    {"Tennessee", 6, 5},     {"North Carolina", 7, 5}, {"South Carolina", 8, 5},
    {"Oklahoma", 4, 6},      {"Louisiana", 5, 6},      {"Mississippi", 6, 6},    {"Alabama", 7, 6},
    {"Georgia", 8, 6},
    {"Hawaii", 0, 7},        {"Texas", 4, 7},          {"Florida", 9, 7},
}};

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// ---- Landscapes ------------------------------------------------------------------------

/// A small deterministic generator (SplitMix64), so ridges look the same on every system.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    /// Uniform in [-1, 1).
    double next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0;
    }

private:
    std::uint64_t state_;
};

struct Ridge {
    Rgb color;
    double base;       ///< share of the height where the ridge rests on average
    double height;     ///< share of the height of its tallest rise
    double roughness;  ///< 0 = smooth hills, 1 = jagged peaks
    std::uint64_t seed;
    double snowLine = -1;  ///< share of the height above which the ridge is white; -1 for none
};

struct Scene {
    Rgb skyTop, skyBottom;
    double sunX, sunY, sunRadius;
    Rgb sun, glow;
    std::vector<Ridge> ridges;
    double horizon;  ///< share of the height where the water starts
    Rgb waterTop, waterBottom, sparkle;
    double beach;  ///< share of the height where a sandy shore starts; >= 1 for none
    Rgb sand;
};

const std::array<Scene, landscapeCount>& scenes() {
    static const std::array<Scene, landscapeCount> all = {{
        // Harbour at sunset: low sun over a calm sea between dark headlands.
        {hex(0x2E3A6E), hex(0xF6A65B), 0.66, 0.52, 62, hex(0xFFE3A3), hex(0xFFB870),
         {{hex(0x6A5A86), 0.56, 0.07, 0.45, 11},
          {hex(0x3B2F55), 0.62, 0.10, 0.35, 12}},
         0.64, hex(0xE29A64), hex(0x1C2046), hex(0xFFD48A), 1.0, hex(0)},
        // Alpine lake at noon: snowy peaks, a forested shore and still water.
        {hex(0x3F8FDB), hex(0xCFE8F7), 0.2, 0.16, 46, hex(0xFFFBE6), hex(0xFFFFFF),
         {{hex(0x8FA7C2), 0.50, 0.30, 0.9, 21, 0.34},
          {hex(0x5D7F9E), 0.58, 0.16, 0.8, 22, 0.47},
          {hex(0x2F5D45), 0.63, 0.05, 0.3, 23}},
         0.65, hex(0x6FA3C7), hex(0x1F4A6B), hex(0xFFFFFF), 1.0, hex(0)},
        // Tropical bay: green hills, turquoise water and a beach.
        {hex(0x1E6FD9), hex(0xA6DDF7), 0.84, 0.14, 52, hex(0xFFFDF0), hex(0xFFF6C8),
         {{hex(0x5E9C7A), 0.52, 0.12, 0.5, 31},
          {hex(0x2E7D4F), 0.58, 0.10, 0.4, 32}},
         0.6, hex(0x46C9CF), hex(0x0B6E8A), hex(0xFFFFFF), 0.86, hex(0xF1D9A7)},
    }};
    return all;
}

// Midpoint displacement: returns heights (0...1) at 2^levels + 1 evenly spaced points.
std::vector<double> ridgeProfile(const Ridge& ridge, int levels) {
    const std::size_t n = (std::size_t{1} << levels) + 1;
    std::vector<double> h(n, 0);
    Noise noise(ridge.seed);
    h.front() = 0.5 + 0.4 * noise.next();
    h.back() = 0.5 + 0.4 * noise.next();
    double amplitude = 0.6;
    for (std::size_t step = n - 1; step > 1; step /= 2) {
        for (std::size_t i = step / 2; i < n; i += step)
            h[i] = (h[i - step / 2] + h[i + step / 2]) / 2 + amplitude * noise.next();
        amplitude *= 0.35 + 0.3 * ridge.roughness;
    }
    const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
    const double span = std::max(*hi - *lo, 1e-9);
    const double low = *lo;
    for (double& v : h) v = (v - low) / span;
    return h;
}

void drawRidge(cairo_t* cr, const Ridge& ridge, double w, double h, double bottom) {
    const std::vector<double> profile = ridgeProfile(ridge, 8);
    const double step = w / static_cast<double>(profile.size() - 1);
    cairo_move_to(cr, 0, bottom);
    for (std::size_t i = 0; i < profile.size(); ++i)
        cairo_line_to(cr, static_cast<double>(i) * step, h * (ridge.base - ridge.height * profile[i]));
    cairo_line_to(cr, w, bottom);
    cairo_close_path(cr);
    setColor(cr, ridge.color);
    if (ridge.snowLine < 0) {
        cairo_fill(cr);
        return;
    }
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    // A wavy snow line, lighter on the sunny side.
    Noise noise(ridge.seed * 7 + 1);
    cairo_move_to(cr, 0, 0);
    for (int i = 0; i <= 64; ++i)
        cairo_line_to(cr, w * i / 64.0, h * (ridge.snowLine + 0.02 * noise.next()));
    cairo_line_to(cr, w, 0);
    cairo_close_path(cr);
    cairo_pattern_t* snow = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(snow, 0, 0.97, 0.98, 1.0);
    cairo_pattern_add_color_stop_rgb(snow, 1, 0.80, 0.86, 0.93);
    cairo_set_source(cr, snow);
    cairo_fill(cr);
    cairo_pattern_destroy(snow);
    cairo_restore(cr);
}

void verticalGradient(cairo_t* cr, double y0, double y1, double w, Rgb top, Rgb bottom) {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, 0, y0, w, y1 - y0);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

}  // namespace

Surface drawFlag(std::string_view flagName) {
    const auto& painters = flagPainters();
    const auto found = painters.find(flagName);
    if (found == painters.end()) throw std::invalid_argument("no flag drawing for " + std::string(flagName));
    Surface surface = newSurface(180, 120);
    auto cr = newContext(surface);
    found->second(cr.get(), 180, 120);
    return surface;
}

Surface drawWorldMap(const std::vector<std::string>& visitedContinents, const std::vector<GeoPoint>& pins, int width) {
    Surface surface = newSurface(width, width / 2);
    auto context = newContext(surface);
    cairo_t* cr = context.get();
    cairo_scale(cr, double(width) / mapWidth, double(width) / mapWidth);
    verticalGradient(cr, 0, mapHeight, mapWidth, hex(0xD6ECF2), hex(0xBFDDE8));

    cairo_set_line_width(cr, 1);
    setColor(cr, hex(0x0B3A5B), 0.08);
    for (int lon = -150; lon < 180; lon += 30) {
        const double x = project({static_cast<double>(lon), 0}).first;
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, mapHeight);
    }
    for (int lat = -60; lat <= 60; lat += 30) {
        const double y = project({0, static_cast<double>(lat)}).second;
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, mapWidth, y);
    }
    cairo_stroke(cr);

    for (const auto& land : landmasses()) {
        const bool visited =
            std::find(visitedContinents.begin(), visitedContinents.end(), land.continent) != visitedContinents.end();
        for (const GeoPoint& p : land.outline) {
            const auto [x, y] = project(p);
            cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        setColor(cr, visited ? hex(0xE8863F) : hex(0xB9B3A6));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        setColor(cr, visited ? hex(0xB85F22) : hex(0x948E82));
        cairo_stroke(cr);
    }

    for (const GeoPoint& pin : pins) {
        const auto [x, y] = project(pin);
        fillDisc(cr, x, y, 7, hex(0x7A2E10));
        fillDisc(cr, x, y, 4.5, hex(0xFFFFFF));
    }
    return surface;
}

Surface drawUsMap(const std::vector<std::string>& visitedStates, int width) {
    for (const std::string& name : visitedStates)
        if (std::none_of(stateTiles.begin(), stateTiles.end(), [&](const StateTile& t) { return name == t.name; }))
            throw std::invalid_argument("not a state: " + name);

    Surface surface = newSurface(width, width / 2);
    auto context = newContext(surface);
    cairo_t* cr = context.get();
    cairo_scale(cr, double(width) / mapWidth, double(width) / mapWidth);
    verticalGradient(cr, 0, mapHeight, mapWidth, hex(0xD6ECF2), hex(0xBFDDE8));

    constexpr int columns = 12, rows = 8;
    constexpr double pitch = 56, gap = 6;
    const double x0 = (mapWidth - columns * pitch) / 2, y0 = (mapHeight - rows * pitch) / 2;
    for (const StateTile& tile : stateTiles) {
        const bool visited = std::find(visitedStates.begin(), visitedStates.end(), tile.name) != visitedStates.end();
        roundedRect(cr, x0 + tile.column * pitch + gap / 2, y0 + tile.row * pitch + gap / 2, pitch - gap, pitch - gap, 9);
        setColor(cr, visited ? hex(0xE8863F) : hex(0xA3AEB8));
        cairo_fill(cr);
    }
    return surface;
}

Surface drawLandscape(int which, int width, int height) {
    if (which < 0 || which >= landscapeCount) throw std::invalid_argument("no such landscape");
    const Scene& scene = scenes()[static_cast<std::size_t>(which)];
    constexpr double w = 1600, h = 1200;
    Surface surface = newSurface(width, height);
    auto context = newContext(surface);
    cairo_t* cr = context.get();
    cairo_scale(cr, width / w, height / h);
    const double horizon = h * scene.horizon;

    verticalGradient(cr, 0, horizon, w, scene.skyTop, scene.skyBottom);

    const double sunX = w * scene.sunX, sunY = h * scene.sunY;
    cairo_pattern_t* glow = cairo_pattern_create_radial(sunX, sunY, scene.sunRadius, sunX, sunY, scene.sunRadius * 6);
    cairo_pattern_add_color_stop_rgba(glow, 0, scene.glow.r, scene.glow.g, scene.glow.b, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, scene.glow.r, scene.glow.g, scene.glow.b, 0);
    cairo_rectangle(cr, 0, 0, w, horizon);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    fillDisc(cr, sunX, sunY, scene.sunRadius, scene.sun);

    for (const Ridge& ridge : scene.ridges) drawRidge(cr, ridge, w, h, horizon + 2);

    verticalGradient(cr, horizon, h, w, scene.waterTop, scene.waterBottom);

    // Glints on the water below the sun, thinner and sparser towards the horizon.
    Noise noise(static_cast<std::uint64_t>(which) + 101);
    for (int i = 0; i < 90; ++i) {
        const double depth = (i + 0.5) / 90.0;
        const double y = horizon + (h - horizon) * depth * depth;
        const double spread = 40 + 260 * depth;
        const double length = (20 + 90 * depth) * (0.6 + 0.4 * noise.next());
        const double x = sunX + spread * noise.next();
        cairo_rectangle(cr, x - length / 2, y, length, 1.5 + 3 * depth);
        setColor(cr, scene.sparkle, 0.25 + 0.25 * noise.next());
        cairo_fill(cr);
    }

    if (scene.beach < 1) {
        const double top = h * scene.beach;
        cairo_move_to(cr, 0, top + 60);
        cairo_curve_to(cr, w * 0.3, top - 30, w * 0.6, top + 40, w, top - 10);
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        setColor(cr, scene.sand);
        cairo_fill(cr);
    }
    return surface;
}

}  // namespace examples
