#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "shell/plot/frame.h"
#include "shell/plot/plot_record.h"
#include "shell/windows/windows.h"
#include "tests/shell/plot/table_fixture.h"

namespace shell {
namespace {

std::string Text(double v) {
    char buf[256];
    int n = FormatNumber(v, buf);
    return std::string(buf, n);
}

TEST(Frame, NumbersInFourSignificantDigits) {
    EXPECT_EQ(Text(12450), "1.245E+04");
    EXPECT_EQ(Text(0.05), "0.05");
    EXPECT_EQ(Text(0.25), "0.25");
    EXPECT_EQ(Text(-75), "-75");
    EXPECT_EQ(Text(1e-7), "1E-07");
}

TEST(Mapping, PointAndValueRoundTripWithinAPixel) {
    PlotRecord& pd = testing::ClearPlot(5);
    pd.leftLimit = 0.1;
    pd.rightLimit = 0.3;
    pd.bottomLimit = -75;
    pd.topLimit = 320;
    pd.yOrigin = -75;
    ComputeWindowData(pd, 333, 517);
    for (double x : {0.1, 0.1234, 0.2, 0.29999}) {
        const int16_t h = PointOfx(5, x);
        EXPECT_NEAR(ValueOfx(5, h), x, 1 / std::fabs(pd.xScale)) << x;
    }
    for (double y : {-75.0, 0.0, 12.3, 320.0}) {
        const int16_t v = PointOfy(5, y);
        EXPECT_NEAR(ValueOfy(5, v), y, 1 / std::fabs(pd.yScale)) << y;
    }
    // The limits land on the plot area's edges, to within the pixel that trunc may lose.
    EXPECT_NEAR(PointOfx(5, 0.1), 40, 1);
    EXPECT_NEAR(PointOfx(5, 0.3), 333 - 40, 1);
    EXPECT_NEAR(PointOfy(5, 320), 17, 1);
    EXPECT_EQ(PointOfy(5, -75), 517 - 17);  // the x axis row itself is exact
}

TEST(Mapping, FarAndUndefinedValuesDoNotWrap) {
    PlotRecord& pd = testing::ClearPlot(5);
    pd.leftLimit = 0;
    pd.rightLimit = 1;
    pd.bottomLimit = 0;
    pd.topLimit = 1;
    ComputeWindowData(pd, 480, 334);
    // 200 data units right is 80040 pixels: pinned to the 16-bit edge, not wrapped on screen.
    EXPECT_EQ(PointOfx(5, 200), INT16_MAX);
    EXPECT_EQ(PointOfx(5, -200), INT16_MIN);
    EXPECT_EQ(PointOfx(5, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TruncToInt32(-2.9), -2);
    EXPECT_EQ(TruncToInt32(1e20), INT32_MAX);
}

}  // namespace
}  // namespace shell
