// The colour palette the models draw with.
#include "shell/base/colors.h"

namespace shell {

ColorRecord kBlack, kWhite, kRed, kGreen, kBlue, kYellow, kMagenta, kCyan;
ColorRecord colorMap[64];
ColorRecord greyScale[64];

// The five loops share red, green and blue, so their order matters: each run starts from the level
// the previous one ended on.
void SetColors() {
    kBlack = {0, 0, 0, 1};
    kWhite = {1, 1, 1, 1};
    kRed = {1, 0, 0, 1};
    kGreen = {0, 1, 0, 1};
    kBlue = {0, 0, 1, 1};
    kYellow = {1, 1, 0, 1};
    kMagenta = {1, 0, 1, 1};
    kCyan = {0, 1, 1, 1};

    // Components move in steps of exactly 1/16, so every value is exact.
    const double s = 0.0625;
    // Blue is raised before it is stored, so entry 0 is 0.5625 and entry 7 reaches exactly 1.
    double red = 0, green = 0, blue = 0.5;
    for (int i = 0; i <= 7; ++i) {
        blue += s;
        colorMap[i] = {0, 0, blue, 1};
    }
    for (int i = 8; i <= 23; ++i) {
        green += s;
        colorMap[i] = {0, green, 1, 1};
    }
    blue = 1;
    for (int i = 24; i <= 39; ++i) {
        red += s;
        blue -= s;
        colorMap[i] = {red, 1, blue, 1};
    }
    green = 1;
    for (int i = 40; i <= 55; ++i) {
        green -= s;
        colorMap[i] = {1, green, 0, 1};
    }
    red = 1;
    // Red falls from 0.9375 at entry 56 to 0.5 at entry 63.
    for (int i = 56; i <= 63; ++i) {
        red -= s;
        colorMap[i] = {red, 0, 0, 1};
    }
    for (int i = 0; i < 64; ++i) {
        colorMap[i].alpha = 1;
        // Dividing by 63.0 avoids integer division and makes entry 63 exactly white.
        double g = i / 63.0;
        greyScale[i] = {g, g, g, 1};
    }
}

}  // namespace shell
