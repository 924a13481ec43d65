// Clicks in the Controls window between runs and the polls of a run: what stops a run,
// what a press on a model button does when released elsewhere, and the Run button.
#include <gtest/gtest.h>

#include <utility>

#include "shell/app/menus.h"
#include "shell/controls/controls.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "tests/shell/controls/fixture.h"
#include "toolbox/controls.h"
#include "toolbox/windows.h"

namespace {

using namespace shell;
using namespace controls_test;

constexpr int kPressStep = 10;
// Steps of the fake model's trial: plotTime is a running sum, so 0.01 / 0.0001 gives 101.
constexpr int kStepsPerRun = 101;

// A window standing for a plot window, away from the Controls window.
toolbox::WindowRef PlotWindow() {
    static toolbox::WindowRef w = [] {
        Str255 title;
        TextCopy("plot", title);
        toolbox::WindowRef p = toolbox::NewWindow({60, 40, 260, 300}, title, true, true, 0);
        return p;
    }();
    return w;
}

toolbox::Point InPlotWindow() {
    toolbox::Point o = toolbox::GetWindowContentOrigin(PlotWindow());
    return {int16_t(o.v + 50), int16_t(o.h + 50)};
}

toolbox::Point EmptyPartOfControls() { return Global(92, 215); }  // between the sliders and Run

// The user of the tests below: where the mouse goes down during the run and where the
// release arrives while DidControls waits for it.
toolbox::Point pressAt, releaseAt;

void PressAtStep(int step) {
    if (step == kPressStep) {
        toolbox::InjectMouse(pressAt, true);
        toolbox::EventRecord e;
        e.what = toolbox::mouseDown;
        e.where = pressAt;
        toolbox::PostEvent(e);
    } else if (step == kPressStep + 1) {
        toolbox::InjectMouse(pressAt, false);
    }
}

// DidControls with the release arriving while it waits: the button reads down at its
// first poll and up afterwards, and the mouse-up is queued after StopButton's flush.
bool ReleaseWhileWaiting() {
    if (trace.steps != kPressStep) return DidControls();
    toolbox::MouseSample s[] = {{pressAt, true, 1}, {releaseAt, false, 1}};
    toolbox::InjectMouseScript(s, 2);
    toolbox::EventRecord up;
    up.what = toolbox::mouseUp;
    up.where = releaseAt;
    toolbox::PostEvent(up);
    return DidControls();
}

class Polling : public testing::Test {
  protected:
    void SetUp() override {
        ResetControls();
        PlotWindow();
        toolbox::FlushEvents(toolbox::everyEvent, 0);
        saved = std::exchange(AppSession().polls, {StopButton, DidControls});
    }
    void TearDown() override {
        AppSession().polls = saved;
        toolbox::ClearInjectedInput();
    }
    RunPolls saved;
};

TEST_F(Polling, WhatAPressDuringARunStops) {
    struct Case {
        const char* where;
        toolbox::Point at;
        bool clickStop;
        bool stops;
    } cases[] = {
        {"plot window", InPlotWindow(), true, true},
        {"plot window", InPlotWindow(), false, false},
        {"empty part of the Controls window", EmptyPartOfControls(), true, true},
        {"Stop button", ButtonPoint(0), false, true},
        {"Stop button", ButtonPoint(0), true, true},
    };
    for (const Case& c : cases) {
        ResetControls();
        AppDesk().clickStopFlag = c.clickStop;
        pressAt = c.at;
        trace.atStep = PressAtStep;
        RunSimulation(AppSession());
        SCOPED_TRACE(c.where +
                     std::string(c.clickStop ? ", clickStopFlag set" : ", clickStopFlag clear"));
        EXPECT_EQ(trace.onStop, c.stops ? 1 : 0);
        EXPECT_EQ(trace.steps, c.stops ? kPressStep : kStepsPerRun);
        EXPECT_EQ(trace.onControl, 0);
        EXPECT_EQ(trace.runs, 1);
        EXPECT_EQ(toolbox::PendingEventCount(), 0) << "the click is discarded";
        for (int k = 1; k <= 5; ++k) EXPECT_FALSE(AppSession().button[k]);
    }
}

TEST_F(Polling, AModelButtonActsWhereTheMouseIsReleased) {
    AppSession().polls = {StopButton, ReleaseWhileWaiting};
    struct Case {
        const char* release;
        toolbox::Point at;
        int toggled;  // 0: none
    } cases[] = {
        {"over button 3", ButtonPoint(3), 3},
        {"over empty space", EmptyPartOfControls(), 0},
        {"over button 2", ButtonPoint(2), 2},
    };
    for (const Case& c : cases) {
        ResetControls();
        pressAt = ButtonPoint(2);
        releaseAt = c.at;
        trace.atStep = PressAtStep;
        RunSimulation(AppSession());
        SCOPED_TRACE(c.release);
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(AppSession().button[k], k == c.toggled) << "button " << k;
        EXPECT_EQ(trace.buttonActions, c.toggled ? 1 : 0);
        EXPECT_EQ(trace.onControl, 1) << "OnControl follows a handled click either way";
        EXPECT_EQ(trace.onStop, 0);
        EXPECT_EQ(trace.steps, kStepsPerRun);
    }
    // The toggled button shows its on title and stays pressed after the run.
    Str255 t;
    toolbox::GetControlTitle(AppDesk().buttonControl[2], t);
    EXPECT_EQ(PToString(t), "No Recurrent");
}

TEST_F(Polling, RunReleasedDuringARunStartsNoSecondRun) {
    Session& app = AppSession();
    AppSession().polls = {StopButton, ReleaseWhileWaiting};
    pressAt = ButtonPoint(2);  // a press that does not stop, released over Run
    releaseAt = ButtonPoint(0);
    trace.atStep = PressAtStep;
    RunSimulation(AppSession());
    EXPECT_EQ(trace.runs, 1);
    EXPECT_EQ(trace.steps, kStepsPerRun) << "nor does it stop the run";
    EXPECT_EQ(trace.onStop, 0);
    EXPECT_EQ(trace.onControl, 1);
    EXPECT_FALSE(app.button[2]);
    EXPECT_FALSE(app.runGoing);
}

bool releasedAtRunStart;

TEST_F(Polling, RunPressedBetweenRunsStartsAtReleaseWhereverReleased) {
    for (toolbox::Point release :
         {ButtonPoint(0), InPlotWindow(), Global(300, 40) /* off the window */}) {
        ResetControls();
        releasedAtRunStart = false;
        trace.atStep = [](int step) {
            if (step == 1)
                releasedAtRunStart = (toolbox::GetCurrentModifiers() & toolbox::btnState) != 0;
        };
        // Held over Run for a while, then released somewhere.
        toolbox::MouseSample s[] = {{ButtonPoint(0), true, 4}, {release, false, 1}};
        toolbox::InjectMouseScript(s, 2);
        toolbox::EventRecord e;
        e.what = toolbox::mouseDown;
        e.where = ButtonPoint(0);
        DoControlWindow(&e);
        EXPECT_EQ(trace.runs, 1);
        EXPECT_TRUE(releasedAtRunStart) << "the run starts only once the mouse is up";
        EXPECT_EQ(trace.steps, kStepsPerRun);
        Str255 t;
        toolbox::GetControlTitle(AppDesk().buttonControl[0], t);
        EXPECT_EQ(PToString(t), "Run") << "restored after the run";
    }
}

TEST_F(Polling, NoPressNoAction) {
    // With the button up both polls answer at once and do nothing.
    toolbox::InjectMouse(ButtonPoint(0), false);
    EXPECT_FALSE(StopButton());
    EXPECT_FALSE(DidControls());
    // A click beside every control between runs does nothing either.
    toolbox::EventRecord e;
    e.what = toolbox::mouseDown;
    e.where = EmptyPartOfControls();
    DoControlWindow(&e);
    EXPECT_EQ(trace.runs, 0);
    EXPECT_EQ(trace.buttonActions, 0);
}

TEST_F(Polling, ActionMenuTogglesRetitlesAndHighlights) {
    Session& app = AppSession();
    Desk& desk = AppDesk();
    DoActionMenu(3);
    EXPECT_TRUE(app.button[3]);
    Str255 t;
    toolbox::GetControlTitle(desk.buttonControl[3], t);
    EXPECT_EQ(PToString(t), "No FFI");
    DoActionMenu(3);
    EXPECT_FALSE(app.button[3]);
    toolbox::GetControlTitle(desk.buttonControl[3], t);
    EXPECT_EQ(PToString(t), "FFI");
    // A button the model resets at once stays off.
    DoActionMenu(5);
    EXPECT_FALSE(app.button[5]);
    EXPECT_EQ(trace.buttonActions, 3);
    DoActionMenu(0);
    DoActionMenu(7);
    EXPECT_EQ(trace.buttonActions, 3);
}

}  // namespace
