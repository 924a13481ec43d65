// The colour palette: eight named colours, a colour map and a grey scale. SetColors
// fills them (start-up calls it before the model defines its plots).
#pragma once

#include "numerics/color.h"

namespace shell {

using numerics::ColorRecord;

// Fills the eight named colours, colorMap and greyScale.
void SetColors();

extern ColorRecord kBlack, kWhite, kRed, kGreen, kBlue, kYellow, kMagenta, kCyan;
extern ColorRecord colorMap[64];   // dark blue, blue, cyan, yellow, red, dark red; steps of 1/16
extern ColorRecord greyScale[64];  // entry i is i/63 grey

}  // namespace shell
