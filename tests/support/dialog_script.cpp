/*
 * Drives modal dialogs from a queue of steps. ResetProgram starts the program on its first call
 * and installs RunNextStep as the modal idle hook; a test then fills the queue with Script and
 * runs a dialog command, whose loop takes one step per idle call. The queue and the idle counter
 * are shared by the whole process, so Script and ResetProgram both clear what an earlier test
 * left.
 */
#include "tests/support/dialog_script.h"
#include "tests/support/toolbox_env.h"

#include <cstdlib>
#include <deque>

#include "model/piriform.h"
#include "shell/app/menus.h"
#include "shell/app/startup.h"
#include "shell/base/dialog_toolkit.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "shell/windows/windows.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/menus.h"
#include "toolbox/resources.h"
#include "toolbox/windows.h"

namespace dialogs_test {
namespace {

std::deque<Step> steps;
int idleWithoutScript = 0;

void RunNextStep(toolbox::DialogRef d) {
    if (!steps.empty()) {
        Step s = std::move(steps.front());
        // The step is moved out and removed before it runs, so a step that itself leads to another
        // idle call finds the next step, not itself.
        steps.pop_front();
        s(d);
        return;
    }
    // Out of script: fail once, then leave the dialog by every way there is.
    if (idleWithoutScript++ == 0) ADD_FAILURE() << "a dialog wanted more input than the script had";
    // Reached when Escape and the button clicks have not closed the dialog after 50 idle calls;
    // aborting keeps the test run from hanging.
    if (idleWithoutScript > 50) std::abort();
    toolbox::InjectDialogKey(d, 27);
    // Alternates the two items: the first call has a count of 1 and clicks item 2, the second
    // clicks item 1.
    toolbox::InjectDialogClick(d, idleWithoutScript % 2 ? 2 : 1);
}

// The whole program, started once per process by the first ResetProgram.
void StartProgram() {
    static bool started = false;
    if (started) return;
    started = true;
    testsupport::EnsureToolbox();
    toolbox::SetResourceFilePath(PIRIFORM_SOURCE_DIR "/resources/resources.json");
    static model::Network* network = new model::Network();  // its declarations only
    model::RegisterPiriformModel(*network);
    shell::Initialize();
    toolbox::SetModalIdleHook(RunNextStep);
}

}  // namespace

void Script(std::vector<Step> s) {
    steps.assign(s.begin(), s.end());
    idleWithoutScript = 0;
}

size_t StepsLeft() { return steps.size(); }

Step Click(int item) {
    return [item](toolbox::DialogRef d) { toolbox::InjectDialogClick(d, int16_t(item)); };
}

Step Type(int item, const char* text) {
    // The step runs after Type has returned, so it keeps its own copy of the text and not the
    // caller's pointer.
    std::string t = text;
    return [item, t](toolbox::DialogRef d) {
        // Selecting from 0 to 32767 covers the field's whole text, so the first typed character
        // replaces it.
        toolbox::SelectDialogItemText(d, int16_t(item), 0, 32767);
        toolbox::InjectDialogTyping(d, int16_t(item), t.c_str());
    };
}

Step Key(int key) {
    return [key](toolbox::DialogRef d) { toolbox::InjectDialogKey(d, key); };
}

Step Look(std::function<void(toolbox::DialogRef)> check) { return check; }

std::string FieldText(toolbox::DialogRef d, int item) {
    // A Pascal string: byte 0 is the length, at most 255, and the text follows without a
    // terminator, hence 256 bytes and the explicit length.
    unsigned char text[256];
    toolbox::GetDialogItemText(d, int16_t(item), text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

double FieldNumber(toolbox::DialogRef d, int item) { return shell::GetVarItem(d, int16_t(item)); }

int ItemValue(toolbox::DialogRef d, int item) {
    return toolbox::GetDialogItemValue(d, int16_t(item));
}

std::string DialogTitle(toolbox::DialogRef d) {
    unsigned char text[256];
    toolbox::GetWTitle(toolbox::GetDialogWindow(d), text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void ResetProgram() {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    shell::Desk& desk = shell::AppDesk();
    using namespace shell;
    StartProgram();
    steps.clear();
    idleWithoutScript = 0;
    toolbox::ClearInjectedInput();
    toolbox::FlushEvents(toolbox::everyEvent, 0);
    ModelHooks& m = Model();
    Session& session = AppSession();
    // The registries are emptied before the model's hooks declare their entries again, so nothing
    // registered by an earlier test remains beside them.
    ClearRegistries();
    m.SetUpButtons(session);
    m.SetUpParameters(session);
    m.SetUpSlideLimits(session);
    m.SetRunTiming(session);
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        // These defaults go in before SetPlotData, so a value the model sets there wins.
        plots.pData[p].xOrigin = 0;
        plots.pData[p].yOrigin = 0;
        plots.pData[p].textSize = 12;
        m.SetPlotData(session, p);
        toolbox::SetWTitle(desk.myWindow[p], plots.pData[p].title);
        // Plot 0 has item 14 of the Window menu, plot 1 item 15, and so on.
        toolbox::SetMenuItemText(desk.myMenus[kWindowMenuIndex], int16_t(14 + p),
                                 plots.pData[p].title);
        if (plots.pData[p].visible)
            ShowPlot(p);
        else
            HidePlot(p);
        SetWindowData(p);
    }
}

std::string BuildPath(const std::string& name) {
    return std::string(PIRIFORM_BINARY_DIR "/") + name;
}

void Snapshot(toolbox::DialogRef d, const std::string& name) {
    EXPECT_TRUE(toolbox::SaveDialogSnapshot(d, BuildPath(name).c_str())) << name;
}

}  // namespace dialogs_test
