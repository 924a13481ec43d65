// Toolbox start-up and the colour palette.
#pragma once

#include "numerics/color.h"
#include "toolbox/types.h"

namespace shell {

using numerics::ColorRecord;

// Fixes dragRect from the primary screen, sets the arrow cursor, tests for the resource
// file ("Can't open resource file." when MENU 129 is missing).
void ToolInit();
// Fills the eight named colours, colorMap and greyScale.
void SetColors();
// dragRect from the screen's area available for windows: top + 10, left + 4, bottom - 4,
// right - 6.
toolbox::Rect DragRectFromAvailable(const toolbox::Rect& available);

extern ColorRecord kBlack, kWhite, kRed, kGreen, kBlue, kYellow, kMagenta, kCyan;
extern ColorRecord colorMap[64];   // dark blue, blue, cyan, yellow, red, dark red; steps of 1/16
extern ColorRecord greyScale[64];  // entry i is i/63 grey

}  // namespace shell
