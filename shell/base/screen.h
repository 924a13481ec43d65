// The usable screen area, fixed at start-up by ToolInit.
#pragma once

#include "toolbox/types.h"

namespace shell {

// The primary screen's area available for windows, pulled in by 10 pixels at the top,
// 4 at the left, 4 at the bottom and 6 at the right; global pixels. Every window
// placement is computed from it; its height limits the text console.
extern toolbox::Rect dragRect;

// The width at the right of dragRect kept free for the Controls window (the usual value
// of CWOffSet; 0 in the presentation layout). The window's left edge stands there.
inline constexpr int kControlWindowOffset = 178;

}  // namespace shell
