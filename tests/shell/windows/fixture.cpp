/*
 * Builds the plot window that the interaction tests share and supplies their input and pixel
 * helpers. SetUp registers the window with the desk, fills one table with a sine curve, sets the
 * axes and installs a hook that plays the scripted steps, one per loop pass. TearDown undoes this,
 * because the desk, the hook and the input queue are global and outlast a test.
 */
#include "fixture.h"
#include "tests/support/toolbox_env.h"

#include <cmath>

#include "shell/plot/drawing.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/windows/readout.h"
#include "shell/windows/windows.h"
#include "tests/shell/plot/table_fixture.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace shell::testing {

void PlotWindowTest::SetUp() {
    Desk& desk = AppDesk();
    testsupport::EnsureToolbox();
    const toolbox::Rect bounds{100, 100, 100 + kHeight, 100 + kWidth};
    // The leading \4 is the length byte of a Pascal string. The last argument ties the window to
    // its plot number.
    window = toolbox::NewWindow(bounds, reinterpret_cast<const unsigned char*>("\4Plot"), true,
                                true, kPlot);
    ASSERT_NE(window, nullptr);
    desk.myWindow[kPlot] = window;
    desk.myPort[kPlot] = toolbox::GetWindowPort(window);
    desk.windowCtx[kPlot] = nullptr;

    MakeTables(kPlot, 1, 128);
    for (int i = 0; i <= 100; ++i) {
        const double x = i * 0.1;
        // The curve stays between 1 and 9, inside the limits 0 to 10.
        MakeLine(kPlot, 0, x, 5 + 4 * std::sin(x), 2, ColorRecord{0, 0, 1, 1});
    }
    SetAxes(0, 10, 0, 0, 2);
    toolbox::ClearInjectedInput();
    // Creating and drawing the window may have queued events of its own; tests must start from an
    // empty queue.
    toolbox::FlushEvents(toolbox::everyEvent, 0);
    steps_.clear();
    pass_ = 0;
    SetInteractionPassHook([this] {
        const int i = pass_++;
        if (i < static_cast<int>(steps_.size())) {
            // An empty function in the script is an idle pass.
            if (steps_[i]) steps_[i]();
        } else if (i == static_cast<int>(steps_.size()) + 20) {
            ADD_FAILURE() << "the loop did not end with its script";
            toolbox::InjectMouse(Global(-500, -500), false);
            toolbox::InjectMiddleButton(false);
            toolbox::InjectKey(27);
        }
    });
}

void PlotWindowTest::TearDown() {
    Desk& desk = AppDesk();
    // The hook holds a pointer to this fixture, so it must go before the fixture does.
    SetInteractionPassHook({});
    toolbox::ClearInjectedInput();
    toolbox::ClearInjectedMiddleButton();
    toolbox::FlushEvents(toolbox::everyEvent, 0);
    toolbox::DisposeWindow(window);
    desk.myWindow[kPlot] = nullptr;
    desk.myPort[kPlot] = nullptr;
}

void PlotWindowTest::SetAxes(double lo, double hi, double xOrigin, double yOrigin, double tick) {
    PlotRecord& pd = AppPlotRecords().pData[kPlot];
    pd.leftLimit = pd.bottomLimit = lo;
    pd.rightLimit = pd.topLimit = hi;
    pd.xOrigin = xOrigin;
    pd.yOrigin = yOrigin;
    pd.xTickSpacing = pd.yTickSpacing = tick;
    // Scales and origin pixels must be derived from the new limits before drawing uses them.
    SetWindowData(kPlot);
    ReDrawWindow(kPlot);
}

toolbox::Point PlotWindowTest::Global(int h, int v) const {
    // Asks for the real content origin instead of assuming the 100, 100 requested in SetUp. Note
    // that a Point takes v before h.
    const toolbox::Point o = toolbox::GetWindowContentOrigin(window);
    return toolbox::Point{static_cast<int16_t>(o.v + v), static_cast<int16_t>(o.h + h)};
}

int PlotWindowTest::DarkPixels(const toolbox::Rect& r) const {
    int n = 0;
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h) {
            const uint32_t p = toolbox::GetPortPixel(window, h, v);
            // The plain mean of the three channels. Pure blue gives 255 / 3 = 85 and therefore
            // counts as dark.
            const int grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            if (grey < 128) ++n;
        }
    return n;
}

std::vector<uint32_t> PlotWindowTest::Pixels(const toolbox::Rect& r) const {
    std::vector<uint32_t> out;
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h)
            out.push_back(toolbox::GetPortPixel(window, h, v) & 0xFFFFFF);
    return out;
}

std::vector<uint16_t> PlotWindowTest::DrainEventKinds() {
    std::vector<uint16_t> kinds;
    toolbox::EventRecord e;
    while (toolbox::GetNextEvent(toolbox::everyEvent, &e)) kinds.push_back(e.what);
    return kinds;
}

int PlotWindowTest::Clicks(const std::vector<uint16_t>& kinds) {
    int n = 0;
    for (uint16_t k : kinds)
        if (k == toolbox::mouseDown || k == toolbox::mouseUp || k == toolbox::keyDown ||
            k == toolbox::kMiddleButtonEvent)
            ++n;
    return n;
}

void PlotWindowTest::Script(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    // Starting again at pass 0 lets one test play several scripts in a row.
    pass_ = 0;
}

}  // namespace shell::testing
