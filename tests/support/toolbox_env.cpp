/*
 * Starts the toolbox on the first call only; argc and argv are static because Qt keeps referring
 * to them.
 */
#include "tests/support/toolbox_env.h"

#include <cstdlib>

#include "toolbox/app.h"

namespace testsupport {

void EnsureToolbox() {
    if (toolbox::ToolboxStarted()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "piriform-tests";
    static char* argv[] = {name, nullptr};
    toolbox::ToolboxInit(&argc, argv);
}

}  // namespace testsupport
