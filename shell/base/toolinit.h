// Toolbox start-up (the colour palette is colors.h).
#pragma once

#include "shell/base/colors.h"
#include "toolbox/types.h"

namespace shell {

// Fixes dragRect from the primary screen, sets the arrow cursor, tests for the resource
// file ("Can't open resource file." when MENU 129 is missing).
void ToolInit();
// dragRect from the screen's area available for windows: top + 10, left + 4, bottom - 4,
// right - 6.
toolbox::Rect DragRectFromAvailable(const toolbox::Rect& available);

}  // namespace shell
