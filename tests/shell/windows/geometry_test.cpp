#include <gtest/gtest.h>

#include "shell/plot/frame.h"
#include "shell/plot/plot_record.h"
#include "shell/windows/windows.h"

namespace shell {
namespace {

PlotRecord Limits(double left, double right, double bottom, double top, double x0 = 0,
                  double y0 = 0) {
    PlotRecord pd;
    pd.leftLimit = left;
    pd.rightLimit = right;
    pd.bottomLimit = bottom;
    pd.topLimit = top;
    pd.xOrigin = x0;
    pd.yOrigin = y0;
    return pd;
}

TEST(WindowData, ContentOf480By334) {
    PlotRecord pd = Limits(0, 1, 0, 10);
    ComputeWindowData(pd, 480, 334);
    EXPECT_EQ(pd.xScale, 400);
    EXPECT_EQ(pd.yScale, -30);
    EXPECT_EQ(pd.originH, 40);
    EXPECT_EQ(pd.originV, 317);
    EXPECT_EQ(pd.originCGY, 17);
    EXPECT_EQ(pd.originCGX, 40);
    EXPECT_EQ(pd.plotRect.bottom, 334);
    EXPECT_EQ(pd.plotRect.right, 480);
    EXPECT_EQ(pd.plotCGRect.width, 480);
    EXPECT_EQ(pd.plotCGRect.height, 334);

    pd.xOrigin = 0.5;
    ComputeWindowData(pd, 480, 334);
    EXPECT_EQ(pd.originH, 240);
}

TEST(WindowData, OriginsAndReversedLimits) {
    // An x axis below the bottom limit lies in the bottom margin.
    PlotRecord low = Limits(0, 1, 0, 10, 0, -0.5);
    ComputeWindowData(low, 480, 334);
    EXPECT_EQ(low.originV, 332);

    // Reversed x: the left limit still maps to column 40, the right one to width - 40.
    PlotRecord rev = Limits(1, 0, 0, 10, 0.25);
    ComputeWindowData(rev, 480, 334);
    EXPECT_EQ(rev.xScale, -400);
    EXPECT_EQ(rev.originH, 340);
    auto column = [&](double x) { return rev.originH + (x - rev.xOrigin) * rev.xScale; };
    EXPECT_DOUBLE_EQ(column(1), 40);
    EXPECT_DOUBLE_EQ(column(0), 440);

    // trunc cuts toward zero: (0 - 0.00125) * 400 = -0.5 gives 0, where floor would give -1.
    PlotRecord frac = Limits(0, 1, 0, 10, 0.00125, 0.05);
    ComputeWindowData(frac, 480, 334);
    EXPECT_EQ(frac.originH, 40);
    EXPECT_EQ(frac.originV, 316);  // 317 - trunc((0 - 0.05) * -30 = 1.5)
}

TEST(WindowData, FarOriginSaturatesInsteadOfOverflowing) {
    PlotRecord far = Limits(0, 1, 0, 1, -1e300, 1e300);
    ComputeWindowData(far, 480, 334);
    EXPECT_LT(far.originH, -2000000000);  // far to the left and above, without overflow
    EXPECT_LT(far.originV, -2000000000);
}

}  // namespace
}  // namespace shell
