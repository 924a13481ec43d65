// Window arrangement: stacking, tiling, aligning, the true ratio, Demo Mode and the
// smallest window a command may leave.
#include <gtest/gtest.h>

#include "shell/app/menus.h"
#include "shell/base/screen.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "shell/windows/window_commands.h"
#include "shell/windows/windows.h"
#include "tests/shell/app/fixture.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace {

using namespace shell;
using app_test::ContentRect;

class WindowCommands : public testing::Test {
  protected:
    // The test area replaces dragRect after StartShell, so the windows still stand where the
    // former area put them until a command moves them.
    void SetUp() override {
        Desk& desk = AppDesk();
        app_test::StartShell();
        saved = desk.dragRect;
        desk.dragRect = {10, 4, 710, 1104};  // AH 700; AW 1100 - 178 = 922
    }
    void TearDown() override {
        // The old area goes back first, so that StartShell arranges the windows in it for the next
        // test.
        AppDesk().dragRect = saved;
        app_test::StartShell();
    }
    // Hides each plot before showing the listed ones, so an empty list leaves none visible.
    void ShowOnly(std::initializer_list<int> plots) {
        for (int p = 0; p < AppPlotRecords().numberOfPlots; ++p) HidePlot(p);
        for (int p : plots) ShowPlot(p);
    }
    toolbox::Rect saved;
};

TEST_F(WindowCommands, StackingThreePlotsGives215PixelWindows235Apart) {
    ShowOnly({0, 2, 5});
    StackWindows(false);
    // Three windows share 700 - 13 - 2 * 20 = 647 pixels, 215 each after truncation. The first
    // content starts at 10 + 13 = 23 and each next one 215 + 20 = 235 lower; the last ends at 708,
    // inside the bottom of 710.
    const int tops[] = {23, 258, 493};
    const int plots[] = {0, 2, 5};
    for (int k = 0; k < 3; ++k) {
        toolbox::Rect r = ContentRect(plots[k]);
        EXPECT_EQ(r.top, tops[k]) << "plot " << plots[k];
        EXPECT_EQ(r.left, 4);
        EXPECT_EQ(r.bottom - r.top, 215);
        EXPECT_EQ(r.right - r.left, 922);
        EXPECT_EQ(AppPlotRecords().pData[plots[k]].plotRect.bottom, 215)
            << "geometry follows the new size";
    }
}

TEST_F(WindowCommands, TilingFivePlotsFillsTheLeftColumnFirst) {
    ShowOnly({0, 1, 2, 3, 4});
    TileWindows(false);
    const int w = 922 / 2;
    // Three rows fit the five plots in two columns: h is 215 and w is 461, so the right column
    // starts at 465 and holds the last two.
    const int h = (700 - 13 - 2 * 20) / 3;
    struct {
        int plot, left, top;
    } expected[] = {{0, 4, 23},
                    {1, 4, 23 + h + 20},
                    {2, 4, 23 + 2 * (h + 20)},
                    {3, 4 + w, 23},
                    {4, 4 + w, 23 + h + 20}};
    for (auto e : expected) {
        toolbox::Rect r = ContentRect(e.plot);
        EXPECT_EQ(r.left, e.left) << "plot " << e.plot;
        EXPECT_EQ(r.top, e.top) << "plot " << e.plot;
        EXPECT_EQ(r.right - r.left, w);
        EXPECT_EQ(r.bottom - r.top, h);
    }
}

TEST_F(WindowCommands, TilingOnePlotGivesItTheFullWidth) {
    ShowOnly({3});
    TileWindows(true);
    toolbox::Rect r = ContentRect(3);
    EXPECT_EQ(r.right - r.left, 922);
    EXPECT_EQ(r.bottom - r.top, 700 - 13);
}

TEST_F(WindowCommands, WithNothingVisibleStackAndTileChangeNothing) {
    PlotRecords& plots = AppPlotRecords();
    toolbox::Rect before[kMaxPlots];
    // Taken before hiding: a hidden window keeps its geometry, so it can be compared afterwards.
    for (int p = 0; p < plots.numberOfPlots; ++p) before[p] = ContentRect(p);
    ShowOnly({});
    StackWindows(false);
    TileWindows(false);
    AlignWindows();
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        toolbox::Rect r = ContentRect(p);
        EXPECT_EQ(r.top, before[p].top);
        EXPECT_EQ(r.left, before[p].left);
        EXPECT_EQ(r.bottom, before[p].bottom);
    }
}

TEST_F(WindowCommands, AlignGivesTheTimePlotsOneLeftEdgeAndWidth100High) {
    ShowOnly({0, 1, 3});  // 1 and 3 are the time plots
    AlignWindows();
    toolbox::Rect a = ContentRect(1), b = ContentRect(3);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom - a.top, 100);
    EXPECT_EQ(b.bottom - b.top, 100);
}

bool FramesOverlap(int a, int b) {
    Desk& desk = AppDesk();
    toolbox::Rect r, s;
    toolbox::GetWindowFrameBounds(desk.myWindow[a], &r);
    toolbox::GetWindowFrameBounds(desk.myWindow[b], &s);
    // The comparisons are strict, so frames that share just an edge do not overlap. Frame bounds
    // are used rather than content, so a title bar covering a neighbour counts too.
    return r.left < s.right && s.left < r.right && r.top < s.bottom && s.top < r.bottom;
}

// Time plots side by side at one height end one under the other, not one behind the
// other; one that stood lower keeps its top.
TEST_F(WindowCommands, AlignedPlotsThatStoodSideBySideEndOneUnderTheOther) {
    ShowOnly({1, 3});
    // At 0.0 both plots start at the same height and one has to move down; at 0.6 plot 3 is
    // already clear of plot 1 once that is 100 high, so its top must not change.
    for (double top3 : {0.0, 0.6}) {
        SetWindow(1, 0, 0, 0.3, 0.5);
        SetWindow(3, 0.5, top3, 0.3, 0.4);
        const int before = ContentRect(3).top;
        AlignWindows();
        SCOPED_TRACE(top3);
        EXPECT_EQ(ContentRect(1).left, ContentRect(3).left);
        EXPECT_FALSE(FramesOverlap(1, 3));
        if (top3 > 0) { EXPECT_EQ(ContentRect(3).top, before) << "room enough: its own top"; }
    }
}

// A hidden plot shown from the Window menu where another shown plot stands goes to a free
// place; one whose place is free stays there.
TEST_F(WindowCommands, APlotShownOnAnotherGoesToAFreePlace) {
    ShowOnly({0, 2});
    SetWindow(0, 0, 0, 0.4, 0.4);
    SetWindow(2, 0.5, 0.5, 0.4, 0.4);
    SetWindow(3, 0, 0, 0.4, 0.4);    // plot 0's place
    SetWindow(4, 0.5, 0, 0.4, 0.4);  // a free place
    DoWindowMenu(kPlotListFirst + 3);
    DoWindowMenu(kPlotListFirst + 4);
    EXPECT_TRUE(AppPlotRecords().pData[3].visible);
    // Taking a < b tests the six pairs once each and never a window with itself.
    for (int a : {0, 2, 3, 4})
        for (int b : {0, 2, 3, 4})
            if (a < b) { EXPECT_FALSE(FramesOverlap(a, b)) << a << " " << b; }
    // Plot 4's place after the menu command is saved, then SetWindow puts it at the free place
    // again to give the reference.
    toolbox::Rect r = ContentRect(4);
    SetWindow(4, 0.5, 0, 0.4, 0.4);
    EXPECT_EQ(ContentRect(4).left, r.left) << "a free place is kept";
    EXPECT_EQ(ContentRect(4).top, r.top);
}

TEST_F(WindowCommands, NoCommandLeavesAWindowBelow75By50) {
    PlotRecords& plots = AppPlotRecords();
    ShowOnly({2});
    // The request for 10 by 10 comes out at the minimum or more even without a menu command, so
    // the limit holds at the window itself.
    toolbox::SizeWindow(AppDesk().myWindow[2], 10, 10, true);
    toolbox::Rect r = ContentRect(2);
    EXPECT_GE(r.right - r.left, 75);
    EXPECT_GE(r.bottom - r.top, 50);
    plots.pData[2].topLimit = 1e-6;  // a flat ratio asks for a window 0 high
    SetWindowData(2);
    TrueRatio(2);
    r = ContentRect(2);
    EXPECT_GE(r.right - r.left, 75);
    EXPECT_GE(r.bottom - r.top, 50);
    plots.pData[2].topLimit = 1e9;  // a steep one asks for one far taller than the screen
    SetWindowData(2);
    TrueRatio(2);
    r = ContentRect(2);
    EXPECT_GE(r.right - r.left, 75);
    EXPECT_GE(r.bottom - r.top, 50);
}

TEST_F(WindowCommands, TrueRatioHoldsTheRelationWhenTheWindowFits) {
    Desk& desk = AppDesk();
    ShowOnly({2});
    toolbox::SizeWindow(desk.myWindow[2], 300, 200, true);
    toolbox::MoveWindow(desk.myWindow[2], 100, 40, false);
    SetWindowData(2);
    AppPlotRecords().pData[2].topLimit = 5;  // y range 5, x range 10: r = 0.5
    TrueRatio(2);
    toolbox::Rect r = ContentRect(2);
    EXPECT_EQ(r.right - r.left, 300) << "starts from the current width";
    // 224 across, halved by the ratio to 112, plus 15 gives a height of 127.
    EXPECT_EQ(r.bottom - r.top, (300 - 76) / 2 + 15);
}

TEST_F(WindowCommands, DemoModeTwiceRestoresTheLayout) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    // Without this, the saved rectangles would come from the area in use before SetUp changed it.
    DoWindowMenu(1);  // the model's arrangement on this usable area
    toolbox::Rect before[kMaxPlots];
    for (int p = 0; p < plots.numberOfPlots; ++p) before[p] = ContentRect(p);
    DoPlotMenu(9);
    EXPECT_TRUE(desk.inDemoMode);
    EXPECT_TRUE(toolbox::IsMenuItemChecked(desk.myMenus[kPlotMenuIndex], 9)) << "the mode's mark";
    EXPECT_EQ(desk.CWOffSet, 0);
    // Plot 1 starts at 0.1 of the usable width: about 92 pixels of 922, but 110 of 1100 once the
    // offset is 0. Plot 0, at fraction 0, would not move.
    EXPECT_GT(ContentRect(1).left, before[1].left) << "wider usable area";
    DoPlotMenu(9);
    EXPECT_FALSE(desk.inDemoMode);
    EXPECT_FALSE(toolbox::IsMenuItemChecked(desk.myMenus[kPlotMenuIndex], 9));
    EXPECT_EQ(desk.CWOffSet, 178);
    // One for the Window menu item and one for each switch of the mode; StartShell cleared the
    // count of its own.
    EXPECT_EQ(app_test::trace.arrangeCalls, 3);
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        toolbox::Rect r = ContentRect(p);
        EXPECT_EQ(r.left, before[p].left) << p;
        EXPECT_EQ(r.top, before[p].top) << p;
        EXPECT_EQ(r.right, before[p].right) << p;
        EXPECT_EQ(r.bottom, before[p].bottom) << p;
    }
}

TEST_F(WindowCommands, SetWindowWithTheWholeAreaPlacesTheContentBelowTheGap) {
    // The fractions cover what is left of the area under the 13-pixel gap: top 10 + 13 = 23,
    // height 687, so the bottom is 710.
    SetWindow(4, 0, 0, 1, 1);
    toolbox::Rect r = ContentRect(4);
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.top, 23);
    EXPECT_EQ(r.right - r.left, 922);
    EXPECT_EQ(r.bottom - r.top, 700 - 13);
}

}  // namespace
