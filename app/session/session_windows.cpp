// The desktop program's part of a session: the windows' places, which plots are shown,
// the layout option.
#include "app/session/session_windows.h"

#include <algorithm>

#include "shell/base/resource_numbers.h"
#include "shell/base/screen.h"
#include "shell/controls/controls.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/windows/plot_adjust.h"
#include "shell/windows/window_commands.h"
#include "shell/windows/windows.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace sessions {
namespace {

// The place is the content area's origin, not that of the window's border or title bar. A null
// window gives no frame, so the session then holds no place for it.
std::optional<session::WindowFrame> FrameOf(toolbox::WindowRef w) {
    if (!w) return std::nullopt;
    const toolbox::Point origin = toolbox::GetWindowContentOrigin(w);
    toolbox::Rect bounds;
    toolbox::GetWindowPortBounds(w, &bounds);
    session::WindowFrame f;
    f.x = origin.h;
    f.y = origin.v;
    // A window smaller than the session's minimum is recorded at the minimum, so a gathered frame
    // never falls below it.
    f.width = std::max<int>(bounds.right - bounds.left, session::kMinWindowWidth);
    f.height = std::max<int>(bounds.bottom - bounds.top, session::kMinWindowHeight);
    f.minimised = toolbox::IsWindowCollapsed(w);
    return f;
}

// Places a window's content as saved, kept on this screen: a session made on a larger
// screen must not leave a window out of reach.
void PlaceFrame(toolbox::WindowRef w, const session::WindowFrame& f, bool resize) {
    const toolbox::Rect& screen = shell::AppDesk().dragRect;
    // The saved size is cut to the screen's, but the limit itself never drops below 75 by 50,
    // however small the screen rectangle is.
    const int width = std::min(f.width, std::max(screen.right - screen.left, 75));
    const int height = std::min(f.height, std::max(screen.bottom - screen.top, 50));
    // At least 75 units of the width, or all of a narrower window, stay inside the right edge: on
    // a screen from 0 to 1440, a window 600 wide saved at x 2000 goes to 1365. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp does not allow.
    const int x = std::clamp(f.x, static_cast<int>(screen.left),
                             std::max<int>(screen.left, screen.right - std::min(width, 75)));
    const int y = std::clamp(f.y, static_cast<int>(screen.top),
                             std::max<int>(screen.top, screen.bottom - std::min(height, 50)));
    if (resize)
        toolbox::SizeWindow(w, static_cast<int16_t>(width), static_cast<int16_t>(height), true);
    toolbox::MoveWindow(w, static_cast<int16_t>(x), static_cast<int16_t>(y), false);
    if (f.minimised) toolbox::CollapseWindow(w);
}

}  // namespace

session::Session GatherSession(unsigned parts, const model::Network& network) {
    shell::Desk& desk = shell::AppDesk();
    session::Session s = GatherSessionState(parts, network);
    if (parts & kLayout) {
        // The session's plots and the program's are matched by index, so the loop stops at the
        // shorter of the two.
        for (int p = 0;
             p < shell::AppPlotRecords().numberOfPlots && p < static_cast<int>(s.plots.size()); ++p)
            s.plots[p].window = FrameOf(desk.myWindow[p]);
        s.controlsWindow = FrameOf(desk.controlWindow);
        s.tightLayout = desk.tightFlag;
    }
    return s;
}

void ApplySessionLayout(const session::Session& s, bool windows) {
    shell::PlotRecords& plotRecords = shell::AppPlotRecords();
    shell::Desk& desk = shell::AppDesk();
    // The plots' definitions go in first, because the retitling and redrawing below show them.
    ApplySessionLayoutState(s);
    if (!windows) return;
    const int plots = std::min<int>(static_cast<int>(s.plots.size()), plotRecords.numberOfPlots);
    for (int p = 0; p < plots; ++p) {
        const session::PlotSettings& ps = s.plots[p];
        shell::PlotRecord& pd = plotRecords.pData[p];
        if (!desk.myWindow[p]) continue;
        shell::RetitlePlot(p);
        // Only a difference between the saved and the present visibility shows or hides a plot.
        if (ps.visible && !pd.visible) shell::ShowPlot(p);
        if (!ps.visible && pd.visible) shell::HidePlot(p);
        // The window takes its new size before its data is set and it is redrawn, so both steps
        // see the final size.
        if (ps.window) PlaceFrame(desk.myWindow[p], *ps.window, true);
        shell::SetWindowData(p);
        if (pd.visible) shell::ReDrawWindow(p);
    }
    // The controls window is moved but keeps its own size.
    if (s.controlsWindow && desk.controlWindow)
        PlaceFrame(desk.controlWindow, *s.controlsWindow, false);
    // An option the session does not hold leaves the present one alone. The menu's check mark is
    // set with the flag so that the two agree.
    if (s.tightLayout && *s.tightLayout != desk.tightFlag) {
        desk.tightFlag = *s.tightLayout;
        if (desk.myMenus[shell::kWindowMenuIndex])
            toolbox::CheckMenuItem(desk.myMenus[shell::kWindowMenuIndex], shell::kWindowTight,
                                   desk.tightFlag);
    }
}

}  // namespace sessions
