// The plot frame: background, axes, ticks with their numbers, axis labels; the text and
// line routines it is drawn with; the mapping between data values and window pixels.
#include "shell/plot/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/base/screen.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "toolbox/draw.h"
#include "toolbox/windows.h"

namespace shell {

using toolbox::ContextRef;

// [SECTION] numbers and pixels

int FormatNumber(double value, char* buf) {
    int n = std::snprintf(buf, 256, "%.4G", value);
    return n < 0 ? 0 : (n > 255 ? 255 : n);
}

namespace {

// Flip a window row to a context y with the plot's content height.
double FlipY(const PlotRecord& pd, int v) {
    return static_cast<double>(pd.plotRect.bottom) - Saturate16(v);
}

void ShowAt(ContextRef ctx, double x, double y, const char* text, int length) {
    toolbox::CGContextShowTextAtPoint(ctx, x, y, text, length);
}

int TextWidth(ContextRef ctx, const char* text, int length) {
    return static_cast<int>(toolbox::CGContextTextWidth(ctx, text, length));
}

// Alignment of a text on h: 0 starts there, 1 centres, 2 ends there.
void CGText(const PlotRecord& pd, int h, int v, const char* text, int length, int align,
            ContextRef ctx) {
    int x = Saturate16(h);
    if (align == 1) x -= TextWidth(ctx, text, length) / 2;
    if (align == 2) x -= TextWidth(ctx, text, length);
    ShowAt(ctx, x, FlipY(pd, v), text, length);
}

void CGNums(const PlotRecord& pd, int h, int v, double value, int align, ContextRef ctx) {
    char buf[256];
    int n = FormatNumber(value, buf);
    CGText(pd, h, v, buf, n, align, ctx);
}

void CGChars(const PlotRecord& pd, int h, int v, const unsigned char* text, int align,
             ContextRef ctx) {
    char buf[256];
    int n = text[0];
    std::memcpy(buf, text + 1, n);
    buf[n] = 0;
    CGText(pd, h, v, buf, n, align, ctx);
}

void CGLine(const PlotRecord& pd, int hFrom, int vFrom, int hTo, int vTo, ContextRef ctx) {
    toolbox::CGContextMoveToPoint(ctx, Saturate16(hFrom), FlipY(pd, vFrom));
    toolbox::CGContextAddLineToPoint(ctx, Saturate16(hTo), FlipY(pd, vTo));
}

void ToPString(const char* text, int length, unsigned char* p) {
    if (length > 255) length = 255;
    p[0] = static_cast<unsigned char>(length);
    std::memcpy(p + 1, text, length);
}

// QuickDraw text: 0 starts at h, 1 centres on it, 2 ends at it.
void QDText(int h, int v, const unsigned char* p, int align) {
    int x = Saturate16(h);
    if (align == 1) x -= toolbox::StringWidth(p) / 2;
    if (align == 2) x -= toolbox::StringWidth(p);
    toolbox::MoveTo(static_cast<int16_t>(Saturate16(x)), static_cast<int16_t>(Saturate16(v)));
    toolbox::DrawString(p);
}

void QDNums(int h, int v, double value, int align) {
    char buf[256];
    Str255 p;
    ToPString(buf, FormatNumber(value, buf), p);
    QDText(h, v, p, align);
}

}  // namespace

// [SECTION] text and line routines

void CGLine(int plot, int hFrom, int vFrom, int hTo, int vTo, ContextRef ctx) {
    CGLine(pData[plot], hFrom, vFrom, hTo, vTo, ctx);
}

void CGDrawNums(int plot, int h, int v, double value, ContextRef ctx) {
    CGNums(pData[plot], h, v, value, 0, ctx);
}
void CGCenterNums(int plot, int h, int v, double value, ContextRef ctx) {
    CGNums(pData[plot], h, v, value, 1, ctx);
}
void CGRightNums(int plot, int h, int v, double value, ContextRef ctx) {
    CGNums(pData[plot], h, v, value, 2, ctx);
}
void CGDrawChars(int plot, int h, int v, const unsigned char* text, ContextRef ctx) {
    CGChars(pData[plot], h, v, text, 0, ctx);
}
void CGRightChars(int plot, int h, int v, const unsigned char* text, ContextRef ctx) {
    CGChars(pData[plot], h, v, text, 2, ctx);
}

void DrawChars(int h, int v, const unsigned char* text) { QDText(h, v, text, 0); }
void DrawNums(int h, int v, double value) { QDNums(h, v, value, 0); }

// [SECTION] mapping

int16_t PointOfx(int plot, double x) {
    const PlotRecord& pd = pData[plot];
    return Saturate16(TruncToInt32(pd.originH + (x - pd.xOrigin) * pd.xScale));
}

int16_t PointOfy(int plot, double y) {
    const PlotRecord& pd = pData[plot];
    return Saturate16(TruncToInt32(pd.originV + (y - pd.yOrigin) * pd.yScale));
}

double ValueOfx(int plot, int h) {
    const PlotRecord& pd = pData[plot];
    return (static_cast<double>(h) - pd.originH) / pd.xScale + pd.xOrigin;
}

double ValueOfy(int plot, int v) {
    const PlotRecord& pd = pData[plot];
    return (static_cast<double>(v) - pd.originV) / pd.yScale + pd.yOrigin;
}

// [SECTION] the frame

namespace {

// Steps a tick loop may take in one direction. The definition allows 100 intervals per
// axis; the cap only stops a loop whose spacing is lost in the magnitude of its values.
constexpr int kMaxTickSteps = 1000;
// The least margins: 40 pixels left and right, 17 at the top and bottom.
constexpr PlotMargins kLeastMargins{};
// Room the plot window's menu button takes at the content's top-right corner; the y
// label's lines end before it.
constexpr int kCornerRoom = 24;
// An x label longer than this does not fit between column W - 35 and the window's edge;
// it gets a line of its own under (or over) the tick numbers, ending at W - 3.
constexpr int kShortXLabel = 32;
constexpr int kEdgeRoom = 3;  // text keeps this far from the window's edges
constexpr int kMaxLabelLines = 8;

struct FontMetrics {
    int ascent, descent;
};

FontMetrics MetricsOf(const PlotRecord& pd) {
    toolbox::FontInfo fi;
    toolbox::GetFontInfoAtSize(pd.textSize, &fi);
    return {fi.ascent, fi.descent};
}

int MeasuredWidth(const PlotRecord& pd, const char* text, int length) {
    return static_cast<int>(std::ceil(toolbox::TextWidthAtSize(text, length, pd.textSize)));
}

int NumberWidth(const PlotRecord& pd, double value) {
    char buf[256];
    return MeasuredWidth(pd, buf, FormatNumber(value, buf));
}

// Which side of the window each axis is on (from the origin's pixels).
struct Sides {
    bool xAxisLow, yAxisRight;
};
Sides SidesOf(const PlotRecord& pd) {
    const int64_t oH = pd.originH, oV = pd.originV;
    return {2 * oV >= pd.plotRect.top + pd.plotRect.bottom,
            2 * oH > pd.plotRect.left + pd.plotRect.right};
}

// Where tick stepping starts: the origin value, or beyond the limit when the axis lies
// outside the plot area (so that the limit itself gets a tick).
double XStart(const PlotRecord& pd) {
    const int W = pd.plotRect.right;
    double xStart = pd.xOrigin;
    if (pd.originH <= pd.marginLeft - 1) xStart = pd.leftLimit - pd.xTickSpacing;
    if (pd.originH > W - pd.marginRight) xStart = pd.rightLimit + pd.xTickSpacing;
    return xStart;
}
double YStart(const PlotRecord& pd) {
    const int H = pd.plotRect.bottom;
    double yStart = pd.yOrigin;
    if (pd.originV <= pd.marginTop - 1) yStart = pd.bottomLimit - pd.yTickSpacing;
    if (pd.originV > H - pd.marginBottom) yStart = pd.topLimit + pd.yTickSpacing;
    return yStart;
}

// Calls f(value, upwards) for every tick value from start outwards to the limits lo..hi,
// first upwards, then downwards; start itself is skipped.
template <class F>
void ForEachTick(double start, double sp, double lo, double hi, F f) {
    if (!(sp > 0)) return;
    int n = 0;
    for (double v = start + sp; v <= hi && n < kMaxTickSteps; v += sp, ++n) f(v, true);
    n = 0;
    for (double v = start - sp; v >= lo && n < kMaxTickSteps; v -= sp, ++n) f(v, false);
}

int WidestXNumber(const PlotRecord& pd) {
    int widest = 0;
    ForEachTick(XStart(pd), pd.xTickSpacing, std::fmin(pd.leftLimit, pd.rightLimit),
                std::fmax(pd.leftLimit, pd.rightLimit),
                [&](double v, bool) { widest = std::max(widest, NumberWidth(pd, v)); });
    return widest;
}

int WidestYNumber(const PlotRecord& pd) {
    int widest = 0;
    ForEachTick(YStart(pd), pd.yTickSpacing, std::fmin(pd.bottomLimit, pd.topLimit),
                std::fmax(pd.bottomLimit, pd.topLimit),
                [&](double v, bool) { widest = std::max(widest, NumberWidth(pd, v)); });
    return widest;
}

struct LabelLine {
    int start = 0, length = 0;  // bytes of the counted string's text
};

// Breaks a label at spaces into lines no wider than firstWidth for the first line and
// width for the others (a word longer than that gets a line of its own); returns the
// number of lines, at most maxLines (the last one then takes the rest).
int WrapLabel(const PlotRecord& pd, const unsigned char* label, int firstWidth, int width,
              LabelLine* lines, int maxLines) {
    const char* text = reinterpret_cast<const char*>(label + 1);
    const int n = label[0];
    auto wordEnd = [&](int i) {
        while (i < n && text[i] != ' ') ++i;
        return i;
    };
    auto skipSpaces = [&](int i) {
        while (i < n && text[i] == ' ') ++i;
        return i;
    };
    int count = 0;
    int pos = skipSpaces(0);
    while (pos < n && count < maxLines) {
        int end = wordEnd(pos);  // a line holds at least one word
        if (count == maxLines - 1) {
            end = n;
            while (end > pos && text[end - 1] == ' ') --end;
        } else {
            for (;;) {
                const int next = skipSpaces(end);
                if (next >= n) break;
                const int nextEnd = wordEnd(next);
                if (MeasuredWidth(pd, text + pos, nextEnd - pos) > (count ? width : firstWidth))
                    break;
                end = nextEnd;
            }
        }
        lines[count++] = {pos, end - pos};
        pos = skipSpaces(end);
    }
    return count;
}

// The column of the y axis and the row of the x axis as drawn: an axis outside the plot
// area stands at its edge.
int AxisColumn(const PlotRecord& pd) {
    const int W = pd.plotRect.right;
    return std::clamp<int>(Saturate16(pd.originH), pd.marginLeft,
                           std::max(pd.marginLeft, W - pd.marginRight));
}
int AxisRow(const PlotRecord& pd) {
    const int H = pd.plotRect.bottom;
    return std::clamp<int>(Saturate16(pd.originV), pd.marginTop,
                           std::max(pd.marginTop, H - pd.marginBottom));
}

// The y label's first line starts at the y axis and runs to the window's right edge (less
// the menu button's corner), or ends at the axis; the lines after it use the window's
// width, from edge to edge.
int YLabelFirstWidth(const PlotRecord& pd, Sides sides) {
    // The label stands at the axis's column as drawn: kept inside the plot area.
    const int W = pd.plotRect.right;
    const int column = AxisColumn(pd);
    const int room = sides.yAxisRight ? column - kEdgeRoom : W - kCornerRoom - column;
    return std::max(room, 30);
}
int YLabelWidth(const PlotRecord& pd) { return std::max(pd.plotRect.right - 2 * kEdgeRoom, 30); }

int WrapYLabel(const PlotRecord& pd, Sides sides, LabelLine* lines) {
    return WrapLabel(pd, pd.yLabel, YLabelFirstWidth(pd, sides), YLabelWidth(pd), lines,
                     kMaxLabelLines);
}

bool XLabelOnItsOwnLine(const PlotRecord& pd) {
    return MeasuredWidth(pd, reinterpret_cast<const char*>(pd.xLabel + 1), pd.xLabel[0]) >
           kShortXLabel;
}

}  // namespace

PlotMargins FrameMargins(const PlotRecord& pd) {
    PlotMargins m = kLeastMargins;
    const int W = pd.plotRect.right, H = pd.plotRect.bottom;
    const Sides sides = SidesOf(pd);
    const FontMetrics f = MetricsOf(pd);
    const int lineHeight = f.ascent + f.descent;

    // Left and right: the y numbers beside the axis (when it stands at the plot area's
    // edge), half of an x number centred on the area's outermost tick.
    const int wy = WidestYNumber(pd);
    const int halfX = (WidestXNumber(pd) + 1) / 2 + kEdgeRoom;
    const int yRoom = wy > 0 ? wy + 5 + kEdgeRoom : 0;
    m.left = std::max({m.left, halfX, sides.yAxisRight ? 0 : yRoom});
    m.right = std::max({m.right, halfX, sides.yAxisRight ? yRoom : 0});

    // Above and below the x axis: its numbers, and a long x label on a line of its own.
    // The axis's distance from the area's edge counts, so an axis in the middle of the
    // plot asks for nothing.
    const bool numbers = WidestXNumber(pd) > 0;
    const bool ownLine = XLabelOnItsOwnLine(pd);
    const int labelLine = ownLine ? 1 + lineHeight : 0;
    if (sides.xAxisLow) {
        // Numbers hang from the axis with their baseline ascent + 3 below it; a label line
        // under them also takes its descent.
        const int below =
            (numbers || ownLine ? f.ascent + 3 : 0) + labelLine + (ownLine ? f.descent : 0) + 1;
        const int above = H - pd.marginBottom - AxisRow(pd);
        m.bottom = std::max(m.bottom, below - std::max(0, above));
    } else {
        const int over = (numbers || ownLine ? 5 + f.ascent : 0) + labelLine + 1;
        const int under = AxisRow(pd) - pd.marginTop;
        m.top = std::max(m.top, over - std::max(0, under));
    }

    // The y label's lines, at the window's edge away from the x axis.
    LabelLine lines[kMaxLabelLines];
    const int count = WrapYLabel(pd, sides, lines);
    const int labelRoom = count > 0 ? count * lineHeight + 1 : 0;
    if (sides.xAxisLow)
        m.top = std::max(m.top, labelRoom);
    else
        m.bottom = std::max(m.bottom, labelRoom);

    // A window too small for the margins keeps the least ones.
    if (m.left + m.right > W - 20) m.left = kLeastMargins.left, m.right = kLeastMargins.right;
    if (m.top + m.bottom > H - 20) m.top = kLeastMargins.top, m.bottom = kLeastMargins.bottom;
    return m;
}

void DrawFrame(const PlotRecord& pd, ContextRef ctx) {
    const int L = pd.plotRect.left;
    const int W = pd.plotRect.right, H = pd.plotRect.bottom;
    const int mL = pd.marginLeft, mR = pd.marginRight, mT = pd.marginTop, mB = pd.marginBottom;

    const FontMetrics fm = MetricsOf(pd);
    const int ascent = fm.ascent, descent = fm.descent;

    const Sides sides = SidesOf(pd);
    const bool xAxisLow = sides.xAxisLow, yAxisRight = sides.yAxisRight;
    const double xStart = XStart(pd), yStart = YStart(pd);

    toolbox::CGContextSelectFont(ctx, "Helvetica", pd.textSize);
    const ColorRecord& b = pd.backColor;
    toolbox::CGContextSetRGBFillColor(ctx, b.red, b.green, b.blue, b.alpha);
    toolbox::CGContextFillRect(ctx, pd.plotCGRect);
    const ColorRecord& f = pd.foreColor;
    toolbox::CGContextSetRGBFillColor(ctx, f.red, f.green, f.blue, f.alpha);
    toolbox::CGContextSetRGBStrokeColor(ctx, f.red, f.green, f.blue, f.alpha);
    toolbox::CGContextBeginPath(ctx);

    // Widened so that the sums below cannot overflow for an origin far off the window.
    // An axis outside the plot area (its origin value beyond the limits) would take its
    // ticks, numbers and label out of the window: it is drawn at the area's edge instead.
    const int aH = AxisColumn(pd), aV = AxisRow(pd);
    CGLine(pd, aH, mT, aH, H - mB, ctx);
    CGLine(pd, mL, aV, W - mR, aV, ctx);

    // x ticks and numbers. A number that would touch its neighbour (ticks closer than the
    // numbers are wide) is left out; its tick stays.
    {
        const int tickEnd = xAxisLow ? aV + 3 : aV - 3;
        const int base = xAxisLow ? aV + ascent + 3 : aV - 5;
        double upEdge = -1e9, downEdge = 1e9;  // the last number's outer edge each way
        ForEachTick(xStart, pd.xTickSpacing, std::fmin(pd.leftLimit, pd.rightLimit),
                    std::fmax(pd.leftLimit, pd.rightLimit), [&](double v, bool up) {
                        const int32_t p = TruncToInt32(pd.originH + (v - pd.xOrigin) * pd.xScale);
                        if (p < mL || p > W - mR) return;
                        CGLine(pd, p, aV, p, tickEnd, ctx);
                        const int w = NumberWidth(pd, v);
                        const double left = p - w / 2, right = left + w;
                        const bool rising = (pd.xScale > 0) == up;  // moving right on screen
                        if (rising ? left < upEdge + 4 : right > downEdge - 4) return;
                        (rising ? upEdge : downEdge) = rising ? right : left;
                        CGNums(pd, p, base, v, 1, ctx);
                    });
    }
    // y ticks and numbers, likewise.
    {
        const int tickEnd = yAxisRight ? aH + 3 : aH - 3;
        int32_t lastUp = INT32_MIN / 2, lastDown = INT32_MIN / 2;
        ForEachTick(yStart, pd.yTickSpacing, std::fmin(pd.bottomLimit, pd.topLimit),
                    std::fmax(pd.bottomLimit, pd.topLimit), [&](double v, bool up) {
                        const int32_t p = TruncToInt32(pd.originV + (v - pd.yOrigin) * pd.yScale);
                        if (p < mT || p > H - mB) return;
                        CGLine(pd, aH, p, tickEnd, p, ctx);
                        int32_t& last = up ? lastUp : lastDown;
                        if (last != INT32_MIN / 2 && std::abs(p - last) < ascent + 2) return;
                        last = p;
                        if (yAxisRight)
                            CGNums(pd, aH + 5, p + ascent / 2, v, 0, ctx);
                        else
                            CGNums(pd, aH - 5, p + ascent / 2, v, 2, ctx);
                    });
    }
    // labels
    {
        // The y label at the edge away from the x axis, in lines that fit the window.
        LabelLine lines[kMaxLabelLines];
        const int count = WrapYLabel(pd, sides, lines);
        const int lineHeight = ascent + descent;
        for (int i = 0; i < count; ++i) {
            const int yBase =
                xAxisLow ? ascent + i * lineHeight : H - descent - (count - 1 - i) * lineHeight;
            unsigned char line[256];
            line[0] = static_cast<unsigned char>(lines[i].length);
            std::memcpy(line + 1, pd.yLabel + 1 + lines[i].start, lines[i].length);
            if (yAxisRight)
                CGChars(pd, i == 0 ? aH : W - kEdgeRoom, yBase, line, 2, ctx);
            else
                CGChars(pd, i == 0 ? aH : L + kEdgeRoom, yBase, line, 0, ctx);
        }
        if (!XLabelOnItsOwnLine(pd)) {
            const int xBase = xAxisLow ? aV : aV + ascent;
            if (yAxisRight)
                CGChars(pd, L + 35, xBase, pd.xLabel, 2, ctx);
            else
                CGChars(pd, W - 35, xBase, pd.xLabel, 0, ctx);
        } else {
            // Under the numbers (over them when the axis is in the upper half), at the edge.
            const int xBase =
                xAxisLow ? aV + ascent + 3 + descent + 1 + ascent : aV - 5 - ascent - 1 - descent;
            if (yAxisRight)
                CGChars(pd, L + kEdgeRoom, xBase, pd.xLabel, 0, ctx);
            else
                CGChars(pd, W - kEdgeRoom, xBase, pd.xLabel, 2, ctx);
        }
    }

    toolbox::CGContextStrokePath(ctx);
    toolbox::CGContextSetLineWidth(ctx, 1);
    toolbox::CGContextSetRGBStrokeColor(ctx, 0, 0, 0, 1);
    toolbox::CGContextSetRGBFillColor(ctx, 0, 0, 0, 1);
}

void SelectPlotPort(int plot) {
    toolbox::SetPortWindowPort(myWindow[plot]);
    toolbox::TextSize(pData[plot].textSize);
}

void StartPlot(int plot, ContextRef ctx) {
    CheckPlotNumber(plot);
    SelectPlotPort(plot);
    DrawFrame(pData[plot], ctx);
}

}  // namespace shell
