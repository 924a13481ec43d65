// The colour palette the models draw with: eight named colours, a colour map and a grey
// scale. All of it is constant, worked out at compile time.
#pragma once

#include <array>

#include "numerics/color.h"

namespace shell {

using numerics::ColorRecord;

inline constexpr ColorRecord kBlack{0, 0, 0, 1};
inline constexpr ColorRecord kWhite{1, 1, 1, 1};
inline constexpr ColorRecord kRed{1, 0, 0, 1};
inline constexpr ColorRecord kGreen{0, 1, 0, 1};
inline constexpr ColorRecord kBlue{0, 0, 1, 1};
inline constexpr ColorRecord kYellow{1, 1, 0, 1};
inline constexpr ColorRecord kMagenta{1, 0, 1, 1};
inline constexpr ColorRecord kCyan{0, 1, 1, 1};

using ColorScale64 = std::array<ColorRecord, 64>;

// Dark blue, blue, cyan, yellow, red, dark red. Components move in steps of exactly 1/16,
// so every value is exact.
constexpr ColorScale64 MakeColorMap() {
    ColorScale64 map{};
    const double s = 0.0625;
    double red = 0, green = 0, blue = 0.5;
    for (int i = 0; i <= 7; ++i) {
        blue += s;
        map[i] = {0, 0, blue, 1};
    }
    for (int i = 8; i <= 23; ++i) {
        green += s;
        map[i] = {0, green, 1, 1};
    }
    blue = 1;
    for (int i = 24; i <= 39; ++i) {
        red += s;
        blue -= s;
        map[i] = {red, 1, blue, 1};
    }
    green = 1;
    for (int i = 40; i <= 55; ++i) {
        green -= s;
        map[i] = {1, green, 0, 1};
    }
    red = 1;
    for (int i = 56; i <= 63; ++i) {
        red -= s;
        map[i] = {red, 0, 0, 1};
    }
    return map;
}

// Entry i is i/63 grey.
constexpr ColorScale64 MakeGreyScale() {
    ColorScale64 scale{};
    for (int i = 0; i < 64; ++i) {
        const double g = i / 63.0;
        scale[i] = {g, g, g, 1};
    }
    return scale;
}

inline constexpr ColorScale64 colorMap = MakeColorMap();
inline constexpr ColorScale64 greyScale = MakeGreyScale();

}  // namespace shell
