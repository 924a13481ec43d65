// The Controls window: its set-up, the sliders and their values, the model buttons'
// looks, the repaint after an update, and the console's drawing.
//
// Index
//   [SECTION] layout and text drawing
//   [SECTION] slider value mapping
//   [SECTION] set-up
//   [SECTION] text
//   [SECTION] sliders
//   [SECTION] buttons and repaint
//   [SECTION] console drawing
#include "shell/controls/controls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "alerts/alerts.h"
#include "shell/base/console.h"
#include "shell/base/pstring.h"
#include "shell/base/resource_numbers.h"
#include "shell/base/screen.h"
#include "shell/plot/frame.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "toolbox/draw.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace shell {

namespace {

// [SECTION] layout and text drawing

constexpr int kContentWidth = 185;
constexpr int kLayoutScreenTop = 32;  // the dragRect.top the line positions were laid out for

constexpr toolbox::Rect kSliderRect[kSliderCount] = {
    {5, 24, 180, 41}, {5, 65, 180, 82}, {5, 104, 180, 121}, {5, 146, 180, 163}};
constexpr int kSliderCentre[kSliderCount] = {31, 72, 113, 154};
constexpr int kNameLine = 232;
// The seed's line at the bottom of the window, under the console: readable at any width,
// where a window manager shortens the title.
constexpr int kSeedLineHeight = 18;
constexpr double kSeedBaseline = 5;  // above the content's bottom
constexpr int kValueLine = 248;

toolbox::Rect ButtonRect(int k) {  // k = 0 is the Run button
    const int16_t dv = static_cast<int16_t>(30 * k);
    return {static_cast<int16_t>(232 + dv), 35, static_cast<int16_t>(254 + dv), 150};
}

// Opens a context on controlPort into controlCtx with the window's font, and closes it
// (after a flush) when it goes out of scope. Nothing is drawn without a Controls window;
// a context that is already open is used as it is and left open.
void ConsoleDrawText(int32_t position, const unsigned char* text);
void ConsoleDrawLine(int32_t position, const unsigned char* label, double value);
void ConsoleErase();

// The rectangles and the console's last line that follow the content's height, which the
// window manager's frame decides (it may change once the window is framed).
void FitControlLayout() {
    Desk& desk = AppDesk();
    toolbox::Rect bounds;
    toolbox::GetWindowPortBounds(desk.controlWindow, &bounds);
    const float width = bounds.right - bounds.left;
    const float height = bounds.bottom - bounds.top;
    if (height == desk.controlFittedHeight && desk.eraseText.width == width) return;
    desk.controlFittedHeight = static_cast<int>(height);
    desk.eraseText = {0, 0, width, std::max(0.0f, height - 415)};
    desk.eraseSlideNums = {0, height - 225, width, 20};
    // The last line's baseline 17 pixels above the content's bottom, as in the classic
    // layout, less the seed's line below the console.
    SetConsoleDrawer({ConsoleDrawText, ConsoleDrawLine, ConsoleErase,
                      static_cast<int32_t>(height) + kLayoutScreenTop - 18 - kSeedLineHeight});
}

class ControlDrawing {
  public:
    ControlDrawing() {
        Desk& desk = AppDesk();
        if (!desk.controlPort) return;
        FitControlLayout();
        if (!desk.controlCtx) {
            toolbox::QDBeginCGContext(desk.controlPort, &desk.controlCtx);
            opened_ = true;
        }
        if (desk.controlCtx) toolbox::CGContextSelectFont(desk.controlCtx, "Helvetica", 12);
    }
    ~ControlDrawing() {
        Desk& desk = AppDesk();
        if (!opened_) return;
        toolbox::CGContextFlush(desk.controlCtx);
        toolbox::QDEndCGContext(desk.controlPort, &desk.controlCtx);
        desk.controlCtx = nullptr;
    }
    ControlDrawing(const ControlDrawing&) = delete;
    ControlDrawing& operator=(const ControlDrawing&) = delete;
    explicit operator bool() const { return AppDesk().controlCtx != nullptr; }

  private:
    bool opened_ = false;
};

void DrawSlideNames() {
    for (int i = 0; i < kSliderCount; ++i)
        CGControlCenterChars(kSliderCentre[i], ControlTextV(kNameLine),
                             AppSession().parameterName[i]);
}

void DrawSlideNumbers() {
    for (int i = 0; i < kSliderCount; ++i)
        CGControlCenterNums(kSliderCentre[i], ControlTextV(kValueLine), AppSession().parameter[i]);
}

// The context's y of row v of the layout. The rows count from the top of the screen as the
// classic window stood (its content 14 pixels short of the usable height, the text flipped
// at dragRect.bottom - 15): a window manager's taller frame keeps the text on its buttons.
double ControlFlipY(int v) {
    Desk& desk = AppDesk();
    toolbox::Rect bounds;
    toolbox::GetWindowPortBounds(desk.controlWindow, &bounds);
    return static_cast<double>(bounds.bottom) - (Saturate16(v) + 1 - desk.dragRect.top);
}

// The Controls window's text: centred on h, v counted down from the top of the layout.
void ControlCenter(int h, int v, const char* text, int length) {
    Desk& desk = AppDesk();
    if (!desk.controlCtx)
        return;  // the Controls window draws its text only while its context is open
    const double x =
        Saturate16(h) -
        static_cast<int>(toolbox::CGContextTextWidth(desk.controlCtx, text, length)) / 2;
    toolbox::CGContextShowTextAtPoint(desk.controlCtx, x, ControlFlipY(v), text, length);
}

// [SECTION] slider value mapping
//
// Control value 0 is the thumb at the top (the slider's maximum), slideSteps at the
// bottom (its minimum).

int16_t ControlOfValue(int i, double v) {
    Session& app = AppSession();
    double c = (app.slideMax[i] - v) * app.slideSteps[i] / (app.slideMax[i] - app.slideMin[i]);
    // A huge value, or equal limits, must not overflow the 16-bit conversion: clamp first.
    // NaN (a NaN value, or a value equal to equal limits) puts the thumb at the top.
    if (std::isnan(c)) c = 0;
    c = std::clamp(c, -32768.0, 32767.0);
    return static_cast<int16_t>(c);  // truncates towards zero
}

double ValueOfControl(int i, int c) {
    Session& app = AppSession();
    return app.slideMax[i] - c * (app.slideMax[i] - app.slideMin[i]) / app.slideSteps[i];
}

int SliderOf(toolbox::ControlRef control) {
    for (int i = 1; i < kSliderCount; ++i)
        if (control == AppDesk().scrollControl[i]) return i;
    return 0;
}

// A control step: one hundredth of the control's range (integer division, as the arrows do).
int ControlStep(toolbox::ControlRef control) {
    return (toolbox::GetControlMaximum(control) - toolbox::GetControlMinimum(control)) / 100;
}

// [SECTION] console drawing

void ConsoleDrawText(int32_t position, const unsigned char* text) {
    ControlDrawing d;
    if (!d) return;
    CGControlCenterChars(95, ControlTextV(position), text);
}

void ConsoleDrawLine(int32_t position, const unsigned char* label, double value) {
    ControlDrawing d;
    if (!d) return;
    static const unsigned char kEquals[] = {1, '='};
    const int v = ControlTextV(position);
    CGControlCenterChars(45, v, label);
    CGControlCenterChars(95, v, kEquals);
    CGControlCenterNums(140, v, value);
}

// "seed S", centred on the console's column, in grey.
void DrawSeedLine() {
    Desk& desk = AppDesk();
    if (!desk.controlCtx) return;
    toolbox::CGContextSetGrayFillColor(desk.controlCtx, 1, 1);
    toolbox::CGContextFillRect(desk.controlCtx, {0, 0, kContentWidth, kSeedLineHeight});
    const std::string text = "seed " + std::to_string(Model().SeedUsed());
    const int n = static_cast<int>(text.size());
    const double x =
        95 - static_cast<int>(toolbox::CGContextTextWidth(desk.controlCtx, text.c_str(), n)) / 2;
    toolbox::CGContextSetGrayFillColor(desk.controlCtx, 0.35, 1);
    toolbox::CGContextShowTextAtPoint(desk.controlCtx, x, kSeedBaseline, text.c_str(), n);
    toolbox::CGContextSetGrayFillColor(desk.controlCtx, 0, 1);
}

void ConsoleErase() {
    Desk& desk = AppDesk();
    ControlDrawing d;
    if (!d) return;
    toolbox::CGContextSetGrayFillColor(desk.controlCtx, 1, 1);
    toolbox::CGContextFillRect(desk.controlCtx, desk.eraseText);
    DrawSeedLine();
}

}  // namespace

// The Run button shows the state of the run: pressed and "Stop" while it goes.
void ShowRunButton(bool running) {
    Desk& desk = AppDesk();
    if (!desk.buttonControl[0]) return;
    Str255 title;
    TextCopy(running ? "Stop" : "Run", title);
    toolbox::HiliteControl(desk.buttonControl[0], running ? toolbox::kControlButtonPart : 0);
    toolbox::SetControlTitle(desk.buttonControl[0], title);
    toolbox::QDFlushPortBuffer(toolbox::GetWindowPort(desk.controlWindow));
}

int ControlTextV(int linePosition) {
    return linePosition + AppDesk().dragRect.top - kLayoutScreenTop;
}

// [SECTION] set-up

// The sliders' tracking routine.
const toolbox::ControlActionProc scrollUPP = ScrollControl;

void SetUpControls() {
    Desk& desk = AppDesk();
    Session& app = AppSession();
    desk.controlWindow = toolbox::GetNewCWindow(kControlWindowTemplate);
    if (!desk.controlWindow) ErrorAlert("Can't Open Window");
    toolbox::SetWRefCon(desk.controlWindow, kControlWindowRefCon);
    Str255 title;
    TextCopy("Controls", title);
    toolbox::SetWTitle(desk.controlWindow, title);

    // The content's left edge stands at the Controls strip; the frame (window manager's
    // title bar and the menu bar, at least a classic 13-pixel title bar) fills the height.
    toolbox::FrameExtents e;
    toolbox::GetWindowFrameExtents(desk.controlWindow, &e);
    // A frame with borders fills the strip and the 6 pixels right of the usable area: the
    // content may be a few pixels narrower than its layout's 185 (nothing stands in its
    // last pixels). Without borders the content keeps its 185.
    const int16_t left = static_cast<int16_t>(desk.dragRect.right - kControlWindowOffset);
    const int frameWidth =
        e.left + e.right > 0 ? std::min(e.left + kContentWidth + e.right, kControlWindowOffset + 6)
                             : kContentWidth;
    toolbox::PlaceWindowFrame(
        desk.controlWindow,
        {desk.dragRect.top, left, static_cast<int16_t>(desk.dragRect.bottom - 1),
         static_cast<int16_t>(left + frameWidth)},
        13);
    toolbox::ShowWindow(desk.controlWindow);
    toolbox::SelectWindow(desk.controlWindow);

    Str255 provisional;
    TextCopy("button", provisional);
    for (int k = 0; k <= kModelButtons; ++k) {
        if (k < 2) toolbox::GetNewControl(kButtonTemplate, desk.controlWindow);  // not kept
        desk.buttonControl[k] =
            toolbox::CreatePushButtonControl(desk.controlWindow, ButtonRect(k), provisional);
        toolbox::ShowControl(desk.buttonControl[k]);
    }
    Str255 run;
    TextCopy("Run", run);
    toolbox::SetControlTitle(desk.buttonControl[0], run);

    for (int i = 0; i < kSliderCount; ++i) {
        toolbox::GetNewControl(kSliderTemplate, desk.controlWindow);  // not kept
        desk.scrollControl[i] = toolbox::CreateScrollBarControl(desk.controlWindow, kSliderRect[i],
                                                                50, 0, 100, 0, true, scrollUPP);
        toolbox::ShowControl(desk.scrollControl[i]);
    }
    for (int i = 0; i < kSliderCount; ++i) {
        app.slideSteps[i] = 100;
        toolbox::SetControlMaximum(desk.scrollControl[i], 100);
    }

    toolbox::SetPortWindowPort(desk.controlWindow);
    toolbox::TextSize(12);
    FitControlLayout();
    toolbox::GetPort(&desk.controlPort);
    // A run now polls this window at every step.
    AppSession().polls = {StopButton, DidControls};

    {
        ControlDrawing d;
        if (d) DrawSlideNames();
    }
    for (int i = 0; i < kSliderCount; ++i) SetSlideValue(i, app.parameter[i]);
    ShowModelButtons();
}

// [SECTION] text

void CGControlCenterChars(int h, int v, const unsigned char* text) {
    char buf[256];
    int n = text[0];
    std::memcpy(buf, text + 1, n);
    buf[n] = 0;
    ControlCenter(h, v, buf, n);
}

void CGControlCenterNums(int h, int v, double value) {
    char buf[256];
    ControlCenter(h, v, buf, FormatNumber(value, buf));
}

// [SECTION] sliders

void SetSlideValue(int slider, double value) {
    Desk& desk = AppDesk();
    if (desk.scrollControl[slider])
        toolbox::SetControlValue(desk.scrollControl[slider], ControlOfValue(slider, value));
    DrawSlideValue(slider, value);
}

double GetSlideValue(int slider) {
    return ValueOfControl(slider, toolbox::GetControlValue(AppDesk().scrollControl[slider]));
}

void DrawSlideValue(int slider, double value) {
    Desk& desk = AppDesk();
    AppSession().parameter[slider] = value;
    if (!desk.controlWindow) return;
    toolbox::PortRef saved = nullptr;
    toolbox::GetPort(&saved);
    toolbox::SetPortWindowPort(desk.controlWindow);
    {
        ControlDrawing d;
        if (d) {
            toolbox::CGContextSetGrayFillColor(desk.controlCtx, 1, 1);
            toolbox::CGContextFillRect(desk.controlCtx, desk.eraseSlideNums);
            toolbox::CGContextSetGrayFillColor(desk.controlCtx, 0, 1);
            DrawSlideNumbers();
        }
    }
    toolbox::SetPort(saved);
}

void ScrollControl(toolbox::ControlRef control, int16_t part) {
    int step;
    if (part == toolbox::kControlUpButtonPart)
        step = ControlStep(control);
    else if (part == toolbox::kControlDownButtonPart)
        step = -ControlStep(control);
    else
        return;
    toolbox::SetControlValue(control,
                             static_cast<int16_t>(toolbox::GetControlValue(control) - step));
    const int i = SliderOf(control);
    DrawSlideValue(i, ValueOfControl(i, toolbox::GetControlValue(control)));
}

double DoSlide(toolbox::ControlRef control, int16_t part, toolbox::Point where) {
    Desk& desk = AppDesk();
    const int max = toolbox::GetControlMaximum(control);
    const int min = toolbox::GetControlMinimum(control);
    const int value = toolbox::GetControlValue(control);
    const int middle = (max + min) / 2;
    const int step = ControlStep(control);
    switch (part) {
    case toolbox::kControlUpButtonPart:
    case toolbox::kControlDownButtonPart: toolbox::TrackControl(control, where, scrollUPP); break;
    case toolbox::kControlPageUpPart:  // acts once, at release, wherever released
        toolbox::TrackControl(control, where, nullptr);
        if (desk.optionKeyOnSlide)
            toolbox::SetControlValue(control, static_cast<int16_t>(value > middle ? middle : min));
        else if (value > min)
            toolbox::SetControlValue(control, static_cast<int16_t>(value - step));
        break;
    case toolbox::kControlPageDownPart:
        toolbox::TrackControl(control, where, nullptr);
        if (desk.optionKeyOnSlide)
            toolbox::SetControlValue(control, static_cast<int16_t>(value < middle ? middle : max));
        else if (value < max)
            toolbox::SetControlValue(control, static_cast<int16_t>(value + step));
        break;
    case toolbox::kControlIndicatorPart:  // the value is set when the thumb is released
        toolbox::TrackControl(control, where, nullptr);
        break;
    default: break;
    }
    const int i = SliderOf(control);
    const double v = ValueOfControl(i, toolbox::GetControlValue(control));
    DrawSlideValue(i, v);
    return v;
}

// [SECTION] buttons and repaint

void ShowButtonsAndMarks() {
    Desk& desk = AppDesk();
    ShowModelButtons();
    if (desk.myMenus[kActionMenuIndex])
        for (int b = 1; b <= kModelButtons; ++b)
            toolbox::CheckMenuItem(desk.myMenus[kActionMenuIndex], static_cast<int16_t>(b),
                                   AppSession().button[b]);
}

void ShowSessionInTitle(const std::string& name) {
    Desk& desk = AppDesk();
    // The seed has its own line in the window: a title that window managers cut short in
    // a narrow frame names only what the line does not.
    const std::string title = name.empty() ? std::string("Controls") : "Controls \u2014 " + name;
    toolbox::SetWindowTitleText(desk.controlWindow, title.c_str());
    toolbox::PortRef saved = nullptr;
    toolbox::GetPort(&saved);
    toolbox::SetPortWindowPort(desk.controlWindow);
    {
        ControlDrawing d;
        if (d) DrawSeedLine();
    }
    toolbox::SetPort(saved);
}

void ShowModelButtons() {
    Session& app = AppSession();
    for (int k = 1; k <= kModelButtons; ++k) {
        toolbox::ControlRef c = AppDesk().buttonControl[k];
        if (!c) continue;
        toolbox::SetControlTitle(c, app.button[k] ? app.buttonOnName[k] : app.buttonOffName[k]);
        toolbox::HiliteControl(c, app.button[k] ? toolbox::kControlButtonPart : 0);
    }
}

void UpdateControlWindow() {
    Desk& desk = AppDesk();
    if (!desk.controlWindow) return;
    toolbox::PortRef saved = nullptr;
    toolbox::GetPort(&saved);
    toolbox::SetPortWindowPort(desk.controlWindow);
    toolbox::DrawControls(desk.controlWindow);
    {
        ControlDrawing d;
        if (d) {
            // The names' and values' strip: 40 high, its bottom 16 below the value line.
            const float y = static_cast<float>(ControlFlipY(ControlTextV(kValueLine)) - 7);
            toolbox::CGContextSetGrayFillColor(desk.controlCtx, 1, 1);
            toolbox::CGContextFillRect(desk.controlCtx, {0, y, kContentWidth, 40});
            toolbox::CGContextSetGrayFillColor(desk.controlCtx, 0, 1);
            DrawSlideNumbers();
            DrawSlideNames();
            DrawSeedLine();
        }
    }
    toolbox::SetPort(saved);
}

}  // namespace shell
