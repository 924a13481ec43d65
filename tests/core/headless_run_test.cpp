// The core alone (this executable links no toolkit): the desktop program's model
// start-up and run sequence on the application session, with the headless front end or
// a recording one, as piriform-batch runs without --plots.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/piriform.h"
#include "shell/base/console.h"
#include "shell/base/front_end.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/plot/plot_sink.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "tests/support/console_capture.h"

namespace {

// What the core asked of its front end.
struct Recorder final : shell::FrontEnd {
    std::vector<std::string> calls;
    void OpenPlotContext(int plot) override { calls.push_back("open " + std::to_string(plot)); }
    void ClosePlotContext(int plot) override { calls.push_back("close " + std::to_string(plot)); }
    void PlacePlot(int plot, double, double, double, double) override {
        calls.push_back("place " + std::to_string(plot));
    }
    void ShowButtons() override { calls.push_back("buttons"); }
    void ShowBusy(bool busy) override { calls.push_back(busy ? "busy" : "idle"); }
};

long trialsWanted = 0;
bool StopAfterTrials() { return model::StopAfterTrials(shell::AppSession(), trialsWanted); }

// What the front end was asked while the model was set up.
Recorder& StartUp() {
    static Recorder startUp;
    return startUp;
}

// The counting sink of the model's arrangement, as piriform-batch makes it.
shell::CountingPlots* counting = nullptr;

// One process, one application session: the network is set up once, as piriform-batch
// sets it up without --plots: the model's start-up, the counting sink of its arrangement,
// every plot hidden, then the network built.
void SetUpOnce() {
    shell::Session& app = shell::AppSession();
    shell::PlotRecords& plotRecords = shell::AppPlotRecords();
    static const bool done = [&plotRecords, &app] {
        auto* n = new model::Network(77);  // lives as long as the tests
        model::RegisterPiriformModel(*n);
        app.front = &StartUp();
        shell::SetUpModel();
        shell::Model().ArrangeWindows(shell::AppSession());
        counting = new shell::CountingPlots(nullptr);
        app.plots = counting;
        for (int p = 0; p < plotRecords.numberOfPlots; ++p) plotRecords.pData[p].visible = false;
        n->SetGlobals(shell::AppSession());
        app.front = nullptr;
        return true;
    }();
    (void)done;
}

// Every console line a capture heard (the console itself keeps only what it shows).
std::vector<std::string> Lines(const testsupport::ConsoleCapture& console) {
    std::vector<std::string> lines;
    for (const shell::ConsoleLine& line : console.lines()) lines.push_back(line.Format());
    return lines;
}

// The console's overflow report follows the model's arrangement however little is drawn:
// seed 77, 2 trials with MBackground=15 overflow the mitral raster (window 5), which the
// model shows; the plot 6 it hides cannot overflow.
TEST(HeadlessRun, ReportsTheOverflowOfTheModelsArrangementAndTellsTheFrontEnd) {
    shell::Session& app = shell::AppSession();
    SetUpOnce();
    std::vector<std::string> places;
    for (int p = 0; p < shell::AppPlotRecords().numberOfPlots; ++p)
        places.push_back("place " + std::to_string(p));
    EXPECT_EQ(StartUp().calls, places) << "the model places its plots through the front end";

    int background = -1;
    for (int i = 0; i < shell::kParameterCount; ++i)
        if (shell::PToString(app.parameterName[i]) == "MBackground") background = i;
    ASSERT_GE(background, 0);
    app.parameter[background] = 15;

    trialsWanted = 2;
    shell::AppSession().polls = {StopAfterTrials, nullptr};
    Recorder recorder;
    app.front = &recorder;
    testsupport::ConsoleCapture console;
    shell::StartRun(shell::AppSession());
    counting->StartRun();
    shell::RunPlotsNew(shell::AppSession());
    shell::EndRun(shell::AppSession(), false);
    counting->ReportOverflow(shell::AppSession());

    EXPECT_EQ(app.plotCount, 2);
    const std::vector<std::string> lines = Lines(console);
    std::vector<std::string> windows;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "OVERFLOW") windows.push_back(lines[i + 1]);
    EXPECT_EQ(windows, std::vector<std::string>{"window = 5"});
    // Every plot hidden: no context is opened or closed; the cursor is busy for the run.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"busy", "idle"}));
    app.front = nullptr;
}

// Shown plots get a drawing context from the front end for the run, and a button press
// asks it to show the buttons again.
TEST(HeadlessRun, ShownPlotsAndButtonsGoThroughTheFrontEnd) {
    shell::Session& app = shell::AppSession();
    shell::PlotRecords& plots = shell::AppPlotRecords();
    SetUpOnce();
    Recorder recorder;
    app.front = &recorder;
    // Plot 2 shown, with the tables the plot engine would have made for it.
    shell::MakePlotTables(2);
    plots.pData[2].visible = true;
    app.duration = 0.01;
    trialsWanted = 1;
    shell::AppSession().polls = {StopAfterTrials, nullptr};
    shell::StartRun(shell::AppSession());
    shell::RunPlotsNew(shell::AppSession());
    shell::EndRun(shell::AppSession(), false);
    const bool wasOn = app.button[2];
    shell::ToggleModelButton(2);
    EXPECT_NE(app.button[2], wasOn);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"busy", "open 2", "close 2", "idle", "buttons"}));
    plots.pData[2].visible = false;
    app.front = nullptr;
}

}  // namespace
