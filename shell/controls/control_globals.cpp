/*
 * Gives the window's handles, flags and erase rectangles their start values: null handles and
 * zeroed rectangles.
 */
#include "shell/controls/controls.h"

namespace shell {

toolbox::WindowRef controlWindow = nullptr;
toolbox::PortRef controlPort = nullptr;
toolbox::ContextRef controlCtx = nullptr;
// The extra element makes kModelButtons itself a valid index, beside 0.
toolbox::ControlRef buttonControl[kModelButtons + 1] = {};
toolbox::ControlRef scrollControl[kSliderCount] = {};
bool optionKeyOnSlide = false;
bool clickStopFlag = true;
toolbox::ControlActionProc scrollUPP = nullptr;
toolbox::CGRect eraseSlideNums{};
toolbox::CGRect eraseText{};

}  // namespace shell
