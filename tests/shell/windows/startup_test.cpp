// Start-up with the piriform model: every plot window made, placed by the model's
// arrangement, the shown ones drawn with their frames. Pictures of the windows are saved
// in the build directory (startup_plot<p>.png) for a look.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QToolButton>

#include <string>

#include "model/piriform.h"
#include "shell/app/startup.h"
#include "shell/base/screen.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "tests/support/toolbox_env.h"
#include "toolbox/internal.h"
#include "toolbox/windows.h"

namespace shell {
namespace {

struct Place {
    double left, top, width, height;
};
// The model's arrangement, in fractions of the usable area.
constexpr Place kPlaces[kMaxPlots] = {
    {0.25, 0, 0.215, 0.68},   {0.765, 0, 0.215, 0.68},  {0.475, 0, 0.28, 0.68},
    {0.475, 0.7, 0.28, 0.3},  {0, 0, 0.24, 0.2},        {0, 0.22, 0.24, 0.78},
    {0.765, 0.7, 0.215, 0.3}, {0.765, 0.7, 0.215, 0.3}, {0.25, 0.7, 0.215, 0.3},
};

int Dark(int p, int top, int left, int bottom, int right) {
    int n = 0;
    for (int v = top; v < bottom; ++v)
        for (int h = left; h < right; ++h) {
            const uint32_t c = toolbox::GetPortPixel(AppDesk().myWindow[p], int16_t(h), int16_t(v));
            n += ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) <
                 600;  // any ink, antialiased included
        }
    return n;
}

TEST(StartUp, PlotsArrangedShownAndFramed) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    testsupport::EnsureToolbox();
    static model::Network* network = new model::Network();  // its declarations only
    model::RegisterPiriformModel(*network);
    Initialize();

    const double AW = desk.dragRect.right - desk.dragRect.left - desk.CWOffSet;
    const double AH = desk.dragRect.bottom - desk.dragRect.top;
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        SCOPED_TRACE(::testing::Message() << "plot " << p);
        const bool shown = p != 3 && p != 6;
        EXPECT_EQ(plots.pData[p].visible, shown);
        EXPECT_EQ(toolbox::IsWindowVisible(desk.myWindow[p]), shown);
        EXPECT_EQ(toolbox::GetWRefCon(desk.myWindow[p]), p);
        EXPECT_EQ(desk.windowCtx[p], nullptr);

        const Place& w = kPlaces[p];
        const toolbox::Point origin = toolbox::GetWindowContentOrigin(desk.myWindow[p]);
        EXPECT_EQ(origin.h, desk.dragRect.left + int(w.left * AW));
        EXPECT_EQ(origin.v, desk.dragRect.top + int(w.top * AH) + 13);
        const PlotRecord& pd = plots.pData[p];
        EXPECT_EQ(pd.plotRect.right, std::max(75, int(w.width * AW)));
        EXPECT_EQ(pd.plotRect.bottom, std::max(50, int(w.height * AH) - 13));

        const std::string png =
            std::string(PIRIFORM_BINARY_DIR) + "/startup_plot" + std::to_string(p) + ".png";
        EXPECT_TRUE(toolbox::SavePortImage(desk.myWindow[p], png.c_str()));
        if (!shown) continue;
        // The frame: both axes across the plot area, and the y label at the top.
        const int W = pd.plotRect.right, H = pd.plotRect.bottom;
        // The plot area lies inside the margins that its numbers and labels ask for.
        const int left = pd.marginLeft, right = W - pd.marginRight;
        const int top = pd.marginTop, bottom = H - pd.marginBottom;
        EXPECT_GT(Dark(p, pd.originV - 1, left + 1, pd.originV + 1, right - 1), right - left - 4)
            << "x axis";
        EXPECT_GT(Dark(p, top + 1, pd.originH - 1, bottom - 1, pd.originH + 1), bottom - top - 4)
            << "y axis";
        EXPECT_GT(Dark(p, 0, pd.originH + 1, 15, W), 5) << "y label";
    }
    // Every window with menus shows the same menus, Help at the end (plot windows in their
    // menu button's menu of menus).
    EXPECT_EQ(desk.myWindow[0]->menuBar, nullptr);
    ASSERT_NE(desk.myWindow[0]->menuButton, nullptr);
    EXPECT_EQ(desk.myWindow[0]->menuButton->menu(), toolbox::MenuOfMenus());
    QStringList titles;
    for (QAction* a : toolbox::MenuOfMenus()->actions()) titles << a->text();
    EXPECT_EQ(titles.join(' '), "File Edit Parameters Action Plot Window Help");
    // The raster's time axis carries numbers every 0.05 s under the axis.
    const PlotRecord& raster = plots.pData[0];
    EXPECT_GT(Dark(0, raster.originV + 3, 41, raster.plotRect.bottom, raster.plotRect.right - 30),
              20);
}

}  // namespace
}  // namespace shell
