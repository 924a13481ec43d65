// The picture library alone (this executable links it and the core, no widgets, and
// opens no window): a plot with a window of none stores and counts what the model draws,
// and its pictures are drawn from its tables, as piriform-batch --plots draws them.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/results/pictures.h"
#include "shell/export/export_plot.h"
#include "shell/plot/drawing.h"
#include "shell/plot/frame.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "toolbox/clock.h"
#include "toolbox/picture_app.h"

namespace {

constexpr int kPlot = 0;
constexpr int kWidth = 300, kHeight = 200;
const shell::ColorRecord kRed{1, 0, 0, 1};

// A plot of one table, x and y from 0 to 10, shown and laid out for kWidth x kHeight.
void DefinePlot() {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    shell::DefinePlotRecord(kPlot, [&plots](int plot) {
        shell::PlotRecord& pd = plots.pData[plot];
        shell::TextCopy("Test plot", pd.title);
        pd.numberOfTables = 1;
        pd.leftLimit = pd.bottomLimit = 0;
        pd.rightLimit = pd.topLimit = 10;
        pd.xTickSpacing = pd.yTickSpacing = 5;
    });
    shell::SetUpPlotTables(kPlot);
    plots.pData[kPlot].visible = true;
    shell::ComputeWindowData(plots.pData[kPlot], kWidth, kHeight);
}

class Pictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "pictures_tests";
        static char* argv[] = {name, nullptr};
        toolbox::StartPictures(&argc, argv);
    }
    void SetUp() override { DefinePlot(); }
};

TEST_F(Pictures, StartsQtGuiOnTheOffscreenPlatformWithoutADisplay) {
    ASSERT_TRUE(toolbox::PicturesStarted());
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
}

// Without a window the run's drawing calls do what the drawing would leave in the
// counters, and nothing else: no "Undefined graphics context", the entries kept.
TEST_F(Pictures, APlotWithoutAWindowKeepsTheDrawingsBookkeeping) {
    shell::PlotRecord& pd = shell::AppPlotRecords().pData[kPlot];
    for (int k = 0; k < 3; ++k) shell::MakeDot(kPlot, 0, k, k, 4, kRed);
    ASSERT_EQ(pd.tableCount[0], 3);
    const uint64_t due = toolbox::UpTime() - 1000000000ull;  // a second ago (modular)
    pd.lastDrawTime = due;
    pd.redrawFrame = true;
    shell::DrawWindowNow(kPlot, 10);
    EXPECT_EQ(pd.tableDrawn[0], 3);  // the entries count as drawn
    EXPECT_FALSE(pd.redrawFrame);
    EXPECT_NE(pd.lastDrawTime, due);

    shell::DrawWindow(kPlot);  // the trial's end: the tables count as consumed
    EXPECT_EQ(pd.tableCount[0], 0);
    EXPECT_EQ(pd.tableDrawn[0], 0);
    EXPECT_TRUE(pd.redrawFrame);
    EXPECT_EQ(pd.tableTotal[0], 3);  // what the pictures draw
}

// The picture is drawn from the table: a dot where its data point maps, the background
// elsewhere inside the plot area; the SVG is titled after the plot.
TEST_F(Pictures, APictureShowsTheTablesItemsAndIsTitledAfterThePlot) {
    shell::MakeDot(kPlot, 0, 2.5, 7.5, 12, kRed);
    shell::DrawWindow(kPlot);  // the trial's end, as in a run: the picture still has it
    std::string png;
    ASSERT_TRUE(shell::RenderPlotPicture(kPlot, shell::PictureFormat::kPng, 1, &png));
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                   static_cast<int>(png.size()), "PNG"));
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    const int h = shell::PointOfx(kPlot, 2.5), v = shell::PointOfy(kPlot, 7.5);
    EXPECT_EQ(image.pixel(h, v), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(shell::PointOfx(kPlot, 7.5), shell::PointOfy(kPlot, 2.5)),
              qRgb(255, 255, 255));

    std::string svg;
    ASSERT_TRUE(shell::RenderPlotPicture(kPlot, shell::PictureFormat::kSvg, 1, &svg));
    EXPECT_NE(svg.find("<title>Test plot</title>"), std::string::npos) << svg.substr(0, 400);
}

// The pictures' own layout (size, style, tick numbers) is put back after: the record
// is as the run left it.
TEST_F(Pictures, WritingThePicturesLeavesTheRecordsAsTheyWere) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    const std::string folder = ::testing::TempDir() + "pictures_test_out";
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    const int saved = plots.numberOfPlots;
    plots.numberOfPlots = 1;
    const shell::PlotRecord before = plots.pData[kPlot];
    std::vector<std::string> failures;
    batch::WritePlotPictures(folder, shell::PictureFormat::kSvg, 640, 480, 1,
                             shell::PlotStyle::kPaper, &failures);
    plots.numberOfPlots = saved;
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_TRUE(std::ifstream(folder + "/0-test-plot.svg").good());
    const shell::PlotRecord& after = plots.pData[kPlot];
    EXPECT_EQ(after.plotRect.right, before.plotRect.right);
    EXPECT_EQ(after.plotRect.bottom, before.plotRect.bottom);
    EXPECT_EQ(after.style, shell::PlotStyle::kScreen);
    EXPECT_EQ(after.marginLeft, before.marginLeft);
    EXPECT_EQ(after.xScale, before.xScale);
    EXPECT_EQ(after.xTickSpacing, before.xTickSpacing);
    EXPECT_EQ(after.tableTotal, before.tableTotal);
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
