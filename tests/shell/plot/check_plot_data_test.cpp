/*
 * Checks how a plot's limits and tick spacings are judged before drawing. Table cases fill one
 * plot record, call CheckPlotData and compare its result, its warning and the item number left in
 * the desk's sItem. Plot numbers out of range are tested apart, since they end the process.
 */
#include <gtest/gtest.h>

#include "alerts/alerts.h"
#include "shell/plot/plot_record.h"

namespace shell {
namespace {

struct Case {
    double left, right, xTick, bottom, top, yTick;
    const char* warning;  // nullptr: drawable
    int item;
};

TEST(CheckPlotData, FirstFailingTestInOrder) {
    Desk& desk = AppDesk();
    // Several rows break two rules to fix the order: equal limits are reported before a bad
    // spacing, and a bad spacing before too many ticks. The bound is 100 intervals: 10 / 0.1 = 100
    // passes, 201 / 2 = 100.5 doesn't.
    const Case cases[] = {
        {0, 100, 1, 0, 10, 0.1, nullptr, 0},                  // exactly 100 intervals each way
        {10, 0, 1, 5, -5, 1, nullptr, 0},                     // reversed limits pass
        {0, 100.5, 1, 0, 1, 1, "Too Many x-axis Ticks", 13},  // 100.5 intervals
        {0, 1, 1, 0, 201, 2, "Too Many y-axis Ticks", 23},
        {3, 3, 1, 0, 1, -1, "Left Limit can't equal Right Limit", 7},
        {0, 1, -1, 2, 2, 1, "Top Limit can't equal Bottom Limit", 21},
        {0, 1000, -1, 0, 1, 1, "x-axis tick spacing must be positive", 13},
        {0, 1, 0, 0, 1, 1, "x-axis tick spacing must be positive", 13},
        {0, 1, 1, 0, 1, 0, "y-axis tick spacing must be positive", 23},
        {0, 1, 1, 0, 1e6, -5, "y-axis tick spacing must be positive", 23},
    };
    for (const Case& c : cases) {
        PlotRecord& pd = AppPlotRecords().pData[4];
        pd.leftLimit = c.left;
        pd.rightLimit = c.right;
        pd.xTickSpacing = c.xTick;
        pd.bottomLimit = c.bottom;
        pd.topLimit = c.top;
        pd.yTickSpacing = c.yTick;
        // Cleared each time, because a drawable case expects 0 and a failing one before it leaves
        // its item number.
        desk.sItem = 0;
        AlertRecorder alerts;
        const bool bad = CheckPlotData(4);
        SCOPED_TRACE(c.warning ? c.warning : "drawable");
        EXPECT_EQ(bad, c.warning != nullptr);
        if (c.warning)
            EXPECT_EQ(alerts.warnings(), std::vector<std::string>{c.warning});
        else
            EXPECT_TRUE(alerts.warnings().empty());
        EXPECT_EQ(desk.sItem, c.item);
        EXPECT_EQ(pd.leftLimit, c.left);  // the record is not changed
    }
}

TEST(CheckPlotData, PlotNumberOutOfRangeIsFatal) {
    // EXPECT_EXIT runs the call in a child process, so its exit doesn't stop the tests, and
    // matches the message against standard error.
    EXPECT_EXIT(CheckPlotData(9), ::testing::ExitedWithCode(1), "Bad reference to plot");
    EXPECT_EXIT(CheckPlotData(-1), ::testing::ExitedWithCode(1), "Bad reference to plot");
}

}  // namespace
}  // namespace shell
