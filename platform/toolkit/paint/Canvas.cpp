#include "platform/toolkit/paint/Canvas.hpp"

#include <array>

namespace platform::toolkit {

namespace {

// Widget sizes per screen, in points, portrait. The mask radius grows a little with the screen.
// Then the display: corner radius, sensor housing (size, distance from the top) and the safe area
// kept at the top for the status bar and at the bottom for the home indicator.
constexpr DisplayShape homeButtonDisplay{0, SensorHousing::None, {}, 0, 20, 0};
constexpr DisplayShape islandDisplay{55, SensorHousing::DynamicIsland, {126, 37.33}, 11.33, 59, 34};

constexpr std::array<DeviceProfile, 9> profiles{{
    {"393x852", {393, 852}, 3, {158, 158}, {338, 158}, {338, 354}, {72, 72}, {160, 72}, {234, 26}, 22, islandDisplay},
    {"390x844", {390, 844}, 3, {158, 158}, {338, 158}, {338, 354}, {72, 72}, {160, 72}, {234, 26}, 22,
     {47.33, SensorHousing::Notch, {162, 33}, 0, 47, 34}},
    {"430x932", {430, 932}, 3, {170, 170}, {364, 170}, {364, 382}, {76, 76}, {172, 76}, {257, 26}, 23, islandDisplay},
    {"428x926", {428, 926}, 3, {170, 170}, {364, 170}, {364, 382}, {76, 76}, {172, 76}, {257, 26}, 23,
     {53.33, SensorHousing::Notch, {162, 33}, 0, 47, 34}},
    {"414x896", {414, 896}, 3, {169, 169}, {360, 169}, {360, 379}, {76, 76}, {160, 72}, {248, 26}, 22,
     {41.5, SensorHousing::Notch, {230, 33}, 0, 48, 34}},
    {"414x736", {414, 736}, 3, {159, 159}, {348, 157}, {348, 357}, {76, 76}, {170, 76}, {248, 26}, 21, homeButtonDisplay},
    {"375x812", {375, 812}, 3, {155, 155}, {329, 155}, {329, 345}, {72, 72}, {157, 72}, {225, 26}, 21,
     {39, SensorHousing::Notch, {209, 30}, 0, 44, 34}},
    {"375x667", {375, 667}, 2, {148, 148}, {321, 148}, {321, 324}, {68, 68}, {153, 68}, {225, 26}, 20, homeButtonDisplay},
    {"360x780", {360, 780}, 3, {155, 155}, {329, 155}, {329, 345}, {72, 72}, {157, 72}, {225, 26}, 21,
     {44, SensorHousing::Notch, {162, 33}, 0, 50, 34}},
}};

}  // namespace

std::span<const DeviceProfile> deviceProfiles() { return profiles; }

const DeviceProfile& defaultDevice() { return profiles.front(); }

const DeviceProfile* findDevice(std::string_view name) {
    for (const DeviceProfile& p : profiles)
        if (p.name == name) return &p;
    return nullptr;
}

Size DeviceProfile::size(WidgetFamily family) const {
    switch (family) {
        case WidgetFamily::systemSmall: return small;
        case WidgetFamily::systemMedium: return medium;
        case WidgetFamily::systemLarge: return large;
        case WidgetFamily::accessoryRectangular: return rectangular;
        case WidgetFamily::accessoryInline: return inlineSize;
        case WidgetFamily::accessoryCircular: return circular;
    }
    return {};
}

}  // namespace platform::toolkit
