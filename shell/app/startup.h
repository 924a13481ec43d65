// Start-up of the application.
#pragma once

#include "shell/run/run.h"  // SetUpModel, DefinePlotRecord: the model's part of start-up

namespace shell {

// Start-up in the fixed order (toolbox, registries, model declarations, colours, plots
// and their windows, menus, arrangement, first drawing, Controls window).
void Initialize();

}  // namespace shell
