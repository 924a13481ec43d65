// Start-up of the application.
#pragma once

namespace shell {

// Start-up in the fixed order (toolbox, registries, model declarations, colours, plots
// and their windows, menus, arrangement, first drawing, Controls window).
void Initialize();

}  // namespace shell
