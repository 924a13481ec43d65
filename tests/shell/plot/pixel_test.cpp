// Pictures of the plot engine, probed on a plot window's backing image (offscreen).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "numerics/alloc.h"
#include "shell/base/pstring.h"
#include "shell/base/screen.h"
#include "shell/plot/drawing.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "shell/windows/windows.h"
#include "table_fixture.h"
#include "tests/support/toolbox_env.h"
#include "toolbox/draw.h"
#include "toolbox/events.h"
#include "toolbox/resources.h"
#include "toolbox/windows.h"

namespace shell {
namespace {

constexpr int P = 8;  // the plot these tests draw; the table tests use the others
constexpr ColorRecord kRedC{1, 0, 0, 1}, kBlueC{0, 0, 1, 1}, kGreenC{0, 1, 0, 1},
    kWhiteC{1, 1, 1, 1};

class PlotWindowEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        PlotRecords& plots = AppPlotRecords();
        testsupport::EnsureToolbox();
        toolbox::SetResourceFilePath(PIRIFORM_SOURCE_DIR "/tests/shell/plot/plot_resources.json");
        AppDesk().dragRect = {10, 4, 764, 1018};
        plots.numberOfPlots = kMaxPlots;
        for (int p = 0; p < kMaxPlots; ++p) {
            PlotRecord& pd = plots.pData[p];
            pd.leftLimit = pd.bottomLimit = 0;
            pd.rightLimit = pd.topLimit = 10;
            pd.xTickSpacing = pd.yTickSpacing = 1;
            pd.numberOfTables = 1;
            pd.tableCapacity = numerics::LVector(1);
            pd.tableCapacity[0] = 16;
        }
        SetUpPlotWindows();
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new PlotWindowEnvironment);

struct Rgb {
    int r, g, b;
};

class PlotPixels : public ::testing::Test {
  protected:
    // Plot P: limits 0 to 10 both ways, no ticks, one table of 32 entries, 480 x 334
    // content (40 pixels per x unit, 30 rows per y unit), shown and blank.
    void SetUp() override {
        testing::MakeTables(P, 1, 32);
        Define(0, 10, 100, 0, 10, 100);
        ShowPlot(P);
        toolbox::SizeWindow(AppDesk().myWindow[P], 480, 334, true);
        SetWindowData(P);
        ReDrawWindow(P);
    }
    void TearDown() override {
        if (AppDesk().windowCtx[P]) ClosePlots();
    }
    void Define(double l, double r, double xt, double b, double t, double yt) {
        PlotRecord& pd = AppPlotRecords().pData[P];
        pd.leftLimit = l;
        pd.rightLimit = r;
        pd.xTickSpacing = xt;
        pd.bottomLimit = b;
        pd.topLimit = t;
        pd.yTickSpacing = yt;
    }
    Rgb At(int h, int v) const {
        const uint32_t c = toolbox::GetPortPixel(AppDesk().myWindow[P], int16_t(h), int16_t(v));
        return {int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255)};
    }
    // The pixel at a data point.
    Rgb AtData(double x, double y) const {
        const PlotRecord& pd = AppPlotRecords().pData[P];
        return At(int(std::lround(pd.originH + (x - pd.xOrigin) * pd.xScale)),
                  int(std::lround(pd.originV + (y - pd.yOrigin) * pd.yScale)));
    }
    int DarkPixels(int top, int left, int bottom, int right) const {
        int n = 0;
        for (int v = top; v < bottom; ++v)
            for (int h = left; h < right; ++h) {
                const Rgb c = At(h, v);
                n += c.r + c.g + c.b < 384;
            }
        return n;
    }
    static bool IsWhite(Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }
};

TEST_F(PlotPixels, PolylineDrawnInTwoRangesIsOneJoinedLine) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    OpenPlot(P);
    for (int i = 0; i <= 8; ++i) MakeLine(P, 0, i, 5, 2, kRedC);
    DrawFromTable(P, 0, 0, 5, desk.windowCtx[P]);
    EXPECT_EQ(plots.pData[P].tableDrawn[0], 4);
    DrawFromTable(P, 0, plots.pData[P].tableDrawn[0], 9, desk.windowCtx[P]);
    EXPECT_EQ(plots.pData[P].tableDrawn[0], 8);
    ClosePlots();
    for (double x : {0.5, 3.5, 4.5, 7.5}) {
        const Rgb c = AtData(x, 5);
        EXPECT_TRUE(c.r > 200 && c.g < 60) << "gap at x " << x;
    }
    EXPECT_TRUE(IsWhite(AtData(8.5, 5)));  // nothing beyond the last vertex

    // A single vertex draws nothing and leaves nothing drawn.
    plots.pData[P].tableDrawn[0] = 3;
    DrawFromTable(P, 0, 0, 1, nullptr);
    EXPECT_EQ(plots.pData[P].tableDrawn[0], 0);
}

TEST_F(PlotPixels, SegmentSetIsStrokedInTheColourOfItsFirstEntry) {
    MakeSeg(P, 0, 1, 2, 4, 2, 3, kRedC);
    MakeSeg(P, 0, 1, 6, 4, 6, 3, kBlueC);
    ReDrawWindow(P);
    const Rgb second = AtData(2.5, 6);
    EXPECT_TRUE(second.r > 200 && second.b < 60) << second.r << " " << second.g << " " << second.b;
    const Rgb first = AtData(2.5, 2);
    EXPECT_TRUE(first.r > 200 && first.b < 60);
}

TEST_F(PlotPixels, DotsTakeTheAlphaOfTheRangesFirstEntry) {
    MakeDot(P, 0, 2, 2, 12, {0, 0, 0, 0.5});
    MakeDot(P, 0, 6, 6, 12, kBlueC);
    ReDrawWindow(P);
    const Rgb grey = AtData(2, 2);
    EXPECT_NEAR(grey.r, 128, 6);
    EXPECT_NEAR(grey.b, 128, 6);
    const Rgb halfBlue = AtData(6, 6);  // its own blue, the first dot's alpha
    EXPECT_NEAR(halfBlue.r, 128, 6);
    EXPECT_EQ(halfBlue.b, 255);
    EXPECT_TRUE(IsWhite(AtData(6, 6.4)));  // 12 pixels across: 12 rows is 0.4 y units
}

TEST_F(PlotPixels, RectangleItemCoversItsDataRange) {
    MakeRect(P, 0, 2, 3, 1, 1, kRedC);
    ReDrawWindow(P);
    const Rgb inside = AtData(2.5, 3.5);
    EXPECT_TRUE(inside.r > 200 && inside.g < 60);
    EXPECT_TRUE(AtData(2.05, 3.05).r > 200);
    EXPECT_TRUE(AtData(2.95, 3.95).r > 200);
    for (auto [x, y] : {std::pair{1.9, 3.5}, {3.1, 3.5}, {2.5, 2.9}, {2.5, 4.1}})
        EXPECT_TRUE(IsWhite(AtData(x, y))) << x << ", " << y;
}

// Items beyond the limits (as after a zoom or a shorter duration) are clipped to the plot
// area: nothing of them in the margins where the numbers and labels stand, whether the
// window is redrawn or drawn during a run.
TEST_F(PlotPixels, ItemsBeyondTheLimitsAreClippedToThePlotArea) {
    MakeLine(P, 0, -5, 5, 3, kRedC);  // a thick line across the whole window at y 5
    MakeLine(P, 0, 15, 5, 3, kRedC);
    ReDrawWindow(P);
    OpenPlot(P);  // the run's incremental drawing: a box over the top-right corner
    MakeRect(P, 0, 9, 9, 4, 4, kBlueC);
    DrawWindowNow(P, 1000000);
    ClosePlots();
    const PlotRecord& pd = AppPlotRecords().pData[P];
    const int W = pd.plotRect.right, H = pd.plotRect.bottom;
    const int row = int(std::lround(pd.originV + (5 - pd.yOrigin) * pd.yScale));
    EXPECT_GT(At(W / 2, row).r, 200);  // inside the area
    EXPECT_GT(At(pd.marginLeft + 2, row).r, 200);
    EXPECT_GT(At(W - pd.marginRight - 2, row).r, 200);
    EXPECT_TRUE(AtData(9.5, 9.5).b > 200 && AtData(9.5, 9.5).r < 60);
    // The margins: not a pixel of either item.
    auto coloured = [&](int h, int v) {
        const Rgb c = At(h, v);
        return (c.r > 200 && c.g < 100) || (c.b > 200 && c.r < 100);
    };
    int outside = 0;
    for (int v = 0; v < H; ++v)
        for (int h = 0; h < W; ++h) {
            const bool inArea = h >= pd.marginLeft - 1 && h <= W - pd.marginRight + 1 &&
                                v >= pd.marginTop - 1 && v <= H - pd.marginBottom + 1;
            if (!inArea) outside += coloured(h, v);
        }
    EXPECT_EQ(outside, 0);
}

TEST_F(PlotPixels, FramedBoxAfterACircleIsOutlinedInTheCirclesStroke) {
    MakeCirc(P, 0, 7, 7, 1, 3, kGreenC);
    MakeFramedBox(P, 0, 3, 3, 40, kWhiteC);
    ReDrawWindow(P);
    const PlotRecord& pd = AppPlotRecords().pData[P];
    const int h = int(pd.originH + 3 * pd.xScale), v = int(pd.originV + 3 * pd.yScale);
    const Rgb edge = At(h - 20, v);  // the left side of the 40-pixel box
    EXPECT_TRUE(edge.g > 200 && edge.r < 60) << edge.r << " " << edge.g << " " << edge.b;
    EXPECT_TRUE(At(h - 21, v).g > 200 && At(h - 21, v).r < 60);  // width 3 about the edge
    EXPECT_TRUE(IsWhite(At(h, v)));                              // filled white inside
}

TEST_F(PlotPixels, ItemCutOffByTheEndOfItsRangeOrTableIsNotDrawn) {
    PlotRecords& plots = AppPlotRecords();
    MakeRect(P, 0, 2, 3, 1, 1, kRedC);
    OpenPlot(P);
    plots.pData[P].tableCount[0] = 2;
    DrawFromTable(P, 0, 0, 1, AppDesk().windowCtx[P]);  // the range holds only the corner entry
    ClosePlots();
    EXPECT_TRUE(IsWhite(AtData(2.5, 3.5)));

    // A rectangle or circle kind in the table's last entry (IntoTable data, say) has no
    // second entry at all.
    SetUpTable(P, 0, 1);
    PlotRecord& pd = plots.pData[P];
    IntoTable(P, 0, 5, 5);
    pd.tableKind[0][0] = kCircItem;
    pd.tableColor[0][0] = kRedC;
    pd.tableTotal[0] = 1;
    ReDrawWindow(P);
    pd.tableKind[0][0] = kFramedRectItem;
    ReDrawWindow(P);
    EXPECT_EQ(pd.tableDrawn[0], 1);
    EXPECT_EQ(DarkPixels(17, 41, 317, 440), 0);
}

TEST_F(PlotPixels, DrawWindowNowIsRateLimited) {
    PlotRecords& plots = AppPlotRecords();
    OpenPlot(P);
    plots.pData[P].lastDrawTime = toolbox::UpTime() - 1000000000ull;  // a second ago (modular)
    MakeDot(P, 0, 2, 2, 6, kRedC);
    DrawWindowNow(P, 30);
    EXPECT_EQ(plots.pData[P].tableDrawn[0], 1);
    EXPECT_FALSE(plots.pData[P].redrawFrame);
    MakeDot(P, 0, 4, 4, 6, kRedC);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    DrawWindowNow(P, 30);
    EXPECT_EQ(plots.pData[P].tableDrawn[0], 1);  // drawn too recently
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    DrawWindowNow(P, 30);
    EXPECT_EQ(plots.pData[P].tableDrawn[0], 2);
    ClosePlots();
    EXPECT_TRUE(AtData(4, 4).r > 200);
}

TEST_F(PlotPixels, ReDrawWindowDuringARunDrawsNothing) {
    OpenPlot(P);
    MakeDot(P, 0, 5, 5, 10, kRedC);
    ReDrawWindow(P);
    EXPECT_TRUE(IsWhite(AtData(5, 5)));
    ClosePlots();
    ReDrawWindow(P);  // now it repaints from the table's total
    EXPECT_TRUE(AtData(5, 5).r > 200 && AtData(5, 5).g < 60);
}

TEST_F(PlotPixels, RunTimeDrawingWithoutAContextIsFatal) {
    AppPlotRecords().pData[P].lastDrawTime =
        toolbox::UpTime() - 1000000000ull;  // a second ago (modular)
    EXPECT_EXIT(DrawWindowNow(P, 30), ::testing::ExitedWithCode(1), "Undefined graphics context");
    EXPECT_EXIT(DrawWindow(P), ::testing::ExitedWithCode(1), "Undefined graphics context");
}

TEST_F(PlotPixels, TicksAndNumbersStartBesideTheOrigin) {
    PlotRecords& plots = AppPlotRecords();
    Define(0, 1, 0.25, 0, 10, 20);
    SetWindowData(P);
    ReDrawWindow(P);
    const PlotRecord& pd = plots.pData[P];
    ASSERT_EQ(pd.originV, 317);
    // Numbers 0.25, 0.5, 0.75 and 1 under the axis at columns 140, 240, 340, 440 ...
    for (int h : {140, 240, 340, 440}) EXPECT_GT(DarkPixels(320, h - 12, 334, h + 12), 5) << h;
    // ... ticks 3 pixels down at each, and none (and no "0") at the origin.
    EXPECT_GT(DarkPixels(318, 239, 320, 242), 0);
    EXPECT_EQ(DarkPixels(318, 28, 334, 52), 0);
    // No y ticks: the spacing exceeds the range.
    EXPECT_EQ(DarkPixels(17, 20, 316, 38), 0);  // column 39 holds half the axis

    // The y axis in the right half: y numbers left-aligned 5 pixels right of it.
    Define(0, 1, 0.25, 0, 10, 2);
    plots.pData[P].xOrigin = 0.75;
    SetWindowData(P);
    ReDrawWindow(P);
    ASSERT_EQ(pd.originH, 340);
    const int row = pd.originV + int(4 * pd.yScale);  // the tick of 4
    EXPECT_GT(DarkPixels(row - 6, 346, row + 6, 370), 5);
    EXPECT_EQ(DarkPixels(row - 6, 310, row + 6, 338), 0);
    plots.pData[P].xOrigin = 0;
}

// Frame cases, each probed where its numbers, ticks and labels must (and must not) be.
// The window is 480 x 334: the plot area spans columns 40 to 440 and rows 17 to 317.
TEST_F(PlotPixels, FrameCasesPutTicksNumbersAndLabelsOnTheirSides) {
    PlotRecords& plots = AppPlotRecords();
    struct Band {
        int top, left, bottom, right;
        bool inked;
    };
    struct Case {
        const char* what;
        double l, r, xt, b, t, yt, xOrigin, yOrigin;
        std::vector<Band> bands;
    };
    const Case cases[] = {
        // The y axis is left of the plot area: ticks step from the left limit, which gets
        // its number ("0" under column 40), and the numbers fall on even values only.
        {"origin left of the limits",
         0,
         10,
         2,
         0,
         10,
         100,
         -5,
         0,
         {{320, 32, 334, 48, true}, {320, 112, 334, 128, true}, {320, 72, 334, 88, false}}},
        // Reversed x limits: 2 maps to column 360, 10 to 40; the loops still run.
        {"reversed x limits",
         10,
         0,
         2,
         0,
         10,
         100,
         0,
         0,
         {{320, 348, 334, 372, true}, {318, 359, 320, 362, true}, {320, 28, 334, 52, true}}},
        // The x axis at the top: numbers above it, the y label at the bottom of the window
        // beside the y axis, nothing below the axis near the numbers.
        {"x axis in the upper half",
         0,
         10,
         2,
         0,
         10,
         100,
         0,
         10,
         {{0, 108, 15, 132, true},
          {20, 108, 34, 132, false},
          {322, 41, 334, 60, true},
          {0, 41, 15, 60, false}}},
        // The y axis in the right half: the y label ends at the axis, at the top.
        {"y axis in the right half",
         0,
         10,
         2,
         0,
         10,
         100,
         7.5,
         0,
         {{0, 300, 15, 339, true}, {0, 342, 15, 400, false}}},
    };
    TextCopy("Y", plots.pData[P].yLabel);
    plots.pData[P].xLabel[0] = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Define(c.l, c.r, c.xt, c.b, c.t, c.yt);
        plots.pData[P].xOrigin = c.xOrigin;
        plots.pData[P].yOrigin = c.yOrigin;
        SetWindowData(P);
        ReDrawWindow(P);
        for (const Band& band : c.bands) {
            const int dark = DarkPixels(band.top, band.left, band.bottom, band.right);
            if (band.inked)
                EXPECT_GT(dark, 0) << band.top << "," << band.left;
            else
                EXPECT_EQ(dark, 0) << band.top << "," << band.left;
        }
    }
    plots.pData[P].xOrigin = plots.pData[P].yOrigin = 0;
    plots.pData[P].yLabel[0] = 0;
}

// DrawWindow draws the whole picture: a held table up to its stored entries (its total,
// never beyond the capacity), any other table up to its count; then the tables start
// afresh (count and drawn 0, total kept for repaints) and the next incremental drawing
// clears the window first.
TEST_F(PlotPixels, DrawWindowDrawsTheTrialsPictureAndStartsTheTablesAfresh) {
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        SetUpTable(P, 0, 4);
        PlotRecord& pd = AppPlotRecords().pData[P];
        OpenPlot(P);
        pd.tableHold[0] = held;
        for (int i = 1; i <= 4; ++i) MakeBox(P, 0, 2 * i, 5, 12, kRedC);
        MakeBox(P, 0, 9.5, 5, 12, kRedC);  // dropped: the table holds 4
        pd.tableCount[0] = 2;              // as if a save had read two entries back
        pd.tableDrawn[0] = 1;
        pd.redrawFrame = false;
        DrawWindow(P);
        EXPECT_EQ(pd.tableCount[0], 0);
        EXPECT_EQ(pd.tableDrawn[0], 0);
        EXPECT_EQ(pd.tableTotal[0], 5);
        EXPECT_TRUE(pd.redrawFrame);
        for (int i = 1; i <= 4; ++i) {
            const bool drawn = held || i <= 2;
            EXPECT_EQ(AtData(2 * i, 5).r > 200 && AtData(2 * i, 5).g < 60, drawn) << "box " << i;
        }
        // The next incremental drawing starts on a cleared window with the new items (a
        // held table is never drawn incrementally).
        MakeBox(P, 0, 1, 8, 12, kBlueC);
        pd.lastDrawTime = toolbox::UpTime() - 1000000000ull;
        DrawWindowNow(P, 30);
        EXPECT_FALSE(pd.redrawFrame);
        EXPECT_TRUE(IsWhite(AtData(2, 5)));
        EXPECT_EQ(AtData(1, 8).b > 200 && AtData(1, 8).r < 60, !held);
        ClosePlots();
    }
}

// A run's start empties the tables of shown plots (held ones keep their total) and opens
// their contexts; hidden plots keep every counter and get no context.
TEST_F(PlotPixels, StartRunResetsTheTablesOfShownPlotsOnly) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    const int hiddenPlot = 2;
    testing::MakeTables(hiddenPlot, 1, 8, false);
    PlotRecord& hidden = plots.pData[hiddenPlot];
    hidden.tableTotal[0] = hidden.tableCount[0] = hidden.tableDrawn[0] = 3;
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        PlotRecord& pd = plots.pData[P];
        pd.tableHold[0] = held;
        pd.tableTotal[0] = 6;
        pd.tableCount[0] = 5;
        pd.tableDrawn[0] = 4;
        pd.redrawFrame = false;
        const int savedPlots = plots.numberOfPlots;
        StartRun(AppSession());
        EXPECT_EQ(pd.tableTotal[0], held ? 6 : 0);
        EXPECT_EQ(pd.tableCount[0], 0);
        EXPECT_EQ(pd.tableDrawn[0], 0);
        EXPECT_TRUE(pd.redrawFrame);
        EXPECT_NE(desk.windowCtx[P], nullptr);
        EXPECT_EQ(desk.windowCtx[hiddenPlot], nullptr);
        EXPECT_EQ(hidden.tableTotal[0], 3);
        EXPECT_EQ(hidden.tableCount[0], 3);
        EXPECT_EQ(hidden.tableDrawn[0], 3);
        EndRun(AppSession());
        EXPECT_EQ(desk.windowCtx[P], nullptr);
        plots.numberOfPlots = savedPlots;
    }
}

}  // namespace
}  // namespace shell
