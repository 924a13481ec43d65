// Start-up of the application.
#pragma once

#include <functional>

namespace shell {

// Start-up in the fixed order (toolbox, registries, model declarations, colours, plots
// and their windows, menus, arrangement, first drawing, Controls window).
void Initialize();

// Plot record `plot` of pData as start-up defines it: origins, text size and colours, then
// the model's definition (define(plot), which fills pData[plot]), then every table at the
// default capacity. A network run without windows takes copies of records defined so.
void DefinePlotRecord(int plot, const std::function<void(int)>& define);

}  // namespace shell
