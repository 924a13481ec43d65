// Push buttons and vertical scroll bars, drawn with QStyle into the window's port and
// hit-tested and tracked here (the shell defines press, track and release precisely).
#include <QApplication>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>

#include <algorithm>

#include "toolbox/controls.h"
#include "toolbox/events.h"
#include "toolbox/internal.h"
#include "toolbox/windows.h"

namespace toolbox {
namespace {

constexpr uint32_t kFirstRepeatTicks = 18;  // 0.3 s before an arrow held down repeats
constexpr uint32_t kRepeatTicks = 3;        // then 20 steps a second

// A reference counts as valid when its window is one of ours and that window's list holds it;
// callers then do nothing or return a neutral value if it is not.
bool Valid(ControlRef c) {
    if (!c || !IsOurWindow(c->window)) return false;
    auto& cs = c->window->controls;
    return std::find(cs.begin(), cs.end(), c) != cs.end();
}

// Taken off the width in Draw only: PartAt uses the full bounds, so the strip at the right edge
// still answers clicks.
constexpr int kThumbOverhang = 2;  // pixels

// Rect's right and bottom lie just outside the control, while QRect's two-point constructor takes
// the last pixel inside. Left 10 and right 26 give pixels 10 to 25, a width of 16.
QRect Bounds(const Control* c) {
    return QRect(QPoint(c->bounds.left, c->bounds.top),
                 QPoint(c->bounds.right - 1, c->bounds.bottom - 1));
}

// The style lays a scroll bar out from (0, 0): its parts are relative to the bounds.
QStyleOptionSlider ScrollOption(const Control* c, int16_t pressed) {
    QStyleOptionSlider o;
    o.rect = QRect(QPoint(0, 0), Bounds(c).size());
    o.palette = QApplication::palette();
    o.orientation = Qt::Vertical;
    o.minimum = c->minimum;
    o.maximum = c->maximum;
    o.sliderPosition = c->value;
    o.sliderValue = c->value;
    o.singleStep = 1;
    // An empty or reversed range counts as 1. Without a viewSize a page is a tenth of the range,
    // but at least 1: 0..255 gives 25, and 0..5 gives 1 instead of 0.
    int range = std::max(1, c->maximum - c->minimum);
    o.pageStep = c->viewSize > 0 ? c->viewSize : std::max(1, range / 10);
    o.state = QStyle::State_None;
    if (c->hilite != 255) o.state |= QStyle::State_Enabled;
    o.subControls = QStyle::SC_All;
    // Tells the style which part to show as held down; 0 or an unlisted code marks none.
    switch (pressed) {
    case kControlUpButtonPart: o.activeSubControls = QStyle::SC_ScrollBarSubLine; break;
    case kControlDownButtonPart: o.activeSubControls = QStyle::SC_ScrollBarAddLine; break;
    case kControlPageUpPart: o.activeSubControls = QStyle::SC_ScrollBarSubPage; break;
    case kControlPageDownPart: o.activeSubControls = QStyle::SC_ScrollBarAddPage; break;
    case kControlIndicatorPart: o.activeSubControls = QStyle::SC_ScrollBarSlider; break;
    default: o.activeSubControls = QStyle::SC_None; break;
    }
    if (pressed) o.state |= QStyle::State_Sunken;
    return o;
}

// Paints the whole control in one go. pressed is the part to show held down during tracking, 0 for
// the resting look; it is not stored in the control.
void Draw(Control* c, int16_t pressed) {
    if (!c->visible) return;
    QStyle* style = QApplication::style();
    PortPainter p(c->window, false);
    QPainter* painter = p.get();
    if (!painter) return;
    // The style draws a scroll bar's thumb border past the bar's edge: the bar is drawn
    // that much narrower and clipped to its bounds, so a moved thumb leaves nothing behind.
    painter->setClipRect(Bounds(c));
    // Wipes the previous look first, including the strip on the right that the narrowed scroll bar
    // does not cover.
    painter->fillRect(Bounds(c), Qt::white);
    if (c->kind == Control::kPushButton) {
        QStyleOptionButton o;
        o.rect = Bounds(c);
        o.palette = QApplication::palette();
        o.text = c->title;
        o.fontMetrics = QFontMetrics(QApplication::font());
        o.state = QStyle::State_None;
        if (c->hilite != 255) o.state |= QStyle::State_Enabled;
        // A button looks pressed either because HiliteControl stored that state or because
        // TrackControl is holding it.
        if (c->hilite == kControlButtonPart || pressed)
            o.state |= QStyle::State_Sunken | QStyle::State_On;
        else
            o.state |= QStyle::State_Raised;
        painter->setFont(QApplication::font());
        style->drawControl(QStyle::CE_PushButton, &o, painter, nullptr);
    } else {
        QStyleOptionSlider o = ScrollOption(c, pressed);
        o.rect.setWidth(std::max(1, o.rect.width() - kThumbOverhang));
        // ScrollOption's rectangle starts at (0, 0), so the painter moves to the control instead.
        // The clip was set before this and stays where it is in the window.
        painter->translate(Bounds(c).topLeft());
        style->drawComplexControl(QStyle::CC_ScrollBar, &o, painter, nullptr);
    }
    FlushWindow(c->window);
}

// Hidden and inactive (255) controls yield no part, so they can be neither found nor tracked.
// local is in window coordinates; the style expects them relative to the bar, hence the
// subtraction.
int16_t PartAt(const Control* c, QPoint local) {
    if (!c->visible || c->hilite == 255 || !Bounds(c).contains(local)) return kControlNoPart;
    if (c->kind == Control::kPushButton) return kControlButtonPart;
    QStyleOptionSlider o = ScrollOption(c, 0);
    switch (QApplication::style()->hitTestComplexControl(QStyle::CC_ScrollBar, &o,
                                                         local - Bounds(c).topLeft(), nullptr)) {
    case QStyle::SC_ScrollBarSubLine: return kControlUpButtonPart;
    case QStyle::SC_ScrollBarAddLine: return kControlDownButtonPart;
    case QStyle::SC_ScrollBarSubPage: return kControlPageUpPart;
    case QStyle::SC_ScrollBarAddPage: return kControlPageDownPart;
    case QStyle::SC_ScrollBarSlider: return kControlIndicatorPart;
    default: return kControlNoPart;
    }
}

// Taking the larger of minimum and maximum as the upper limit keeps std::clamp's bounds in order.
// With minimum 0 and maximum -1 every value becomes 0.
int16_t Pin(const Control* c, int v) {
    return int16_t(std::clamp<int>(v, c->minimum, std::max(c->minimum, c->maximum)));
}

// The window's list owns the control until DisposeControlsOf deletes it. Its place in the list is
// also its drawing order. Nothing is drawn here.
Control* Make(Window* w, Control::Kind kind, const Rect& bounds) {
    auto* c = new Control;
    c->kind = kind;
    c->window = w;
    c->bounds = bounds;
    w->controls.push_back(c);
    return c;
}

}  // namespace

void DrawOneControl(Control* c) { Draw(c, 0); }

// ControlRefs into this window that callers still hold dangle after this.
void DisposeControlsOf(Window* w) {
    for (Control* c : w->controls) delete c;
    w->controls.clear();
}

ControlRef CreatePushButtonControl(WindowRef w, const Rect& bounds, const unsigned char* title) {
    if (!IsOurWindow(w)) return nullptr;
    Control* c = Make(w, Control::kPushButton, bounds);
    c->title = FromCounted(title);
    c->maximum = 1;
    return c;
}

ControlRef CreateScrollBarControl(WindowRef w, const Rect& bounds, int16_t value, int16_t minimum,
                                  int16_t maximum, int16_t viewSize, bool liveTracking,
                                  ControlActionProc action) {
    if (!IsOurWindow(w)) return nullptr;
    Control* c = Make(w, Control::kScrollBar, bounds);
    c->minimum = minimum;
    c->maximum = maximum;
    c->viewSize = viewSize;
    c->liveTracking = liveTracking;
    c->action = action;
    // Pin reads minimum and maximum, so both must be set before the value.
    c->value = Pin(c, value);
    return c;
}

ControlRef GetNewControl(int16_t id, WindowRef w) {
    const std::optional<ResourceValue> t = FindResource("CNTL", id);
    if (!t || !IsOurWindow(w)) return nullptr;
    const ResourceValue b = t->value("bounds");
    Rect r;
    // Without exactly four numbers the control keeps a default Rect.
    if (b.size() == 4)
        r = Rect{int16_t(b[0].toInt()), int16_t(b[1].toInt()), int16_t(b[2].toInt()),
                 int16_t(b[3].toInt())};
    // Any kind other than "scrollBar" makes a push button.
    bool scroll = t->value("kind").toString() == "scrollBar";
    Control* c = Make(w, scroll ? Control::kScrollBar : Control::kPushButton, r);
    c->title = t->value("title").toString();
    c->minimum = int16_t(t->value("min").toInt(0));
    // A missing maximum leaves a scroll bar with nothing to scroll (0), but gives a button the
    // same 1 as CreatePushButtonControl.
    c->maximum = int16_t(t->value("max").toInt(scroll ? 0 : 1));
    c->value = Pin(c, t->value("value").toInt(0));
    // ShowControl draws at once, so it comes after title, range and value are in place.
    if (t->value("visible").toBool(false)) ShowControl(c);
    return c;
}

void ShowControl(ControlRef c) {
    if (!Valid(c)) return;
    c->visible = true;
    Draw(c, 0);
}

void HideControl(ControlRef c) {
    // An already hidden control is left alone, so whatever has been drawn in its place since is
    // not wiped out.
    if (!Valid(c) || !c->visible) return;
    c->visible = false;
    PortPainter p(c->window, false);
    if (p.get()) p->fillRect(Bounds(c), Qt::white);
    FlushWindow(c->window);
}

// The part is stored, so it outlasts later redraws; 255 also makes PartAt ignore the control.
void HiliteControl(ControlRef c, int16_t part) {
    if (!Valid(c)) return;
    c->hilite = part;
    Draw(c, 0);
}

void SetControlTitle(ControlRef c, const unsigned char* title) {
    if (!Valid(c)) return;
    c->title = FromCounted(title);
    Draw(c, 0);
}

void GetControlTitle(ControlRef c, unsigned char* title) {
    ToCounted(Valid(c) ? c->title : QString(), title);
}

void SetControlValue(ControlRef c, int16_t value) {
    if (!Valid(c)) return;
    // The comparison uses the pinned value: with a maximum of 100 already reached, setting 120
    // changes nothing and skips the redraw.
    int16_t v = Pin(c, value);
    if (v == c->value) return;
    c->value = v;
    Draw(c, 0);
}

int16_t GetControlValue(ControlRef c) { return Valid(c) ? c->value : 0; }

int16_t GetControlMinimum(ControlRef c) { return Valid(c) ? c->minimum : 0; }

void SetControlMaximum(ControlRef c, int16_t maximum) {
    if (!Valid(c)) return;
    c->maximum = maximum;
    // Lowering the maximum can pull the value down: 70 becomes 40 when the maximum drops to 40.
    // The redraw is needed even if the value stays, because the thumb's size and place depend on
    // the range.
    c->value = Pin(c, c->value);
    Draw(c, 0);
}

int16_t GetControlMaximum(ControlRef c) { return Valid(c) ? c->maximum : 0; }

Rect GetControlBounds(ControlRef c) { return Valid(c) ? c->bounds : Rect{}; }

int16_t FindControl(Point local, WindowRef w, ControlRef* control) {
    if (control) *control = nullptr;
    if (!IsOurWindow(w)) return kControlNoPart;
    QPoint p(local.h, local.v);
    // Searches backwards because later controls are drawn over earlier ones, so the topmost one
    // wins where they overlap.
    for (auto it = w->controls.rbegin(); it != w->controls.rend(); ++it) {
        int16_t part = PartAt(*it, p);
        if (part != kControlNoPart) {
            if (control) *control = *it;
            return part;
        }
    }
    return kControlNoPart;
}

// Blocks until the mouse button is released. The control's window is the current port meanwhile,
// also for the action, and the caller's port is put back before returning.
int16_t TrackControl(ControlRef c, Point local, ControlActionProc action) {
    if (!Valid(c)) return kControlNoPart;
    const int16_t part = PartAt(c, QPoint(local.h, local.v));
    if (part == kControlNoPart) return kControlNoPart;
    PortRef saved;
    GetPort(&saved);
    SetPort(c->window);
    Point where = local;
    bool inside = true;

    if (part == kControlIndicatorPart) {
        // The thumb follows the mouse; its value is set on release (and while dragging
        // when the control tracks live).
        QStyle* style = QApplication::style();
        QStyleOptionSlider o = ScrollOption(c, part);
        QRect groove =
            style->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarGroove, nullptr);
        QRect thumb =
            style->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, nullptr);
        groove.translate(Bounds(c).topLeft());
        thumb.translate(Bounds(c).topLeft());
        // Distance from the thumb's top to the press, kept during the drag so the thumb does not
        // jump. With the thumb at 40, a press at 46 and the groove at 20, moving to 76 gives 76 -
        // 6 - 20 = 50.
        int grab = local.v - thumb.top();
        // The pixels the thumb's top can travel, at least 1. A groove of 200 and a thumb of 40
        // leave 160, so position 80 is value 50 on a 0..100 bar.
        int span = std::max(1, groove.height() - thumb.height());
        int16_t value = c->value;
        Draw(c, part);
        while (Button()) {
            GetMouse(&where);
            // Only the vertical position counts, so drifting sideways off the bar does not end the
            // drag.
            int pos = std::clamp(where.v - grab - groove.top(), 0, span);
            value = int16_t(QStyle::sliderValueFromPosition(c->minimum, c->maximum, pos, span));
            if (c->liveTracking && value != c->value) {
                c->value = Pin(c, value);
                Draw(c, part);
            }
            IdleBriefly();
        }
        c->value = Pin(c, value);
        Draw(c, 0);
        SetPort(saved);
        // A thumb drag reports its part wherever the mouse is released, and it does not call
        // action.
        return part;
    }

    // Tick at which the action is next due; read only after the first call has set it.
    uint32_t next = 0;
    bool first = true;
    Draw(c, part);
    for (;;) {
        // The first pass runs without asking for the button and uses the press point itself, so a
        // click released very quickly still triggers the action once.
        bool down = first || Button();
        if (!down) break;
        if (!first) GetMouse(&where);
        // The page parts move with the thumb, so the part is looked up again each time.
        bool nowInside = PartAt(c, QPoint(where.h, where.v)) == part;
        if (nowInside != inside) {
            inside = nowInside;
            Draw(c, inside ? part : 0);
        }
        if (inside && action && c->kind == Control::kScrollBar) {
            uint32_t now = TickCount();
            // The signed difference stays right when the tick counter wraps around. A press at
            // tick 100 acts at 100, then from 118, then from 121 on.
            if (first || int32_t(now - next) >= 0) {
                action(c, part);
                next = now + (first ? kFirstRepeatTicks : kRepeatTicks);
                // The action may have changed the value, and SetControlValue redraws with nothing
                // held down; this brings the pressed look back.
                if (Valid(c)) Draw(c, part);
            }
        }
        first = false;
        IdleBriefly();
    }
    if (Valid(c)) Draw(c, 0);
    SetPort(saved);
    // Paging can bring the thumb under the mouse; the part there is then a different one, and the
    // result is kControlNoPart.
    return inside ? part : int16_t(kControlNoPart);
}

void DrawControls(WindowRef w) {
    if (!IsOurWindow(w)) return;
    // Draws in list order, so later controls end up on top, as FindControl expects.
    for (Control* c : w->controls) Draw(c, 0);
}

}  // namespace toolbox
