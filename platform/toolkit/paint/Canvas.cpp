#include "platform/toolkit/paint/Canvas.hpp"

#include <array>

namespace platform::toolkit {

namespace {

// Widget sizes per screen, in points, portrait. The mask radius grows a little with the screen.
constexpr std::array<DeviceProfile, 9> profiles{{
    {"393x852", {393, 852}, 3, {158, 158}, {338, 158}, {338, 354}, {72, 72}, {160, 72}, {234, 26}, 22},
    {"390x844", {390, 844}, 3, {158, 158}, {338, 158}, {338, 354}, {72, 72}, {160, 72}, {234, 26}, 22},
    {"430x932", {430, 932}, 3, {170, 170}, {364, 170}, {364, 382}, {76, 76}, {172, 76}, {257, 26}, 23},
    {"428x926", {428, 926}, 3, {170, 170}, {364, 170}, {364, 382}, {76, 76}, {172, 76}, {257, 26}, 23},
    {"414x896", {414, 896}, 3, {169, 169}, {360, 169}, {360, 379}, {76, 76}, {160, 72}, {248, 26}, 22},
    {"414x736", {414, 736}, 3, {159, 159}, {348, 157}, {348, 357}, {76, 76}, {170, 76}, {248, 26}, 21},
    {"375x812", {375, 812}, 3, {155, 155}, {329, 155}, {329, 345}, {72, 72}, {157, 72}, {225, 26}, 21},
    {"375x667", {375, 667}, 2, {148, 148}, {321, 148}, {321, 324}, {68, 68}, {153, 68}, {225, 26}, 20},
    {"360x780", {360, 780}, 3, {155, 155}, {329, 155}, {329, 345}, {72, 72}, {157, 72}, {225, 26}, 21},
}};

constexpr std::array<std::pair<CanvasFamily, std::string_view>, 6> familyNames{{
    {CanvasFamily::SystemSmall, "systemSmall"},
    {CanvasFamily::SystemMedium, "systemMedium"},
    {CanvasFamily::SystemLarge, "systemLarge"},
    {CanvasFamily::AccessoryCircular, "accessoryCircular"},
    {CanvasFamily::AccessoryRectangular, "accessoryRectangular"},
    {CanvasFamily::AccessoryInline, "accessoryInline"},
}};

}  // namespace

std::span<const DeviceProfile> deviceProfiles() { return profiles; }

const DeviceProfile& defaultDevice() { return profiles.front(); }

const DeviceProfile* findDevice(std::string_view name) {
    for (const DeviceProfile& p : profiles)
        if (p.name == name) return &p;
    return nullptr;
}

Size familySize(const DeviceProfile& device, CanvasFamily family) {
    switch (family) {
    case CanvasFamily::SystemSmall: return device.small;
    case CanvasFamily::SystemMedium: return device.medium;
    case CanvasFamily::SystemLarge: return device.large;
    case CanvasFamily::AccessoryCircular: return device.circular;
    case CanvasFamily::AccessoryRectangular: return device.rectangular;
    case CanvasFamily::AccessoryInline: return device.inlineSize;
    }
    return {};
}

std::optional<CanvasFamily> familyNamed(std::string_view name) {
    for (const auto& [family, n] : familyNames)
        if (n == name) return family;
    return std::nullopt;
}

std::string_view familyName(CanvasFamily family) {
    for (const auto& [f, n] : familyNames)
        if (f == family) return n;
    return {};
}

}  // namespace platform::toolkit
