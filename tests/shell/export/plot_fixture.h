// A shown plot window of 300 x 200 content pixels titled "Rates": limits 0 to 10 on both
// axes, origin (0, 0), ticks of 2, a pale yellow background (so the picture's extent is
// easy to find on a page), a table holding a green box of side 20 at (5, 5) and a table
// holding a blue horizontal line of width 3 at y = 8. Header-only: the print tests use it too.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/plot/drawing.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/windows/windows.h"
#include "tests/shell/plot/table_fixture.h"
#include "tests/support/toolbox_env.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace shell::testing {

inline constexpr uint32_t kPaleYellow = 0xFFFFFFCC;

class PlotPictureTest : public ::testing::Test {
  public:
    static constexpr int kPlot = 3;
    static constexpr int kWidth = 300, kHeight = 200;

    void SetUp() override {
        testsupport::EnsureToolbox();
        const toolbox::Rect bounds{120, 120, 120 + kHeight, 120 + kWidth};
        window = toolbox::NewWindow(bounds, reinterpret_cast<const unsigned char*>("\5Rates"), true,
                                    true, kPlot);
        ASSERT_NE(window, nullptr);
        toolbox::SelectWindow(window);
        AppDesk().myWindow[kPlot] = window;
        AppDesk().myPort[kPlot] = toolbox::GetWindowPort(window);
        AppDesk().windowCtx[kPlot] = nullptr;

        MakeTables(kPlot, 2, 16);
        PlotRecord& pd = AppPlotRecords().pData[kPlot];
        TextCopy("Rates", pd.title);  // the window's title, as the program keeps it
        pd.leftLimit = pd.bottomLimit = 0;
        pd.rightLimit = pd.topLimit = 10;
        pd.xTickSpacing = pd.yTickSpacing = 2;
        pd.backColor = ColorRecord{1, 1, 0.8, 1};
        SetWindowData(kPlot);
        MakeBox(kPlot, 0, 5, 5, 20, ColorRecord{0, 1, 0, 1});
        MakeLine(kPlot, 1, 1, 8, 3, ColorRecord{0, 0, 1, 1});
        MakeLine(kPlot, 1, 9, 8, 3, ColorRecord{0, 0, 1, 1});

        dir = std::filesystem::temp_directory_path() /
              ("piriform_pic_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    void TearDown() override {
        toolbox::ProcessPendingEvents();
        toolbox::DisposeWindow(window);
        AppDesk().myWindow[kPlot] = nullptr;
        std::filesystem::remove_all(dir);
    }

  public:
    // Window pixel of a data point.
    static int H(double x) {
        return int(AppPlotRecords().pData[kPlot].originH +
                   x * AppPlotRecords().pData[kPlot].xScale);
    }
    static int V(double y) {
        return int(AppPlotRecords().pData[kPlot].originV +
                   y * AppPlotRecords().pData[kPlot].yScale);
    }

  protected:
    // Where pictures are kept for looking at: the build folder.
    static std::string Keep(const std::string& name) {
        const std::filesystem::path d = std::filesystem::path(PIRIFORM_BINARY_DIR) / "pictures";
        std::filesystem::create_directories(d);
        return (d / name).string();
    }

    toolbox::WindowRef window = nullptr;
    std::filesystem::path dir;
};

// Channels of 0xAARRGGBB.
inline int Red(uint32_t c) { return (c >> 16) & 0xFF; }
inline int Green(uint32_t c) { return (c >> 8) & 0xFF; }
inline int Blue(uint32_t c) { return c & 0xFF; }
inline bool Near(uint32_t a, uint32_t b, int tol = 24) {
    return std::abs(Red(a) - Red(b)) <= tol && std::abs(Green(a) - Green(b)) <= tol &&
           std::abs(Blue(a) - Blue(b)) <= tol;
}
// Ink: clearly darker than the background (a 1-pixel line between pixel rows is drawn
// antialiased as two half-dark rows).
inline bool Dark(uint32_t c) { return Red(c) + Green(c) + Blue(c) < 3 * 160; }

}  // namespace shell::testing
