// Point readout, rubber-band zoom, quick adjust, wheel zoom and middle-button pan.
//
// Index:
//   [SECTION] Loop support: taking events in the mouse loops without losing the ones that matter
//   [SECTION] Record arithmetic: limits that the geometry can use, the origin kept in range
//   [SECTION] Point readout
//   [SECTION] Rubber-band zoom
//   [SECTION] Quick adjust and its eight steps
//   [SECTION] Wheel zoom and middle-button pan
#include "shell/windows/readout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "shell/base/pstring.h"
#include "shell/base/saturate.h"
#include "shell/plot/drawing.h"
#include "shell/plot/frame.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "shell/windows/windows.h"
#include "toolbox/windows.h"

namespace shell {

// [SECTION] text in the current port

namespace {

void QDText(int h, int v, const unsigned char* p) {
    toolbox::MoveTo(static_cast<int16_t>(Saturate16(h)), static_cast<int16_t>(Saturate16(v)));
    toolbox::DrawString(p);
}

}  // namespace

void DrawChars(int h, int v, const unsigned char* text) { QDText(h, v, text); }

void DrawNums(int h, int v, double value) {
    char buf[256];
    const int n = FormatNumber(value, buf);
    Str255 p;
    p[0] = static_cast<unsigned char>(n);
    std::memcpy(p + 1, buf, static_cast<size_t>(n));
    QDText(h, v, p);
}

using toolbox::EventRecord;
using toolbox::Point;
using toolbox::Rect;

namespace {

// [SECTION] Loop support

void Pass() {
    if (const std::function<void()>& pass = AppDesk().interactionPass) pass();
}

constexpr uint8_t kEscapeChar = 27;

// What one pass of a mouse loop found in the queue.
enum class Seen { nothing, press, release, escape, quit };

// The loops take every event so that the program stays responsive, but do not dispatch
// them. The quit request and the window manager's close, resize and zoom are kept and
// put back in the queue when the loop is over, so that none of them is lost.
class LoopEvents {
  public:
    // Takes one event; when idle, waits up to one tick for it instead of spinning.
    Seen Take(bool idle, EventRecord* event) {
        bool got = toolbox::GetNextEvent(toolbox::everyEvent, event);
        if (!got && idle) got = toolbox::WaitNextEvent(toolbox::everyEvent, event, 1);
        if (!got) return Seen::nothing;
        switch (event->what) {
        case toolbox::mouseDown:
        case toolbox::kContextMenuEvent:
        case toolbox::kMiddleButtonEvent:
        case toolbox::kMenuChoiceEvent: return Seen::press;
        case toolbox::mouseUp: return Seen::release;
        case toolbox::keyDown:
            return (event->message & 0xFF) == kEscapeChar ? Seen::escape : Seen::nothing;
        case toolbox::kHighLevelEvent: Keep(*event); return Seen::quit;
        case toolbox::kWindowCloseEvent:
        case toolbox::kWindowResizeEvent:
        case toolbox::kWindowZoomEvent: Keep(*event); return Seen::nothing;
        default: return Seen::nothing;
        }
    }
    // Puts the kept events back at the end of the queue.
    void PutBack() {
        for (int i = 0; i < count_; ++i) toolbox::PostEvent(kept_[i]);
        count_ = 0;
    }

  private:
    void Keep(const EventRecord& e) {
        if (count_ < kKeep) kept_[count_++] = e;
    }
    static constexpr int kKeep = 16;
    EventRecord kept_[kKeep];
    int count_ = 0;
};

// Discards pending clicks and keys, so that the click that ended an interaction
// does nothing else. The quit request, menu choices, the window manager's requests and
// the wheel stay queued (the classic all-events mask would take them too).
constexpr uint32_t kInputEvents =
    toolbox::mDownMask | toolbox::mUpMask | toolbox::keyDownMask | toolbox::keyUpMask |
    toolbox::autoKeyMask | (1u << toolbox::kContextMenuEvent) | (1u << toolbox::kMiddleButtonEvent);
void DiscardPendingEvents() { toolbox::FlushEvents(kInputEvents, 0); }

bool InRect(Point p, const toolbox::Rect& r) {
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

bool SamePoint(Point a, Point b) { return a.h == b.h && a.v == b.v; }

// [SECTION] Record arithmetic

// Limits the geometry can use: finite, apart, and far enough apart that neighbouring
// pixels still map to distinct values (and the pixel scale stays finite).
bool UsableLimits(double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    const double w = std::fabs(b - a);
    return std::isfinite(w) && w > 0 && std::isfinite(1.0 / w) &&
           w >= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

bool UsableTick(double t) { return std::isfinite(t) && t > 0; }

// After a move the origin value has moved with the limits; one that has left the range
// becomes the first limit (topLimit for y, rightLimit for x), whichever side it left on.
double KeptInRange(double origin, double first, double second) {
    if (first > second) {
        if (origin > first || origin < second) return first;
    } else {
        if (origin < first || origin > second) return first;
    }
    return origin;
}

// For the wheel and the pan, whose limits take any value: an origin value that has left
// the range comes back at the side it left, onto the nearest tick of its own lattice
// (origin + k * tick) inside the range, so that its axis stays at that edge and the tick
// numbers stay round. The limit on that side itself when no tick of the lattice lies inside.
double KeptOnTicks(double origin, double a, double b, double tick) {
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (origin >= lo && origin <= hi) return origin;
    const bool below = origin < lo;
    const double k = below ? std::ceil((lo - origin) / tick) : std::floor((hi - origin) / tick);
    const double p = origin + k * tick;
    return std::isfinite(p) && p >= lo && p <= hi ? p : below ? lo : hi;
}

void Finish(int plot) {
    SetWindowData(plot);
    ReDrawWindow(plot);
    DiscardPendingEvents();
}

// Shifts the y limits and yOrigin by d (MoveUp: -tick, MoveDown: +tick).
void ShiftY(int plot, double d) {
    PlotRecord& r = AppPlotRecords().pData[plot];
    const double top = r.topLimit + d, bottom = r.bottomLimit + d, origin = r.yOrigin + d;
    if (UsableLimits(top, bottom) && std::isfinite(origin)) {
        r.topLimit = top;
        r.bottomLimit = bottom;
        r.yOrigin = KeptInRange(origin, top, bottom);
    }
    Finish(plot);
}

void ShiftX(int plot, double d) {
    PlotRecord& r = AppPlotRecords().pData[plot];
    const double right = r.rightLimit + d, left = r.leftLimit + d, origin = r.xOrigin + d;
    if (UsableLimits(left, right) && std::isfinite(origin)) {
        r.rightLimit = right;
        r.leftLimit = left;
        r.xOrigin = KeptInRange(origin, right, left);
    }
    Finish(plot);
}

// Scales the y range by f around yOrigin, and the tick spacing with it.
void ScaleY(int plot, double f) {
    PlotRecord& r = AppPlotRecords().pData[plot];
    const double top = (r.topLimit - r.yOrigin) * f + r.yOrigin;
    const double bottom = (r.bottomLimit - r.yOrigin) * f + r.yOrigin;
    const double tick = r.yTickSpacing * f;
    if (UsableLimits(top, bottom) && UsableTick(tick)) {
        r.topLimit = top;
        r.bottomLimit = bottom;
        r.yTickSpacing = tick;
    }
    Finish(plot);
}

void ScaleX(int plot, double f) {
    PlotRecord& r = AppPlotRecords().pData[plot];
    const double left = (r.leftLimit - r.xOrigin) * f + r.xOrigin;
    const double right = (r.rightLimit - r.xOrigin) * f + r.xOrigin;
    const double tick = r.xTickSpacing * f;
    if (UsableLimits(left, right) && UsableTick(tick)) {
        r.leftLimit = left;
        r.rightLimit = right;
        r.xTickSpacing = tick;
    }
    Finish(plot);
}

}  // namespace

void SetInteractionPassHook(std::function<void()> hook) {
    AppDesk().interactionPass = std::move(hook);
}

// [SECTION] Point readout

void FindPoint(int plot) {
    Desk& desk = AppDesk();
    CheckPlotNumber(plot);
    toolbox::PortRef saved = nullptr;
    toolbox::GetPort(&saved);
    toolbox::SetPortWindowPort(desk.myWindow[plot]);
    toolbox::PortRef port = toolbox::GetWindowPort(desk.myWindow[plot]);
    toolbox::FontInfo font;
    toolbox::GetFontInfo(&font);

    const PlotRecord& r = AppPlotRecords().pData[plot];
    const int width = r.plotRect.right, height = r.plotRect.bottom;
    const int band = font.ascent + font.descent;
    // The strip lies at the window edge away from the x axis.
    Rect strip;
    int baseline;
    if (2 * r.originV < height) {
        strip = {static_cast<int16_t>(height - band), 0, static_cast<int16_t>(height),
                 static_cast<int16_t>(width)};
        baseline = height - font.descent;
    } else {
        strip = {0, 0, static_cast<int16_t>(band), static_cast<int16_t>(width)};
        baseline = font.ascent;
    }
    const Rect xBox{strip.top, 30, strip.bottom, 109};
    const Rect yBox{strip.top, 130, strip.bottom, 209};

    // A clean strip keeps the numbers legible over labels and items.
    toolbox::EraseRect(strip);
    DrawChars(10, baseline, reinterpret_cast<const unsigned char*>("\4x = "));
    DrawChars(110, baseline, reinterpret_cast<const unsigned char*>("\4y = "));
    toolbox::QDFlushPortBuffer(port);

    Point previous{5000, 5000};  // so that the first position over the plot is new
    LoopEvents events;
    bool moved = true;
    for (;;) {
        EventRecord e;
        const Seen seen = events.Take(!moved, &e);
        Pass();
        if (seen == Seen::press || seen == Seen::escape || seen == Seen::quit) break;
        if (toolbox::Button()) break;
        Point m;
        toolbox::GetMouse(&m);
        moved = false;
        if (InRect(m, r.plotRect) && !SamePoint(m, previous)) {
            toolbox::EraseRect(xBox);
            DrawNums(30, baseline, ValueOfx(plot, m.h));
            toolbox::EraseRect(yBox);
            DrawNums(130, baseline, ValueOfy(plot, m.v));
            toolbox::QDFlushPortBuffer(port);
            previous = m;
            moved = true;
        }
    }

    toolbox::EraseRect(strip);
    toolbox::QDFlushPortBuffer(port);
    ReDrawWindow(plot);
    toolbox::SetPort(saved);
    DiscardPendingEvents();
    events.PutBack();
}

// [SECTION] Rubber-band zoom

void ZoomIn(int plot) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    CheckPlotNumber(plot);
    toolbox::PortRef saved = nullptr;
    toolbox::GetPort(&saved);
    toolbox::SetPortWindowPort(desk.myWindow[plot]);
    toolbox::PortRef port = toolbox::GetWindowPort(desk.myWindow[plot]);
    const PlotRecord before = plots.pData[plot];
    PlotRecord& r = plots.pData[plot];

    // Xor framing: framing the same outline twice takes it away, so the band leaves
    // nothing behind on the picture.
    toolbox::PenPat(1);
    toolbox::PenSize(2, 1);
    toolbox::PenMode(1);
    Point previous;
    toolbox::GetMouse(&previous);
    LoopEvents events;
    auto giveUp = [&] {
        toolbox::PenNormal();
        toolbox::SetPort(saved);
        events.PutBack();
    };

    // Wait for the press.
    Point s;
    for (;;) {
        EventRecord e;
        const Seen seen = events.Take(true, &e);
        Pass();
        if (seen == Seen::escape || seen == Seen::quit) return giveUp();
        if (seen == Seen::press) {
            if (e.what != toolbox::mouseDown) return giveUp();  // a menu or context click
            s = e.where;
            toolbox::GlobalToLocal(&s);
            break;
        }
        if (toolbox::Button()) {
            toolbox::GetMouse(&s);
            break;
        }
    }
    if (!InRect(s, r.plotRect)) return giveUp();

    // Track the drag while the button is down.
    Point c = s;
    Rect outline;
    bool framed = false;
    bool cancelled = false;
    bool moved = true;
    for (;;) {
        EventRecord e;
        const Seen seen = events.Take(!moved, &e);
        Pass();
        if (seen == Seen::escape || seen == Seen::quit) {
            cancelled = true;
            break;
        }
        if (seen == Seen::release || !toolbox::Button()) break;
        Point m;
        toolbox::GetMouse(&m);
        c = m;
        moved = false;
        if (!SamePoint(m, previous)) {
            if (framed) toolbox::FrameRect(outline);
            // Any direction shows a band; only a drag to the right and down zooms.
            outline = {s.v, s.h, m.v, m.h};
            toolbox::FrameRect(outline);
            framed = true;
            toolbox::QDFlushPortBuffer(port);
            previous = m;
            moved = true;
        }
    }
    if (framed) toolbox::FrameRect(outline);
    toolbox::QDFlushPortBuffer(port);
    toolbox::PenNormal();
    if (cancelled) {
        toolbox::SetPort(saved);
        DiscardPendingEvents();
        events.PutBack();
        return;
    }
    // The drag's own clicks must not end the readout.
    toolbox::FlushEvents(toolbox::mDownMask | toolbox::mUpMask, 0);

    // Zoom for a drag to the right and down, in pixels, so that mirrored axes zoom too.
    if (c.h > s.h && c.v > s.v) {
        const double x1 = ValueOfx(plot, s.h), x2 = ValueOfx(plot, c.h);
        const double y1 = ValueOfy(plot, s.v), y2 = ValueOfy(plot, c.v);
        r.leftLimit = x1;
        r.rightLimit = x2;
        r.bottomLimit = y2;
        r.topLimit = y1;
        SetWindowData(plot);
        ReDrawWindow(plot);
    }

    FindPoint(plot);

    plots.pData[plot] = before;
    SetWindowData(plot);
    ReDrawWindow(plot);
    toolbox::SetPort(saved);
    events.PutBack();
}

// [SECTION] Quick adjust

void QuickAdjust(toolbox::WindowRef window, EventRecord* event) {
    PlotRecords& plots = AppPlotRecords();
    const bool shift = (event->modifiers & toolbox::shiftKey) != 0;
    const bool option = (event->modifiers & toolbox::optionKey) != 0;
    if (!shift && !option) return;
    const long refCon = toolbox::GetWRefCon(window);
    if (refCon < 0 || refCon >= plots.numberOfPlots) return;
    const int plot = static_cast<int>(refCon);

    toolbox::PortRef saved = nullptr;
    toolbox::GetPort(&saved);
    toolbox::SetPortWindowPort(window);
    Point p = event->where;
    toolbox::GlobalToLocal(&p);
    const PlotRecord& r = plots.pData[plot];

    if (std::abs(p.h - r.originH) <= 4) {
        if (2 * p.v < r.plotRect.bottom) {
            if (shift) MoveUp(plot);
            if (option) yExpand(plot);
        } else {
            if (shift) MoveDown(plot);
            if (option) yContract(plot);
        }
    }
    // Tested with the record as the y step left it.
    if (std::abs(p.v - r.originV) <= 4) {
        if (2 * p.h < r.plotRect.right) {
            if (shift) MoveLeft(plot);
            if (option) xContract(plot);
        } else {
            if (shift) MoveRight(plot);
            if (option) xExpand(plot);
        }
    }
    toolbox::SetPort(saved);
}

void MoveUp(int plot) { ShiftY(plot, -AppPlotRecords().pData[plot].yTickSpacing); }
void MoveDown(int plot) { ShiftY(plot, AppPlotRecords().pData[plot].yTickSpacing); }
void MoveLeft(int plot) { ShiftX(plot, AppPlotRecords().pData[plot].xTickSpacing); }
void MoveRight(int plot) { ShiftX(plot, -AppPlotRecords().pData[plot].xTickSpacing); }
void yExpand(int plot) { ScaleY(plot, 0.5); }
void yContract(int plot) { ScaleY(plot, 2); }
void xExpand(int plot) { ScaleX(plot, 0.5); }
void xContract(int plot) { ScaleX(plot, 2); }

// [SECTION] Wheel zoom and pan

namespace {

constexpr double kNotchFactor = 0.8;
constexpr double kWheelNotch = 120;
constexpr double kFewestTicks = 2;
constexpr double kMostTicks = 20;  // well inside the 100 intervals a plot may have

// Doubles or halves a tick spacing until the axis has 2 to 20 intervals again, but only
// in the direction the zoom pushed it, so that a model's own spacing survives small zooms.
double TickInBand(double width, double tick, bool zoomingIn) {
    if (!UsableTick(tick)) return tick;
    if (zoomingIn) {
        while (width / tick < kFewestTicks) tick *= 0.5;
    } else {
        while (width / tick > kMostTicks) tick *= 2;
    }
    return tick;
}

}  // namespace

void WheelZoom(int plot, Point local, int delta) {
    if (AppSession().runGoing || delta == 0) return;
    CheckPlotNumber(plot);
    PlotRecord& r = AppPlotRecords().pData[plot];
    if (!r.visible) return;

    const double f = std::pow(kNotchFactor, delta / kWheelNotch);
    const double px = ValueOfx(plot, local.h), py = ValueOfy(plot, local.v);
    const double left = px + (r.leftLimit - px) * f, right = px + (r.rightLimit - px) * f;
    const double bottom = py + (r.bottomLimit - py) * f, top = py + (r.topLimit - py) * f;
    if (!UsableLimits(left, right) || !UsableLimits(bottom, top)) return;
    const bool zoomingIn = f < 1;
    const double xTick = TickInBand(std::fabs(right - left), r.xTickSpacing, zoomingIn);
    const double yTick = TickInBand(std::fabs(top - bottom), r.yTickSpacing, zoomingIn);
    if (!UsableTick(xTick) || !UsableTick(yTick)) return;

    r.leftLimit = left;
    r.rightLimit = right;
    r.bottomLimit = bottom;
    r.topLimit = top;
    r.xTickSpacing = xTick;
    r.yTickSpacing = yTick;
    r.xOrigin = KeptOnTicks(r.xOrigin, right, left, xTick);
    r.yOrigin = KeptOnTicks(r.yOrigin, top, bottom, yTick);
    SetWindowData(plot);
    ReDrawWindow(plot);
}

void PanDrag(int plot, Point start) {
    if (AppSession().runGoing) return;
    CheckPlotNumber(plot);
    PlotRecord& r = AppPlotRecords().pData[plot];
    if (!r.visible) return;
    toolbox::PortRef saved = nullptr;
    toolbox::GetPort(&saved);
    toolbox::SetPortWindowPort(AppDesk().myWindow[plot]);

    // Every position is applied to the record as it was at the press, so no rounding
    // accumulates over a long drag.
    const PlotRecord before = r;
    auto place = [&](Point m) {
        const double dx = (m.h - start.h) / before.xScale;
        const double dy = (m.v - start.v) / before.yScale;
        const double left = before.leftLimit - dx, right = before.rightLimit - dx;
        const double bottom = before.bottomLimit - dy, top = before.topLimit - dy;
        if (!UsableLimits(left, right) || !UsableLimits(bottom, top)) return;
        r.leftLimit = left;
        r.rightLimit = right;
        r.bottomLimit = bottom;
        r.topLimit = top;
        // The axes go with the picture while they are in view.
        r.xOrigin = KeptOnTicks(before.xOrigin, right, left, before.xTickSpacing);
        r.yOrigin = KeptOnTicks(before.yOrigin, top, bottom, before.yTickSpacing);
        SetWindowData(plot);
        ReDrawWindow(plot);
    };

    Point previous = start;
    LoopEvents events;
    bool moved = true;
    for (;;) {
        EventRecord e;
        const Seen seen = events.Take(!moved, &e);
        Pass();
        if (seen == Seen::escape) {  // the drag is taken back
            r = before;
            SetWindowData(plot);
            ReDrawWindow(plot);
            break;
        }
        if (seen == Seen::quit || !toolbox::MiddleButton()) break;
        Point m;
        toolbox::GetMouse(&m);
        moved = false;
        if (!SamePoint(m, previous)) {
            place(m);
            previous = m;
            moved = true;
        }
    }
    toolbox::FlushEvents(toolbox::mDownMask | toolbox::mUpMask, 0);
    toolbox::SetPort(saved);
    events.PutBack();
}

}  // namespace shell
