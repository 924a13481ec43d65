/*
 * Builds one Controls window over a fake model and gives tests ways to point at it and read its
 * picture. StartControls does the once-per-process work; ResetControls calls it and then puts the
 * shared session, desk, trace and input back to a known state, so a test calls ResetControls
 * first. During a run the model's hooks count into the shared trace, and its atStep callback lets
 * a test act in the middle of that run. The picture probes take local window coordinates, while
 * Global and ButtonPoint give the global points that mouse input needs.
 */
#include "tests/shell/controls/fixture.h"
#include "tests/support/toolbox_env.h"

#include "shell/base/console.h"
#include "shell/base/screen.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "toolbox/controls.h"
#include "toolbox/resources.h"
#include "toolbox/windows.h"

namespace controls_test {

using namespace shell;

ModelTrace trace;

namespace {

// The fake model: the Controls window's buttons, parameters and sliders, short runs of
// one trial, and a trace of the hooks the window's clicks call.
struct FakeModel : ModelHooks {
    // The first title shows while a button is off, the second while it is on. Button 5 has one
    // title for both, as it never stays on.
    void SetUpButtons(Session& s) override {
        s.SetButton(1, false, "Continuous", "Once");
        s.SetButton(2, false, "Recurrent", "No Recurrent");
        s.SetButton(3, false, "FFI", "No FFI");
        s.SetButton(4, false, "Step Odor", "Fixed Odor");
        s.SetButton(5, false, "Parameters", "Parameters");
    }
    void SetUpParameters(Session& s) override {
        s.SetParameter(0, "c", 1.5);
        s.SetParameter(1, "gP2FB", 1);
        s.SetParameter(2, "gP2P", 0.25);
        s.SetParameter(3, "gM2P", 10);
    }
    // Slider numbers match the parameter numbers above. The start values fall inside these ranges,
    // at control positions 62, 50, 75 and 50.
    void SetUpSlideLimits(Session& s) override {
        s.SetSlideLimits(0, 0, 4);
        s.SetSlideLimits(1, 0, 2);
        s.SetSlideLimits(2, 0, 1);
        s.SetSlideLimits(3, 0, 20);
    }
    void SetRunTiming(Session& s) override {
        s.duration = 0.01;  // 100 steps: short runs for the polling tests
        s.dt = 0.0001;
        s.dtPlot = 0.0003;
    }
    void ButtonAction(Session& s) override {
        ++trace.buttonActions;
        s.button[5] = false;  // like a parameters button: acts and springs back
    }
    void BeforeRun(Session& s) override {
        if (trace.runs > 0 && s.runGoing && trace.steps > 0) ++trace.beforeRunsWhileGoing;
        ++trace.runs;
    }
    void RunOneStep(Session&) override {
        // Counted before the callback runs, so atStep sees 1 at the first step and trace.steps
        // already agrees with its argument.
        ++trace.steps;
        if (trace.atStep) trace.atStep(trace.steps);
    }
    void OnStop(Session& s) override {
        ++trace.onStop;
        // Moving the plot time to the full duration leaves the stopped trial no time to run.
        s.plotTime = s.duration;
    }
    void OnControl(Session&) override { ++trace.onControl; }
    void AfterPlot(Session& s) override { s.runGoing = false; }  // one trial per run
};
FakeModel fakeModel;

}  // namespace

void StartControls() {
    static bool started = false;
    if (started) return;
    started = true;
    testsupport::EnsureToolbox();
    toolbox::SetResourceFilePath(PIRIFORM_SOURCE_DIR
                                 "/tests/shell/controls/controls_resources.json");
    // The usable area as start-up derives it: the screen's area pulled in by 10, 4, 4, 6.
    toolbox::Rect screen;
    toolbox::GetAvailableWindowPositioningBounds(&screen);
    // Needed before SetUpControls, because the window's place and height are derived from
    // dragRect.
    AppDesk().dragRect = {int16_t(screen.top + 10), int16_t(screen.left + 4),
                          int16_t(screen.bottom - 4), int16_t(screen.right - 6)};
    AppPlotRecords().numberOfPlots = 0;  // these tests have no plots
    RegisterModel(fakeModel);
    ClearRegistries();
    // The hooks are called directly to fill the session, so SetUpControls finds titles, values and
    // limits when it builds the window.
    fakeModel.SetUpButtons(AppSession());
    fakeModel.SetUpParameters(AppSession());
    fakeModel.SetUpSlideLimits(AppSession());
    fakeModel.SetRunTiming(AppSession());
    SetUpControls();
}

void ResetControls() {
    Session& app = AppSession();
    Desk& desk = AppDesk();
    StartControls();
    // A fresh trace also drops atStep, so a callback left by an earlier test cannot fire in the
    // next run.
    trace = ModelTrace{};
    toolbox::ClearInjectedInput();
    toolbox::FlushEvents(toolbox::everyEvent, 0);
    app.runGoing = false;
    desk.clickStopFlag = true;
    desk.optionKeyOnSlide = false;
    ClearRegistries();
    fakeModel.SetUpButtons(AppSession());
    fakeModel.SetUpParameters(AppSession());
    fakeModel.SetUpSlideLimits(AppSession());
    fakeModel.SetRunTiming(AppSession());
    // The thumb's position depends on the limits as well as the value, so this follows
    // SetUpSlideLimits.
    for (int i = 0; i < kSliderCount; ++i) SetSlideValue(i, app.parameter[i]);
    ShowModelButtons();
    EraseControlText();
    ClearConsoleLog();
}

// Point stores v first, while the arguments here come as h, then v.
toolbox::Point Global(int h, int v) {
    toolbox::Point o = toolbox::GetWindowContentOrigin(AppDesk().controlWindow);
    return {int16_t(o.v + v), int16_t(o.h + h)};
}

toolbox::Point ButtonPoint(int k) {
    toolbox::Rect r = toolbox::GetControlBounds(AppDesk().buttonControl[k]);
    return Global((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

toolbox::Point SliderPartLocal(int i, int16_t part) {
    Desk& desk = AppDesk();
    toolbox::Rect r = toolbox::GetControlBounds(desk.scrollControl[i]);
    const int16_t h = int16_t((r.left + r.right) / 2);
    // The middle of the run of rows that hit the part.
    int first = -1, last = -1;
    for (int v = r.top; v < r.bottom; ++v) {
        toolbox::ControlRef c = nullptr;
        // Both the part and the control must match, since another slider can report the same part
        // code.
        if (toolbox::FindControl({int16_t(v), h}, desk.controlWindow, &c) == part &&
            c == desk.scrollControl[i]) {
            if (first < 0) first = v;
            last = v;
        } else if (first >= 0) {
            break;
        }
    }
    // This failure does not end the test: with no matching row the function still returns row -1.
    EXPECT_GE(first, 0) << "slider " << i << " has no part " << part;
    return {int16_t((first + last) / 2), h};
}

int DarkPixels(int top, int left, int bottom, int right) {
    int n = 0;
    for (int v = top; v < bottom; ++v)
        for (int h = left; h < right; ++h) {
            uint32_t p = toolbox::GetPortPixel(AppDesk().controlWindow, int16_t(h), int16_t(v));
            // The three channels are summed, so dark means an average below 128. Pure red, with a
            // sum of 255 against 384, counts as dark.
            int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
            if (sum < 3 * 128) ++n;
        }
    return n;
}

std::pair<int, int> DarkColumns(int top, int left, int bottom, int right) {
    int lo = -1, hi = -1;
    // Each column is tested as a strip one pixel wide. Both results are inclusive, and light gaps
    // between them are ignored.
    for (int h = left; h < right; ++h)
        if (DarkPixels(top, h, bottom, h + 1) > 0) {
            if (lo < 0) lo = h;
            hi = h;
        }
    return {lo, hi};
}

int BaselineOf(int linePosition) {
    Desk& desk = AppDesk();
    // The text routine's y, counted from the bottom of the content, turned into rows.
    toolbox::Rect b;
    toolbox::GetWindowPortBounds(desk.controlWindow, &b);
    // With a content height of dragRect.bottom - 14 - dragRect.top, this comes to ControlTextV + 1
    // - dragRect.top.
    return b.bottom - (desk.dragRect.bottom - 15 - ControlTextV(linePosition));
}

std::string BuildPath(const char* name) { return std::string(PIRIFORM_BINARY_DIR "/") + name; }

}  // namespace controls_test
