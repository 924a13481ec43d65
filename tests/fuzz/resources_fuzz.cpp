// The resource file: any bytes as its content, then every template the program makes
// from it (dialogs with their items, windows, controls) made and disposed. A broken or
// hostile file may give no resource; it must never crash, hang or exhaust memory.
#include <cstdint>
#include <cstdlib>

#include "toolbox/app.h"
#include "toolbox/controls.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/resources.h"
#include "toolbox/windows.h"

namespace {
// The numbers the program loads (menus are left out: the toolbox keeps each menu made).
constexpr int16_t kDialogs[] = {128, 129, 130, 131, 132, 133, 250, 251, 258};
constexpr int16_t kWindows[] = {128, 129};
constexpr int16_t kControls[] = {135, 137};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "resources_fuzz";
    static char* argv[] = {name, nullptr};
    toolbox::ToolboxInit(&argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!toolbox::SetResourceData(reinterpret_cast<const char*>(data), size)) return 0;
    for (int16_t id : kDialogs)
        if (toolbox::DialogRef d = toolbox::GetNewDialog(id)) toolbox::DisposeDialog(d);
    for (int16_t id : kWindows) {
        toolbox::WindowRef w = toolbox::GetNewCWindow(id);
        if (!w) continue;
        for (int16_t c : kControls) toolbox::GetNewControl(c, w);
        toolbox::DisposeWindow(w);  // its controls go with it
    }
    toolbox::ProcessPendingEvents();
    return 0;
}
