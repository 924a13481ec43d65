// Every tick number and label of the nine plots lies inside its window, at the sizes the
// model's arrangement gives on the smallest and a common screen, at one and two device
// pixels per pixel. Each frame is drawn into a picture larger than the window; nothing
// may be painted outside the window's rectangle.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "model/piriform.h"
#include "shell/app/startup.h"
#include "shell/base/screen.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/run.h"
#include "tests/support/toolbox_env.h"
#include "toolbox/draw.h"
#include "toolbox/windows.h"

namespace shell {
namespace {

constexpr int kAround = 40;  // pixels of picture around the window on every side

bool Ink(uint32_t c) {
    return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) < 720;  // antialiased edges too
}

struct Count {
    int outside = 0, inside = 0;
};

// Draws plot p's frame at scale s with the window kAround pixels in from each side.
Count FrameInk(int p, int s) {
    const PlotRecord& pd = AppPlotRecords().pData[p];
    const int W = pd.plotRect.right, H = pd.plotRect.bottom;
    toolbox::ContextRef ctx =
        toolbox::CreateImageContext((W + 2 * kAround) * s, (H + 2 * kAround) * s, 1);
    toolbox::CGContextScaleCTM(ctx, s, s);
    toolbox::CGContextTranslateCTM(ctx, kAround, kAround);
    StartPlot(p, ctx);
    Count n;
    for (int y = 0; y < (H + 2 * kAround) * s; ++y)
        for (int x = 0; x < (W + 2 * kAround) * s; ++x) {
            if (!Ink(toolbox::ImageContextPixel(ctx, x, y))) continue;
            const bool in = x >= kAround * s && x < (kAround + W) * s && y >= kAround * s &&
                            y < (kAround + H) * s;
            (in ? n.inside : n.outside)++;
        }
    if (n.outside > 0) {
        const std::string png = std::string(PIRIFORM_BINARY_DIR) + "/frame_fit_plot" +
                                std::to_string(p) + "_x" + std::to_string(s) + ".png";
        std::string bytes;
        if (toolbox::ImageContextPNG(ctx, &bytes)) std::ofstream(png, std::ios::binary) << bytes;
    }
    toolbox::ReleaseContext(ctx);
    return n;
}

TEST(FrameFit, EveryNumberAndLabelLiesInsideItsWindow) {
    Desk& desk = AppDesk();
    testsupport::EnsureToolbox();
    static model::Network* network = new model::Network();  // its declarations only
    model::RegisterPiriformModel(*network);
    Initialize();
    // A window manager's frame as openbox draws it: 20-pixel title bar, thin borders.
    const toolbox::FrameExtents openbox{1, 20, 1, 5};
    toolbox::SimulateWindowFrames(&openbox);
    const toolbox::Rect saved = desk.dragRect;
    struct Screen {
        int width, height, scale;  // scale 2: a 2560 x 1600 screen at QT_SCALE_FACTOR=2
    } screens[] = {{1280, 800, 1}, {1600, 1000, 1}, {1280, 800, 2}};
    for (const Screen& screen : screens) {
        // The usable area start-up derives from a screen without panels.
        desk.dragRect = {10, 4, int16_t(screen.height - 4), int16_t(screen.width - 6)};
        Model().ArrangeWindows(AppSession());
        for (int p = 0; p < AppPlotRecords().numberOfPlots; ++p) {
            SCOPED_TRACE(::testing::Message() << screen.width << "x" << screen.height << " at "
                                              << screen.scale << "x, plot " << p);
            const Count n = FrameInk(p, screen.scale);
            EXPECT_EQ(n.outside, 0);
            EXPECT_GT(n.inside, 100) << "the frame is drawn";
        }
    }
    toolbox::SimulateWindowFrames(nullptr);
    desk.dragRect = saved;
}

}  // namespace
}  // namespace shell
