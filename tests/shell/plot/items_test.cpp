/*
 * Checks how the item makers fill a plot's tables, by calling them and reading the table columns
 * and counters back from the global plot records. No window is needed. The records outlive a test,
 * so each test begins with MakeTables, which frees the plot's old tables and resets its record.
 * Two counters run through the tests: the count covers entries stored, while the total also grows
 * for entries that found no room.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "shell/base/console.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "table_fixture.h"

namespace shell {
namespace {

using testing::MakeTables;

constexpr ColorRecord kRedC{1, 0, 0, 1};
constexpr ColorRecord kHalfBlue{0, 0, 1, 0.5};

TEST(Items, TwoEntryItemNeedsRoomForBoth) {
    MakeTables(0, 1, 5);
    for (int i = 0; i < 4; ++i) MakeLine(0, 0, i, i, 1, kRedC);
    // Four of the five entries are taken and a segment needs two, so it is dropped whole: the
    // count stays 4 and the total rises by two, to 6.
    MakeSeg(0, 0, 0, 0, 1, 1, 2, kRedC);
    const PlotRecord& pd = AppPlotRecords().pData[0];
    EXPECT_EQ(pd.tableCount[0], 4);
    EXPECT_EQ(pd.tableTotal[0], 6);
    EXPECT_EQ(pd.tableKind[0][4], 0);  // nothing of the segment was stored
    MakeLine(0, 0, 9, 8, 3, kRedC);
    EXPECT_EQ(pd.tableCount[0], 5);
    // Down from 6: a successful store sets the total level with the count again, so the dropped
    // segment is forgotten.
    EXPECT_EQ(pd.tableTotal[0], 5);
    EXPECT_EQ(pd.tableX[0][4], 9);
    EXPECT_EQ(pd.tableKind[0][4], kLineItem);
    EXPECT_EQ(pd.tableItemSize[0][4], 3);
}

TEST(Items, OverflowCountedAndReportedAtClose) {
    PlotRecords& plots = AppPlotRecords();
    // The log is compared line for line below, so an overflow left in another plot by an earlier
    // test must not be reported too.
    for (int p = 0; p < kMaxPlots; ++p) testing::ClearPlot(p);
    MakeTables(3, 2, 5);
    for (int i = 0; i < 7; ++i) MakeDot(3, 1, i, i, 2, kRedC);
    EXPECT_EQ(plots.pData[3].tableCount[1], 5);
    EXPECT_EQ(plots.pData[3].tableTotal[1], 7);
    ClearConsoleLog();
    ClosePlots();
    std::vector<std::string> lines;
    for (const ConsoleLine& l : ConsoleLog()) lines.push_back(l.Format());
    EXPECT_EQ(lines, (std::vector<std::string>{"OVERFLOW", "window = 3", "table = 1", "size = 7"}));
    // Closing also cuts the total from 7 back to the 5 entries really stored.
    EXPECT_EQ(plots.pData[3].tableTotal[1], 5);
    EXPECT_EQ(plots.pData[3].tableCount[1], 5);
}

TEST(Items, HiddenPlotIsUntouchedEvenWhenFull) {
    PlotRecords& plots = AppPlotRecords();
    MakeTables(1, 1, 2, /*visible=*/false);
    MakeDot(1, 0, 1, 1, 2, kRedC);
    MakeSeg(1, 0, 1, 1, 2, 2, 1, kRedC);
    const double h[2] = {1, 2};
    MakeBars(1, 0, 2, 0, 1, h, kRedC);
    EXPECT_EQ(plots.pData[1].tableCount[0], 0);
    EXPECT_EQ(plots.pData[1].tableTotal[0], 0);
    plots.pData[1].tableCount[0] = 2;  // full
    MakeLine(1, 0, 1, 1, 1, kRedC);
    EXPECT_EQ(plots.pData[1].tableTotal[0], 0);
    // Hold does not look at visible.
    HoldPlot(1, 0);
    EXPECT_TRUE(plots.pData[1].tableHold[0]);
}

TEST(Items, StoredEntriesOfEachMaker) {
    MakeTables(0, 1, 40);
    const PlotRecord& pd = AppPlotRecords().pData[0];
    // Entries 12 and 13 are the ones the MakeRect call below takes; adding or reordering maker
    // calls shifts these indices.
    pd.tableItemSize[0][12] = 77;  // MakeRect must leave the size column alone
    pd.tableItemSize[0][13] = 78;
    MakeSeg(0, 0, 1, 2, 3, 4, 5, kRedC);       // 0, 1
    MakeMultiSeg(0, 0, 1, 2, 3, 4, 6, kRedC);  // 2, 3
    MakeCirc(0, 0, 1, 2, 0.5, 7, kHalfBlue);   // 4, 5
    MakeBox(0, 0, 1, 2, 8, kRedC);             // 6
    MakeFramedBox(0, 0, 1, 2, 8, kRedC);       // 7
    MakeDot(0, 0, 1, 2, 9, kRedC);             // 8
    MakeFramedDot(0, 0, 1, 2, 9, kRedC);       // 9
    MakeFramedRect(0, 0, 1, 2, 3, 4, kRedC);   // 10, 11
    MakeRect(0, 0, 5, 6, 7, 8, kHalfBlue);     // 12, 13
    // One row per table entry, in call order. A circle's second entry holds its radius in both x
    // and y, and a framed rectangle is kind 9 followed by a plain 8, with size 0.
    struct Want {
        double x, y;
        int kind;
        double size;
    } want[] = {{1, 2, 2, 5},      {3, 4, 3, 5}, {1, 2, 10, 6}, {3, 4, 11, 6}, {1, 2, 12, 7},
                {0.5, 0.5, 12, 7}, {1, 2, 4, 8}, {1, 2, 5, 8},  {1, 2, 6, 9},  {1, 2, 7, 9},
                {1, 2, 9, 0},      {3, 4, 8, 0}, {5, 6, 8, 77}, {7, 8, 8, 78}};
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pd.tableX[0][i], want[i].x);
        EXPECT_EQ(pd.tableY[0][i], want[i].y);
        EXPECT_EQ(pd.tableKind[0][i], want[i].kind);
        EXPECT_EQ(pd.tableItemSize[0][i], want[i].size);
    }
    EXPECT_EQ(pd.tableColor[0][5].alpha, 0.5);  // both entries carry the colour
    EXPECT_EQ(pd.tableColor[0][13].blue, 1);
    EXPECT_EQ(pd.tableCount[0], 14);
    EXPECT_EQ(pd.tableTotal[0], 14);
}

TEST(Items, MakeBarsStoresFramedRectanglesSideBySide) {
    PlotRecords& plots = AppPlotRecords();
    MakeTables(0, 1, 10);
    const double heights[3] = {5, -2, 7};
    // Zero bars store nothing, even with heights supplied.
    MakeBars(0, 0, 0, 1, 0.5, heights, kRedC);
    EXPECT_EQ(plots.pData[0].tableCount[0], 0);
    MakeBars(0, 0, 3, 1, 0.5, heights, kRedC);
    const PlotRecord& pd = plots.pData[0];
    ASSERT_EQ(pd.tableCount[0], 6);
    const int kinds[6] = {9, 8, 9, 8, 9, 8};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pd.tableKind[0][i], kinds[i]) << i;
    for (int k = 0; k < 3; ++k) {
        // Each bar takes two entries, corner then width and height. Bar 2 starts at 1 + 0.5 * 2 =
        // 2, and the height -2 keeps its sign.
        EXPECT_EQ(pd.tableX[0][2 * k], 1 + 0.5 * k);
        EXPECT_EQ(pd.tableY[0][2 * k], 0);
        EXPECT_EQ(pd.tableX[0][2 * k + 1], 0.5);
        EXPECT_EQ(pd.tableY[0][2 * k + 1], heights[k]);
    }
}

TEST(Items, HoldUnholdAndStartAdd) {
    MakeTables(0, 2, 10);
    PlotRecord& pd = AppPlotRecords().pData[0];
    pd.tableTotal[1] = 4;
    UnHoldPlot(0, 1);  // never held: the total still goes
    EXPECT_EQ(pd.tableTotal[1], 0);
    EXPECT_FALSE(pd.tableHold[1]);
    HoldPlot(0, 0);
    MakeDot(0, 0, 1, 1, 1, kRedC);
    // Set by hand, since nothing is drawn here, so that the reset to 0 can be seen.
    pd.tableDrawn[0] = 1;
    // Empties even a held table, but leaves the hold on.
    StartAddPlot(0, 0);
    EXPECT_EQ(pd.tableCount[0], 0);
    EXPECT_EQ(pd.tableTotal[0], 0);
    EXPECT_EQ(pd.tableDrawn[0], 0);
    EXPECT_TRUE(pd.tableHold[0]);
}

TEST(Items, GuardsOfTheMakers) {
    MakeTables(0, 2, 10);
    // Tables are numbered 0 and 1, so 2 is just past the end. EXPECT_EXIT runs the call in a child
    // process, so the exit does not end the test program.
    EXPECT_EXIT(MakeLine(0, 2, 0, 0, 1, kRedC), ::testing::ExitedWithCode(1),
                "Bad reference to plot item");
    EXPECT_EXIT(HoldPlot(0, -1), ::testing::ExitedWithCode(1), "Bad reference to plot item");
    // The plot number is checked even though there are no bars to store.
    EXPECT_EXIT(MakeBars(9, 0, 0, 0, 1, nullptr, kRedC), ::testing::ExitedWithCode(1),
                "Bad reference to plot");
    EXPECT_EXIT(OpenPlot(-1), ::testing::ExitedWithCode(1), "Bad reference to plot");
}

}  // namespace
}  // namespace shell
