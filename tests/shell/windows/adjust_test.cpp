// The eight one-step routines and the click zones of quick adjust.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "shell/plot/plot_record.h"
#include "shell/windows/readout.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace shell::testing {
namespace {

// Checks the one-step move and scale routines, then the mouse clicks that trigger them, by
// comparing limits, origin and tick spacing before and after. Tables of cases run against one
// shared plot record, so a loop puts both axes back to 0 to 10 with SetAxes before a case changes
// or clicks anything. The step tests write one axis straight into the record and call the routine;
// the click tests build a mouse-down event with modifiers and hand it to QuickAdjust. Results are
// read back from the same record, not from the screen, except where repainting itself is tested.
struct Axis {
    double lo, hi, origin, tick;  // y: bottom, top, yOrigin; x: left, right, xOrigin
};

Axis YAxis() {
    const PlotRecord& r = AppPlotRecords().pData[0];
    return {r.bottomLimit, r.topLimit, r.yOrigin, r.yTickSpacing};
}
Axis XAxis() {
    const PlotRecord& r = AppPlotRecords().pData[0];
    return {r.leftLimit, r.rightLimit, r.xOrigin, r.xTickSpacing};
}

// Writes the record only. The pixel scales stay those of the last SetAxes until the routine under
// test derives them again, which is what the scale checks rely on.
void SetY(Axis a) {
    PlotRecord& r = AppPlotRecords().pData[0];
    r.bottomLimit = a.lo, r.topLimit = a.hi, r.yOrigin = a.origin, r.yTickSpacing = a.tick;
}
void SetX(Axis a) {
    PlotRecord& r = AppPlotRecords().pData[0];
    r.leftLimit = a.lo, r.rightLimit = a.hi, r.xOrigin = a.origin, r.xTickSpacing = a.tick;
}

void ExpectAxis(Axis got, Axis want) {
    EXPECT_DOUBLE_EQ(got.lo, want.lo);
    EXPECT_DOUBLE_EQ(got.hi, want.hi);
    EXPECT_DOUBLE_EQ(got.origin, want.origin);
    EXPECT_DOUBLE_EQ(got.tick, want.tick);
}

using PlotStep = void (*)(int);

struct StepCase {
    const char* name;
    PlotStep step;
    bool yAxis;
    Axis before, after;
};

using StepTest = PlotWindowTest;

TEST_F(StepTest, MovesAndScalesTheRangeAndKeepsTheOriginInRange) {
    // A move shifts both limits by one tick. An origin on a limit travels with it, while one
    // outside jumps to the far limit: -5 under 0 to 10 becomes 8, the top of -2 to 8. Scaling
    // halves or doubles the distances from the origin, and the tick with them: from -5 the limits
    // 0 and 10 lie 5 and 15 away, so halving gives -2.5 and 2.5, and the origin stays outside.
    const StepCase cases[] = {
        {"MoveDown", MoveDown, true, {0, 10, 0, 2}, {2, 12, 2, 2}},
        {"MoveUp back", MoveUp, true, {2, 12, 2, 2}, {0, 10, 0, 2}},
        {"MoveUp, x axis below", MoveUp, true, {0, 10, -5, 2}, {-2, 8, 8, 2}},
        // Reversed y (top 0 below bottom 10): an origin beyond the bottom goes to the top.
        {"MoveDown reversed", MoveDown, true, {10, 0, 15, 2}, {12, 2, 2, 2}},
        {"yExpand", yExpand, true, {0, 10, 0, 2}, {0, 5, 0, 1}},
        {"yContract back", yContract, true, {0, 5, 0, 1}, {0, 10, 0, 2}},
        {"yExpand around an outside origin", yExpand, true, {0, 10, -5, 2}, {-2.5, 2.5, -5, 1}},
        {"MoveLeft", MoveLeft, false, {0, 10, 0, 2}, {2, 12, 2, 2}},
        {"MoveRight", MoveRight, false, {0, 10, 0, 2}, {-2, 8, -2, 2}},
        {"MoveLeft, y axis left of the area", MoveLeft, false, {0, 10, -5, 2}, {2, 12, 12, 2}},
        {"MoveLeft, origin at the right limit", MoveLeft, false, {0, 10, 10, 2}, {2, 12, 12, 2}},
        {"xExpand", xExpand, false, {0, 10, 0, 2}, {0, 5, 0, 1}},
        {"xContract", xContract, false, {0, 10, 0, 2}, {0, 20, 0, 4}},
        // Doubling beyond the largest double is refused: the record stays drawable.
        {"xContract overflow",
         xContract,
         false,
         {-1e308, 1e308, 0, 1e307},
         {-1e308, 1e308, 0, 1e307}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetAxes(0, 10, 0, 0, 2);
        c.yAxis ? SetY(c.before) : SetX(c.before);
        c.step(kPlot);
        ExpectAxis(c.yAxis ? YAxis() : XAxis(), c.after);
        // The geometry follows the new limits (SetWindowData ran).
        const PlotRecord& r = AppPlotRecords().pData[kPlot];
        EXPECT_DOUBLE_EQ(r.xScale,
                         (kWidth - r.marginLeft - r.marginRight) / (r.rightLimit - r.leftLimit));
        // Rows count downward, so yScale is negative when the top limit is the larger one.
        EXPECT_DOUBLE_EQ(r.yScale,
                         (r.marginTop + r.marginBottom - kHeight) / (r.topLimit - r.bottomLimit));
    }
}

TEST_F(StepTest, AStepRedrawsAndDiscardsPendingClicksButNotTheQuitRequest) {
    toolbox::InjectClick(Global(200, 200));
    toolbox::InjectKey('a');
    toolbox::EventRecord quit;
    quit.what = toolbox::kHighLevelEvent;
    quit.message = toolbox::kQuitMessage;
    toolbox::PostEvent(quit);
    // Scribble over the picture: the step's repaint must cover it.
    toolbox::SetPortWindowPort(window);
    toolbox::PaintRect({150, 150, 160, 160});
    // Without dark pixels here first, the zero expected after the step would prove nothing.
    ASSERT_GT(DarkPixels({150, 150, 160, 160}), 0);

    MoveDown(kPlot);

    EXPECT_EQ(DarkPixels({150, 150, 160, 160}), 0);
    // Draining empties the queue, so both checks below must share this one list.
    const std::vector<uint16_t> left = DrainEventKinds();
    EXPECT_EQ(Clicks(left), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), toolbox::kHighLevelEvent), 1);
}

struct ClickCase {
    const char* name;
    int h, v;  // local pixels; the axes cross at column 40, row 317
    uint16_t modifiers;
    Axis x, y;
};

TEST_F(StepTest, QuickAdjustActsInTheAxisZones) {
    PlotRecords& plots = AppPlotRecords();
    constexpr uint16_t kShift = toolbox::shiftKey, kOption = toolbox::optionKey;
    const Axis same{0, 10, 0, 2};
    // A zone reaches 4 pixels to either side of its axis; 5 pixels away nothing happens. Order
    // matters with both modifiers: moving up gives -2 to 8, then halving about -2 gives -2 to 3
    // with tick 1. Scaling first would end at -1 to 4.
    const ClickCase cases[] = {
        {"Shift 3 px right of the y axis, upper half", 43, 100, kShift, same, {-2, 8, -2, 2}},
        {"Shift 5 px right of the y axis", 45, 100, kShift, same, same},
        {"Shift 4 px left of it, lower half", 36, 250, kShift, same, {2, 12, 2, 2}},
        {"Option, upper half", 43, 100, kOption, same, {0, 5, 0, 1}},
        {"Option, lower half", 43, 250, kOption, same, {0, 20, 0, 4}},
        {"Shift and Option: move, then scale", 43, 100, kShift | kOption, same, {-2, 3, -2, 1}},
        {"no modifier", 43, 100, 0, same, same},
        {"Command only", 43, 100, toolbox::cmdKey, same, same},
        {"Shift on the x axis, right half", 400, 313, kShift, {-2, 8, -2, 2}, same},
        {"Shift on the x axis, left half", 100, 321, kShift, {2, 12, 2, 2}, same},
        {"Option on the x axis, right half", 400, 319, kOption, {0, 5, 0, 1}, same},
        {"Option on the x axis, left half", 100, 317, kOption, {0, 20, 0, 4}, same},
        {"Shift 5 px below the x axis", 400, 322, kShift, same, same},
        // Near the origin both zones act: MoveDown first, then MoveLeft.
        {"Shift at the origin", 42, 315, kShift, {2, 12, 2, 2}, {2, 12, 2, 2}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetAxes(0, 10, 0, 0, 2);
        // The click positions are fixed pixels, so a shifted axis would make the cases miss their
        // zones. Stop here in that case.
        ASSERT_EQ(plots.pData[kPlot].originH, 40);
        ASSERT_EQ(plots.pData[kPlot].originV, 317);
        toolbox::EventRecord e;
        e.what = toolbox::mouseDown;
        e.where = Global(c.h, c.v);
        e.modifiers = c.modifiers;
        e.window = window;
        QuickAdjust(window, &e);
        ExpectAxis(XAxis(), c.x);
        ExpectAxis(YAxis(), c.y);
    }
}

TEST_F(StepTest, QuickAdjustIgnoresWindowsThatAreNotPlots) {
    // The window's reference number tells which plot it shows. With nine plots, 9 is the first
    // number past the end. The click would move the y axis up if it were accepted.
    for (long refCon : {-1L, 9L, 100L}) {
        SCOPED_TRACE(refCon);
        toolbox::SetWRefCon(window, refCon);
        toolbox::EventRecord e;
        e.what = toolbox::mouseDown;
        e.where = Global(43, 100);
        e.modifiers = toolbox::shiftKey;
        QuickAdjust(window, &e);
        ExpectAxis(YAxis(), {0, 10, 0, 2});
    }
    // Gives the window its plot number back before the fixture takes it down.
    toolbox::SetWRefCon(window, kPlot);
}

}  // namespace
}  // namespace shell::testing
