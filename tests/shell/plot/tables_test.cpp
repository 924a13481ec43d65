/*
 * Checks how plot tables are set up, filled and read back, and how misuse ends the program. The
 * tests share the application's plot records, so each first calls MakeTables to lay out fresh
 * tables, then calls the table functions and looks at counters and columns directly. Fatal calls
 * run as exit tests in a child process, so the parent's records stay as they were.
 */
#include <gtest/gtest.h>

#include "alerts/alerts.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "table_fixture.h"

namespace shell {
namespace {

using testing::MakeTables;

TEST(Tables, IntoTableFillsToCapacityThenIsFatal) {
    PlotRecords& plots = AppPlotRecords();
    MakeTables(0, 2, 10);
    SetUpTable(0, 1, 3);
    for (int i = 0; i < 3; ++i) IntoTable(0, 1, i, 10 * i);
    EXPECT_EQ(plots.pData[0].tableCount[1], 3);
    EXPECT_EQ(plots.pData[0].tableTotal[1], 0);  // raw entries are not items
    EXPECT_DOUBLE_EQ(plots.pData[0].tableY[1][2], 20);
    EXPECT_EXIT(IntoTable(0, 1, 9, 9), ::testing::ExitedWithCode(1), "Table is full");
}

TEST(Tables, OutOfTableReadsTheEntryAfterTheOneWritten) {
    PlotRecords& plots = AppPlotRecords();
    MakeTables(0, 1, 10);
    // Index 1 is planted by hand. IntoTable writes index 0 and moves the count to 1, so OutOfTable
    // reads index 1 and moves it to 2.
    plots.pData[0].tableX[0][1] = 7;
    plots.pData[0].tableY[0][1] = 8;
    IntoTable(0, 0, 1, 2);
    double x = -1, y = -1;
    OutOfTable(0, 0, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(plots.pData[0].tableCount[0], 2);

    plots.pData[0].tableCount[0] = 10;
    EXPECT_EXIT(OutOfTable(0, 0, &x, &y), ::testing::ExitedWithCode(1), "Reading beyond table");
}

TEST(Tables, SetUpTableEmptiesAHeldTableAndKeepsItHeld) {
    PlotRecords& plots = AppPlotRecords();
    MakeTables(0, 1, 10);
    HoldPlot(0, 0);
    // One item and a drawn mark give the reset something to clear.
    MakeDot(0, 0, 1, 1, 2, {1, 0, 0, 1});
    plots.pData[0].tableDrawn[0] = 1;
    SetUpTable(0, 0, 4);
    const PlotRecord& pd = plots.pData[0];
    EXPECT_EQ(pd.tableCapacity[0], 4);
    EXPECT_EQ(pd.tableCount[0], 0);
    EXPECT_EQ(pd.tableTotal[0], 0);
    EXPECT_EQ(pd.tableDrawn[0], 0);
    EXPECT_TRUE(pd.tableHold[0]);
    EXPECT_EQ(pd.tableKind[0][0], 0);  // fresh, zero-filled columns
    EXPECT_EQ(pd.tableColor[0][0].red, 0);
}

TEST(Tables, GuardsInOrder) {
    MakeTables(2, 3, 4);
    struct Case {
        int plot, table;
        const char* message;
    } cases[] = {
        {9, 0, "Bad reference to plot"},  {-1, 0, "Bad reference to plot"},
        {2, 3, "Too many tables"},        {2, -1, "Bad table reference"},
        {9, -1, "Bad reference to plot"},  // the plot is checked first
    };
    // Plot 2 has three tables, so index 3 is the first one past the end.
    for (const Case& c : cases) {
        double x, y;
        EXPECT_EXIT(SetUpTable(c.plot, c.table, 5), ::testing::ExitedWithCode(1), c.message);
        EXPECT_EXIT(IntoTable(c.plot, c.table, 0, 0), ::testing::ExitedWithCode(1), c.message);
        EXPECT_EXIT(OutOfTable(c.plot, c.table, &x, &y), ::testing::ExitedWithCode(1), c.message);
    }
}

}  // namespace
}  // namespace shell
