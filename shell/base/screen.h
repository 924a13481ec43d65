// The usable screen area, fixed at start-up by ToolInit.
#pragma once

// dragRect and kControlWindowOffset are the desk's (desk.h).
#include "shell/base/desk.h"
