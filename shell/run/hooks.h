// The model hooks: the functions a model supplies and the shell calls at fixed moments.
// The shell never includes a model's headers; the model registers one table at start
// (RegisterModel) and the shell calls through Model(). Tests register a fake the same way.
#pragma once

namespace shell {

struct ModelHooks {
    void (*SetUpButtons)() = nullptr;         // Initialize, once: declares buttons with SetButton
    void (*SetUpParameters)() = nullptr;      // Initialize; again for default parameters
    void (*SetUpSlideLimits)() = nullptr;     // Initialize; again for default slider limits
    void (*SetRunTiming)() = nullptr;         // Initialize; again for the default timing
    void (*SetPlotData)(int plot) = nullptr;  // Initialize per plot; again for one plot's defaults
    void (*ArrangeWindows)() =
        nullptr;                     // after the plot windows exist; Demo Mode; Window menu item 1
    void (*SetGlobals)() = nullptr;  // main, once, after Initialize: builds the model
    void (*ButtonAction)() = nullptr;    // after the user toggled one of buttons 1 to 5
    void (*BeforeRun)() = nullptr;       // once per run; may clear runGoing to cancel it
    void (*BeforePlot)() = nullptr;      // before each trial
    void (*RunOneStep)() = nullptr;      // once per time step, after the clocks advanced
    void (*OnPlotInterval)() = nullptr;  // after RunOneStep when the plot interval is due
    void (*OnStop)() = nullptr;          // after a Stop request (runGoing already false)
    void (*OnControl)() = nullptr;       // after a Controls-window click was handled in a run
    void (*AfterPlot)() = nullptr;       // after each trial, stopped ones too; may clear runGoing
    void (*AfterRun)() = nullptr;        // once at the end of each run
    long (*SeedUsed)() = nullptr;        // the seed the model's generator took (0: none yet)
};

// Installs the model. Entries left null become hooks that do nothing.
void RegisterModel(const ModelHooks& hooks);

// The registered model (all entries non-null; a model that was never registered does nothing).
const ModelHooks& Model();

}  // namespace shell
