// Sessions on the program's state: what is gathered is what is applied back (parameters,
// buttons, timing, threads, slider limits, plot settings, held tables, shown plots,
// window places), and a session the dialogs would refuse is refused before anything
// changes.
#include "app/session/session_windows.h"

#include <gtest/gtest.h>

#include "model/piriform.h"
#include "shell/app/startup.h"
#include "shell/base/pstring.h"
#include "shell/controls/controls.h"
#include "shell/plot/plot_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "shell/windows/window_commands.h"
#include "shell/windows/windows.h"
#include "tests/support/toolbox_env.h"
#include "toolbox/windows.h"

namespace {

// Carries the program's session state through GatherSession, the written text form and the Apply
// calls, and checks which sessions CheckSession turns down. The tests share one network and the
// shell's global session, plot records and desk, all set up once for the suite, so a test that
// changes them also has to put them back. Results are judged by gathering again and comparing
// whole Session values, which covers fields that have no assertion of their own.
class SessionState : public testing::Test {
  public:
    static void SetUpTestSuite() {
        testsupport::EnsureToolbox();
        // Allocated once for the suite and kept until the process ends, so the network outlives
        // each test that reaches it through the static pointer.
        net = new model::Network(4321);
        model::RegisterPiriformModel(*net);
        shell::Initialize();
    }
    static model::Network* net;
};
model::Network* SessionState::net = nullptr;

// Writes the session to text, parses it and checks the result, so what the callers apply has
// really passed through the format. A warning counts as a failure here, because a session gathered
// from this program should hold nothing it has to leave out.
session::Session ThroughTheFile(const session::Session& s) {
    session::Session back;
    std::string error;
    EXPECT_TRUE(session::ParseSession(session::WriteSession(s), &back, &error)) << error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(sessions::CheckSession(back, &error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    return back;
}

// Settings go in first, then the layout. The events are drained last, so that whatever the two
// calls queue is handled before a caller gathers the state again.
void Apply(const session::Session& s) {
    sessions::ApplySessionSettings(s, *SessionState::net);
    sessions::ApplySessionLayout(s, true);
    toolbox::ProcessPendingEvents();
}

TEST_F(SessionState, WhatIsGatheredIsAppliedBack) {
    shell::Session& app = shell::AppSession();
    shell::PlotRecords& plotRecords = shell::AppPlotRecords();
    shell::Desk& desk = shell::AppDesk();
    // Taken before any change: it is both the baseline of the comparisons and what the last line
    // of the test restores.
    const session::Session defaults = sessions::GatherSession(sessions::kEverything, *net);

    app.parameter[model::kGM2P] = 20;
    shell::SetSlideValue(0, 2.25);  // c, on its slider
    // This toggles and does not set, so the checks further down count on button 2 being off in the
    // defaults.
    shell::ToggleModelButton(2);    // "No Recurrent"
    app.duration = 0.2;
    app.dt = 0.0002;
    app.dtPlot = 0.002;
    app.autoFlag = false;
    app.hiResFlag = false;
    net->SetThreadCount(3);
    app.slideMax[1] = 6;
    app.slideMin[3] = -5;
    shell::PlotRecord& counts = plotRecords.pData[model::kSpikeCounts];
    counts.leftLimit = -3;
    counts.yTickSpacing = 20;
    counts.textSize = 14;
    shell::TextCopy("Counts", counts.title);
    plotRecords.pData[model::kRates].tableHold[1] = 1;
    shell::HidePlot(model::kPyramidalMap);
    toolbox::MoveWindow(desk.myWindow[model::kGlomerulusMap], 333, 222, false);
    toolbox::SizeWindow(desk.myWindow[model::kGlomerulusMap], 300, 200, true);
    desk.tightFlag = true;
    const session::Session changed = sessions::GatherSession(sessions::kEverything, *net);
    // Guards the rest of the test: if gathering missed the changes, the two sessions would be
    // equal and the round trips would prove nothing.
    ASSERT_NE(changed, defaults);
    EXPECT_EQ(changed.plots[model::kGlomerulusMap].window->x, 333);
    EXPECT_EQ(changed.plots[model::kGlomerulusMap].window->width, 300);

    // The defaults are applied before the changed session, so that the latter has to make its
    // changes itself and cannot find them already in place.
    Apply(ThroughTheFile(defaults));
    EXPECT_EQ(sessions::GatherSession(sessions::kEverything, *net), defaults);
    EXPECT_FALSE(app.button[2]);
    EXPECT_TRUE(plotRecords.pData[model::kPyramidalMap].visible);

    Apply(ThroughTheFile(changed));
    EXPECT_EQ(sessions::GatherSession(sessions::kEverything, *net), changed);
    EXPECT_EQ(shell::PToString(counts.title), "Counts");
    EXPECT_TRUE(app.button[2]);
    EXPECT_EQ(app.parameter[0], 2.25);
    EXPECT_FALSE(plotRecords.pData[model::kPyramidalMap].visible);
    EXPECT_EQ(net->RequestedThreadCount(), 3);

    Apply(defaults);  // as the other tests expect it
}

TEST_F(SessionState, TheLayoutAloneLeavesTheSettings) {
    shell::Session& app = shell::AppSession();
    const double gm2p = app.parameter[model::kGM2P];
    // A layout session carries no seed, parameters or run timing. The parameter is moved after
    // this line, so applying the session would show at once if it wrote an old value back.
    session::Session desk = sessions::GatherSession(sessions::kLayout, *net);
    EXPECT_FALSE(desk.seed);
    EXPECT_TRUE(desk.parameters.empty());
    EXPECT_FALSE(desk.runTiming);
    desk.sliders->at(2).max = 99;
    app.parameter[model::kGM2P] = gm2p + 1;
    Apply(ThroughTheFile(desk));
    EXPECT_EQ(app.slideMax[2], 99);
    EXPECT_EQ(app.parameter[model::kGM2P], gm2p + 1) << "parameters come only from a session";
    app.parameter[model::kGM2P] = gm2p;
    app.slideMax[2] = 10;
}

TEST_F(SessionState, RefusesWhatTheDialogsRefuse) {
    const session::Session good = sessions::GatherSession(sessions::kEverything, *net);
    const struct {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // only on the session they are handed.
        void (*change)(session::Session&);
        const char* error;
    } cases[] = {
        {"trial shorter than the step", [](session::Session& s) { s.runTiming->duration = 1e-5; },
         "run_timing: Duration is less than interval"},
        {"a million steps a trial",
         [](session::Session& s) {
             // 1000 / 1e-7 makes 1e10 steps. Only the section prefix of the message is compared
             // for this case.
             s.runTiming->dt = 1e-7;
             s.runTiming->duration = 1000;
             s.runTiming->dtPlot = 1;
         },
         "run_timing: "},
        {"equal x limits",
         [](session::Session& s) { s.plots[1].rightLimit = s.plots[1].leftLimit; },
         "plots[1]: Left Limit can't equal Right Limit"},
        {"too many y ticks", [](session::Session& s) { s.plots[2].yTickSpacing = 1e-9; },
         "plots[2]: Too Many y-axis Ticks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session::Session s = good;
        c.change(s);
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_FALSE(sessions::CheckSession(s, &error, &warnings));
        // rfind with position 0 matches only at the start of the message, so the text must begin
        // with the section at fault while its end stays free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    // Names and plots this program does not have are left out, with a warning.
    session::Session other = good;
    // One unknown parameter and one plot too many make two warnings, and neither turns the check
    // into a refusal.
    other.parameters.emplace_back("gNew", 1);
    other.plots.push_back(other.plots[0]);
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(sessions::CheckSession(other, &error, &warnings)) << error;
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "parameters.gNew: this model has no such parameter (left out)");
    // Left out also means ignored on applying: the state gathered afterwards equals the good
    // session.
    Apply(other);
    EXPECT_EQ(sessions::GatherSession(sessions::kEverything, *net), good);
}

}  // namespace
