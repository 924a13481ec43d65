// Clicks in the Controls window and the run-time polls.
//
// Between runs the event loop hands each mouse-down in the window to DoControlWindow.
// During a run the event loop is suspended: the driver asks StopButton, then DidControls,
// once per step. Both answer at once when the mouse button is up, which is the cost of
// every ordinary step. While DidControls tracks a slider or waits for a button's
// release the run is paused, but the toolbox keeps processing window events.
#include "shell/controls/controls.h"
#include "shell/run/run.h"
#include "toolbox/windows.h"

namespace shell {

namespace {

constexpr uint32_t kPollTicks = 1;  // a short sleep while the mouse is held

enum class Hit { kNone, kRun, kOther };

// Makes the Controls window's port current and finds the control under a global point:
// the control (null for none), its part, and the point in the window's local coordinates.
struct ControlHit {
    toolbox::ControlRef control = nullptr;
    int16_t part = toolbox::kControlNoPart;
    toolbox::Point local;
};

ControlHit HitInControlWindow(toolbox::Point global) {
    Desk& desk = AppDesk();
    toolbox::SetPortWindowPort(desk.controlWindow);
    ControlHit hit;
    hit.local = global;
    toolbox::GlobalToLocal(&hit.local);
    hit.part = toolbox::FindControl(hit.local, desk.controlWindow, &hit.control);
    return hit;
}

// What control of the Controls window lies under a global point.
Hit ControlUnder(toolbox::Point global) {
    Desk& desk = AppDesk();
    toolbox::PortRef saved = nullptr;
    toolbox::GetPort(&saved);
    const toolbox::ControlRef control = HitInControlWindow(global).control;
    toolbox::SetPort(saved);
    if (!control) return Hit::kNone;
    if (control == desk.buttonControl[0]) return Hit::kRun;
    for (int k = 1; k <= kModelButtons; ++k)
        if (control == desk.buttonControl[k]) return Hit::kOther;
    for (int i = 0; i < kSliderCount; ++i)
        if (control == desk.scrollControl[i]) return Hit::kOther;
    return Hit::kNone;  // a control the shell does not know (from a template)
}

bool IsSlider(toolbox::ControlRef control) {
    for (int i = 0; i < kSliderCount; ++i)
        if (control && control == AppDesk().scrollControl[i]) return true;
    return false;
}

// Waits, processing window events, until the mouse button is up.
void WaitForRelease() {
    while (toolbox::Button()) toolbox::Delay(kPollTicks);
}

}  // namespace

void DoControlWindow(toolbox::EventRecord* event) {
    Desk& desk = AppDesk();
    toolbox::PortRef saved = nullptr;
    toolbox::GetPort(&saved);
    const auto [control, part, local] = HitInControlWindow(event->where);
    desk.optionKeyOnSlide = (event->modifiers & toolbox::optionKey) != 0;

    if (control && part != toolbox::kControlNoPart) {
        if (control == desk.buttonControl[0]) {
            // The Run button is neither tracked nor highlighted: it acts at release,
            // wherever released, and starts nothing while a run is going.
            WaitForRelease();
            if (Session& app = AppSession(); !app.runGoing) RunSimulation(app);
        }
        for (int k = 1; k <= kModelButtons; ++k)
            if (control == desk.buttonControl[k]) ToggleModelButton(k);
        for (int i = 0; i < kSliderCount; ++i)
            if (control == desk.scrollControl[i]) DoSlide(control, part, local);
    }
    toolbox::QDFlushPortBuffer(toolbox::GetWindowPort(desk.controlWindow));
    toolbox::SetPort(saved);
}

bool StopButton() {
    Desk& desk = AppDesk();
    if (!toolbox::Button()) return false;
    toolbox::WindowRef w = nullptr;
    const toolbox::Point where = toolbox::GetGlobalMouse();
    toolbox::FindWindow(where, &w);
    toolbox::FlushEvents(toolbox::kEventMaskAll16, 0);
    if (!w || w != desk.controlWindow) return desk.clickStopFlag;
    switch (ControlUnder(where)) {
    case Hit::kRun: return true;
    case Hit::kOther: return false;
    case Hit::kNone: break;
    }
    return desk.clickStopFlag;
}

bool DidControls() {
    Desk& desk = AppDesk();
    if (!toolbox::Button()) return false;
    toolbox::WindowRef w = nullptr;
    const toolbox::Point where = toolbox::GetGlobalMouse();
    toolbox::FindWindow(where, &w);
    if (!w || w != desk.controlWindow) {
        toolbox::FlushEvents(toolbox::kEventMaskAll16, 0);
        return false;
    }

    toolbox::QDDisplayWaitCursor(false);
    toolbox::SelectWindow(desk.controlWindow);
    toolbox::PortRef saved = nullptr;
    toolbox::GetPort(&saved);
    const toolbox::ControlRef control = HitInControlWindow(where).control;

    toolbox::EventRecord event;
    if (IsSlider(control)) {
        // DoControlWindow tracks the slider until release, so this normally runs once.
        while (toolbox::Button()) {
            toolbox::GetNextEvent(toolbox::everyEvent, &event);
            DoControlWindow(&event);
            if (toolbox::Button()) toolbox::Delay(kPollTicks);
        }
    } else {
        // The press was discarded by StopButton: a button acts at release, at the release
        // position. Waiting in short sleeps (not one endless one) ends the wait too when
        // the release was lost, instead of hanging the run.
        for (;;) {
            if (toolbox::WaitNextEvent(toolbox::everyEvent, &event, kPollTicks)) {
                if (event.what == toolbox::mouseUp) DoControlWindow(&event);
                break;
            }
            if (!toolbox::Button()) {
                if (toolbox::GetNextEvent(toolbox::everyEvent, &event) &&
                    event.what == toolbox::mouseUp)
                    DoControlWindow(&event);
                break;
            }
        }
    }

    toolbox::SetPort(saved);
    toolbox::FlushEvents(toolbox::kEventMaskAll16, 0);
    toolbox::QDDisplayWaitCursor(true);
    return true;
}

}  // namespace shell
