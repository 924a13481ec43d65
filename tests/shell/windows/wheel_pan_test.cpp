// The mouse-wheel zoom around the pointer and the middle-button pan.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "shell/plot/frame.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "shell/windows/readout.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace shell::testing {
namespace {

using toolbox::Point;

using WheelTest = PlotWindowTest;

TEST_F(WheelTest, ANotchScalesBothRangesAroundTheDataUnderThePointer) {
    const Point pointer{80, 100};  // local v 80, h 100: off centre
    const double x = ValueOfx(kPlot, pointer.h), y = ValueOfy(kPlot, pointer.v);

    // The axes stand on whole pixels, so the point under the pointer stays within a pixel.
    const PlotRecord& r = AppPlotRecords().pData[kPlot];
    auto pixelX = [&] { return 1 / std::fabs(r.xScale); };
    auto pixelY = [&] { return 1 / std::fabs(r.yScale); };
    WheelZoom(kPlot, pointer, 120);
    EXPECT_NEAR(r.rightLimit - r.leftLimit, 8, 1e-12);
    EXPECT_NEAR(r.topLimit - r.bottomLimit, 8, 1e-12);
    EXPECT_NEAR(ValueOfx(kPlot, pointer.h), x, pixelX()) << "the point under the pointer stays";
    EXPECT_NEAR(ValueOfy(kPlot, pointer.v), y, pixelY());
    // The origin 0 has left both ranges below (0.3 to 8.3, 1.58 to 9.58): it comes back at
    // the left and bottom, onto the first tick inside, so the axes stay at those edges.
    EXPECT_DOUBLE_EQ(r.xOrigin, 2);
    EXPECT_DOUBLE_EQ(r.yOrigin, 2);
    EXPECT_EQ(r.xTickSpacing, 2);

    WheelZoom(kPlot, pointer, -120);
    EXPECT_NEAR(r.rightLimit - r.leftLimit, 10, 1e-12);
    EXPECT_NEAR(ValueOfx(kPlot, pointer.h), x, pixelX());
    EXPECT_NEAR(ValueOfy(kPlot, pointer.v), y, pixelY());
}

TEST_F(WheelTest, TicksFollowTheZoomAndAbsurdZoomsAreRefused) {
    struct Case {
        const char* name;
        int delta;
        double tick;  // both axes
        bool changes;
    };
    const Case cases[] = {
        {"8 notches in: 1.68 wide", 8 * 120, 0.5, true},
        {"10 notches out: 93 wide", -10 * 120, 8, true},
        {"half a notch (a fine wheel)", 60, 2, true},
        {"beyond what doubles resolve", 200 * 120, 2, false},
        {"beyond the largest double", -4000 * 120, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAxes(0, 10, 5, 5, 2);
        WheelZoom(kPlot, Point{167, 240}, c.delta);
        const PlotRecord& r = AppPlotRecords().pData[kPlot];
        EXPECT_EQ(r.xTickSpacing, c.tick);
        EXPECT_EQ(r.yTickSpacing, c.tick);
        EXPECT_EQ(r.rightLimit - r.leftLimit != 10, c.changes);
        const double ticks = std::fabs(r.rightLimit - r.leftLimit) / r.xTickSpacing;
        EXPECT_GE(ticks, 2);
        EXPECT_LE(ticks, 20);
        EXPECT_FALSE(CheckPlotData(kPlot));
    }
}

TEST_F(WheelTest, NothingMovesDuringARun) {
    Session& app = AppSession();
    PlotRecords& plots = AppPlotRecords();
    app.runGoing = true;
    WheelZoom(kPlot, Point{167, 240}, 120);
    PanDrag(kPlot, Point{167, 240});
    app.runGoing = false;
    EXPECT_EQ(plots.pData[kPlot].leftLimit, 0);
    EXPECT_EQ(plots.pData[kPlot].rightLimit, 10);
    EXPECT_EQ(passes(), 0);
}

using PanTest = PlotWindowTest;

TEST_F(PanTest, ThePictureFollowsTheMiddleButtonDrag) {
    struct Case {
        const char* name;
        int dh, dv;  // where the drag ends, from its start
        double left, bottom, xOrigin, yOrigin;
    };
    const Case cases[] = {
        // 40 pixels right is 1 unit of x, 30 pixels up 1 unit of y: lower values come in view.
        {"right and up", 40, -30, -1, -1, 0, 0},
        // The y axis would leave at the left: it stays at the left, on the first tick
        // inside, 4.
        {"left, past the y axis", -100, 0, 2.5, 0, 4, 0},
        // The x axis would leave at the bottom, or at the top: it stays at that edge, on the
        // nearest tick inside.
        {"down, past the x axis", 0, 90, 0, 3, 0, 4},
        {"up, past the x axis", 0, -330, 0, -11, 0, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAxes(0, 10, 0, 0, 2);
        const Point start{167, 240};
        const double x = ValueOfx(kPlot, start.h), y = ValueOfy(kPlot, start.v);
        toolbox::InjectMiddleButton(true);
        toolbox::InjectMouse(Global(start.h, start.v), false);
        Script({
            [&] { toolbox::InjectMouse(Global(start.h + 100, start.v + 60), false); },
            [&] { toolbox::InjectMouse(Global(start.h + c.dh, start.v + c.dv), false); },
            [] { toolbox::InjectMiddleButton(false); },
        });

        PanDrag(kPlot, start);

        const PlotRecord& r = AppPlotRecords().pData[kPlot];
        EXPECT_DOUBLE_EQ(r.leftLimit, c.left);
        EXPECT_DOUBLE_EQ(r.rightLimit, c.left + 10);
        EXPECT_DOUBLE_EQ(r.bottomLimit, c.bottom);
        EXPECT_DOUBLE_EQ(r.topLimit, c.bottom + 10);
        EXPECT_DOUBLE_EQ(r.xOrigin, c.xOrigin);
        EXPECT_DOUBLE_EQ(r.yOrigin, c.yOrigin);
        EXPECT_NEAR(ValueOfx(kPlot, start.h + c.dh), x, 1e-12)
            << "the grabbed point follows the mouse";
        EXPECT_NEAR(ValueOfy(kPlot, start.v + c.dv), y, 1e-12);
    }
}

TEST_F(PanTest, EscapeTakesThePanBack) {
    PlotRecords& plots = AppPlotRecords();
    SetAxes(0, 10, 20, 0, 2);  // an origin outside the range must come back as it was
    const PlotRecord before = plots.pData[kPlot];
    toolbox::InjectMiddleButton(true);
    Script({
        [&] { toolbox::InjectMouse(Global(300, 100), false); },
        {},
        [] { toolbox::InjectKey(27); },
    });
    PanDrag(kPlot, Point{167, 240});
    EXPECT_EQ(plots.pData[kPlot].leftLimit, before.leftLimit);
    EXPECT_EQ(plots.pData[kPlot].topLimit, before.topLimit);
    EXPECT_EQ(plots.pData[kPlot].xOrigin, 20);
    EXPECT_EQ(plots.pData[kPlot].originH, before.originH);
}

}  // namespace
}  // namespace shell::testing
