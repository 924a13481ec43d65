// The plot frame: background, axes, ticks with their numbers, axis labels; the text and
// line routines it is drawn with; the mapping between data values and window pixels.
#include "shell/plot/frame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/base/front_end.h"
#include "shell/base/screen.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/run/session.h"
#include "toolbox/draw.h"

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

}  // namespace

// [SECTION] text and line routines

void CGLine(int plot, int hFrom, int vFrom, int hTo, int vTo, ContextRef ctx) {
    CGLine(AppPlotRecords().pData[plot], hFrom, vFrom, hTo, vTo, ctx);
}

void CGDrawNums(int plot, int h, int v, double value, ContextRef ctx) {
    CGNums(AppPlotRecords().pData[plot], h, v, value, 0, ctx);
}
void CGCenterNums(int plot, int h, int v, double value, ContextRef ctx) {
    CGNums(AppPlotRecords().pData[plot], h, v, value, 1, ctx);
}
void CGRightNums(int plot, int h, int v, double value, ContextRef ctx) {
    CGNums(AppPlotRecords().pData[plot], h, v, value, 2, ctx);
}
void CGDrawChars(int plot, int h, int v, const unsigned char* text, ContextRef ctx) {
    CGChars(AppPlotRecords().pData[plot], h, v, text, 0, ctx);
}
void CGRightChars(int plot, int h, int v, const unsigned char* text, ContextRef ctx) {
    CGChars(AppPlotRecords().pData[plot], h, v, text, 2, ctx);
}

// [SECTION] mapping

int16_t PointOfx(int plot, double x) {
    const PlotRecord& pd = AppPlotRecords().pData[plot];
    return Saturate16(TruncToInt32(pd.originH + (x - pd.xOrigin) * pd.xScale));
}

int16_t PointOfy(int plot, double y) {
    const PlotRecord& pd = AppPlotRecords().pData[plot];
    return Saturate16(TruncToInt32(pd.originV + (y - pd.yOrigin) * pd.yScale));
}

double ValueOfx(int plot, int h) {
    const PlotRecord& pd = AppPlotRecords().pData[plot];
    return (static_cast<double>(h) - pd.originH) / pd.xScale + pd.xOrigin;
}

double ValueOfy(int plot, int v) {
    const PlotRecord& pd = AppPlotRecords().pData[plot];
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

int WidthAtSize(double size, const char* text, int length) {
    return static_cast<int>(std::ceil(toolbox::TextWidthAtSize(text, length, size)));
}

int MeasuredWidth(const PlotRecord& pd, const char* text, int length) {
    return WidthAtSize(pd.textSize, text, length);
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
int WrapLabelAt(double size, const unsigned char* label, int firstWidth, int width,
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
                if (WidthAtSize(size, text + pos, nextEnd - pos) > (count ? width : firstWidth))
                    break;
                end = nextEnd;
            }
        }
        lines[count++] = {pos, end - pos};
        pos = skipSpaces(end);
    }
    return count;
}

int WrapLabel(const PlotRecord& pd, const unsigned char* label, int firstWidth, int width,
              LabelLine* lines, int maxLines) {
    return WrapLabelAt(pd.textSize, label, firstWidth, width, lines, maxLines);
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

// The y label takes at most half the window's height, and leaves the plot area the 20
// pixels and the other side's least margin that a window too small for its margins keeps
// (at least a line): in a short window (a large font, a small screen) the words that do
// not fit are left out rather than drawn under the plot's contents.
int WrapYLabel(const PlotRecord& pd, Sides sides, LabelLine* lines) {
    const FontMetrics f = MetricsOf(pd);
    const int lineHeight = std::max(1, f.ascent + f.descent);
    const int H = pd.plotRect.bottom;
    const int room = std::min(H / 2, H - 20 - kLeastMargins.bottom - 1);
    const int most = std::clamp(room / lineHeight, 1, kMaxLabelLines);
    LabelLine all[kMaxLabelLines + 1];
    const int count = WrapLabel(pd, pd.yLabel, YLabelFirstWidth(pd, sides), YLabelWidth(pd), all,
                                most == kMaxLabelLines ? most : most + 1);
    const int kept = std::min(count, most);
    std::copy(all, all + kept, lines);
    return kept;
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

// [SECTION] the paper figure

namespace {

// Clears the window to the background colour; the fill and stroke colours become the
// foreground colour.
void ClearToBackground(const PlotRecord& pd, ContextRef ctx) {
    const ColorRecord& b = pd.backColor;
    toolbox::CGContextSetRGBFillColor(ctx, b.red, b.green, b.blue, b.alpha);
    toolbox::CGContextFillRect(ctx, pd.plotCGRect);
    const ColorRecord& f = pd.foreColor;
    toolbox::CGContextSetRGBFillColor(ctx, f.red, f.green, f.blue, f.alpha);
    toolbox::CGContextSetRGBStrokeColor(ctx, f.red, f.green, f.blue, f.alpha);
}

}  // namespace

double RoundTickSpacing(double span) {
    if (!(span > 0) || !std::isfinite(span)) return 0;
    const double raw = span / 5;
    const double power = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (raw <= m * power * (1 + 1e-12)) return m * power;
    return 10 * power;
}

double PictureTickSpacing(double spacing, double a, double b) {
    const double span = std::fabs(b - a);
    if (!(span > 0) || spacing <= span || spacing >= kNoScaleSpacing) return spacing;
    return RoundTickSpacing(span);
}

void MapPlotArea(PlotRecord& pd, int16_t width, int16_t height) {
    pd.xScale = (width - pd.marginLeft - pd.marginRight) / (pd.rightLimit - pd.leftLimit);
    pd.yScale = (pd.marginTop + pd.marginBottom - height) / (pd.topLimit - pd.bottomLimit);
    pd.originH =
        Saturate32(pd.marginLeft -
                   static_cast<int64_t>(TruncToInt32((pd.leftLimit - pd.xOrigin) * pd.xScale)));
    pd.originV =
        Saturate32(height - pd.marginBottom -
                   static_cast<int64_t>(TruncToInt32((pd.bottomLimit - pd.yOrigin) * pd.yScale)));
    pd.originCGY = static_cast<double>(height) - pd.originV;
    pd.originCGX = pd.originH;
}

double PaperScale(int width, int height) {
    const double k = std::min(width / 360.0, height / 270.0);
    return k > 0 ? k : 1;
}

namespace {

// Sizes in units of the 360 x 270 figure; multiplied by the figure's scale.
constexpr double kPaperPad = 5;            // text keeps this far from the picture's edges
constexpr double kPaperTick = 3;           // tick length, outwards from the axis
constexpr double kPaperGap = 3;            // between a tick and its number, numbers and a label
constexpr double kPaperBarGap = 8;         // between the plot area and the colour bar
constexpr double kPaperBarWidth = 9;       // the colour bar's width
constexpr double kPaperAxisWidth = 1;      // axes and ticks
constexpr double kPaperTitleRatio = 1.25;  // the title's size to the other text's
constexpr int kPaperLabelLines = 3;

struct PaperFont {
    double size;
    int ascent, descent;
    int Line() const { return ascent + descent; }
};

PaperFont PaperFontOf(const PlotRecord& pd, double ratio) {
    const double size = std::max(1.0, std::round(pd.textSize * pd.lineScale * ratio));
    toolbox::FontInfo fi;
    toolbox::GetFontInfoAtSize(size, &fi);
    return {size, fi.ascent, fi.descent};
}

int Scaled(const PlotRecord& pd, double units) {
    return static_cast<int>(std::lround(units * pd.lineScale));
}

// Numbers of a figure: the shortest text of up to six significant digits ("12000",
// "0.15"), in the C locale whatever the user's.
int PaperNumber(double value, char* buf) {
    if (value == 0) value = 0;  // no "-0"
    const auto r = std::to_chars(buf, buf + 31, value, std::chars_format::general, 6);
    *r.ptr = 0;
    return static_cast<int>(r.ptr - buf);
}

int PaperNumberWidth(double size, double value) {
    char buf[32];
    return WidthAtSize(size, buf, PaperNumber(value, buf));
}

// A spacing of 1, 2, 2.5 or 5 times a power of ten: the definition's when it is one and
// gives at least one tick inside the axis, a round one of about five ticks otherwise; 0
// for an axis without a scale (the colour maps').
bool IsRoundSpacing(double spacing) {
    const double m = spacing / std::pow(10, std::floor(std::log10(spacing)));
    for (double r : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::fabs(m - r) < 1e-9) return true;
    return false;
}
double PaperSpacing(double spacing, double a, double b) {
    const double span = std::fabs(b - a);
    if (!(spacing > 0) || spacing >= kNoScaleSpacing || !(span > 0)) return 0;
    if (spacing <= span && span / spacing <= 50 && IsRoundSpacing(spacing)) return spacing;
    return RoundTickSpacing(span);
}

// Calls f(value) for every multiple of spacing from the smaller to the larger of a and b.
template <class F>
void ForEachPaperTick(double spacing, double a, double b, F f) {
    if (!(spacing > 0)) return;
    const double lo = std::fmin(a, b), hi = std::fmax(a, b), room = spacing * 1e-9;
    const double first = std::ceil((lo - room) / spacing), last = std::floor((hi + room) / spacing);
    // Counted apart from k: far from zero k + 1 can equal k.
    double k = first;
    for (int n = 0; k <= last && n < kMaxTickSteps; ++n, k = first + n) f(k * spacing);
}

int WidestPaperNumber(double size, double spacing, double a, double b) {
    int widest = 0;
    ForEachPaperTick(spacing, a, b,
                     [&](double v) { widest = std::max(widest, PaperNumberWidth(size, v)); });
    return widest;
}

// An axis label with its unit: "t (s)"; empty without a label.
void PaperLabel(const unsigned char* label, const unsigned char* unit, unsigned char* out) {
    out[0] = 0;
    if (label[0] == 0) return;
    std::string text = PToString(label);
    if (unit[0] != 0) text += " (" + PToString(unit) + ")";
    TextCopy(text.c_str(), out);
}

// The y label of a figure: a colour map's y label describes its colours, which the colour
// scale names instead.
void PaperYLabel(const PlotRecord& pd, unsigned char* out) {
    if (pd.colorScale.stops > 0)
        out[0] = 0;
    else
        PaperLabel(pd.yLabel, pd.yUnit, out);
}

void PaperScaleLabel(const PlotRecord& pd, unsigned char* out) {
    PaperLabel(pd.colorScale.label, pd.colorScale.unit, out);
}

// The smallest and largest value of the colour scale.
void ScaleRange(const ColorScale& s, double* lo, double* hi) {
    *lo = s.stop[0].value;
    *hi = s.stop[0].value;
    for (int i = 1; i < s.stops; ++i) {
        *lo = std::fmin(*lo, s.stop[i].value);
        *hi = std::fmax(*hi, s.stop[i].value);
    }
}

// The colour of value on the scale: linear between the two stops around it, the end
// stops' colours beyond them.
ColorRecord ScaleColor(const ColorScale& s, double value) {
    int below = -1, above = -1;
    for (int i = 0; i < s.stops; ++i) {
        const double v = s.stop[i].value;
        if (v <= value && (below < 0 || v > s.stop[below].value)) below = i;
        if (v >= value && (above < 0 || v < s.stop[above].value)) above = i;
    }
    if (below < 0) below = above;
    if (above < 0) above = below;
    const ColorStop &a = s.stop[below], &b = s.stop[above];
    const double f = b.value > a.value ? (value - a.value) / (b.value - a.value) : 0;
    return {a.red + f * (b.red - a.red), a.green + f * (b.green - a.green),
            a.blue + f * (b.blue - a.blue), 1};
}

bool HasColorScale(const PlotRecord& pd) {
    if (pd.colorScale.stops < 2 || pd.colorScale.stops > kMaxColorStops) return false;
    double lo, hi;
    ScaleRange(pd.colorScale, &lo, &hi);
    return hi > lo;
}

double ScaleSpacing(const PlotRecord& pd) {
    double lo, hi;
    ScaleRange(pd.colorScale, &lo, &hi);
    return RoundTickSpacing(hi - lo);
}

// Text turned upright (reading upwards) with its baseline on column h, centred on row v.
void CGUprightChars(const PlotRecord& pd, int h, int v, const unsigned char* text, double size,
                    ContextRef ctx) {
    const int length = text[0];
    const char* chars = reinterpret_cast<const char*>(text + 1);
    toolbox::CGContextSaveGState(ctx);
    toolbox::CGContextTranslateCTM(ctx, h, FlipY(pd, v));
    toolbox::CGContextRotateCTM(ctx, toolbox::kTwoPi / 4);
    ShowAt(ctx, -WidthAtSize(size, chars, length) / 2.0, 0, chars, length);
    toolbox::CGContextRestoreGState(ctx);
}

int WrapPaperLabel(const PaperFont& f, const unsigned char* label, int width, LabelLine* lines) {
    if (label[0] == 0) return 0;
    return WrapLabelAt(f.size, label, width, width, lines, kPaperLabelLines);
}

void LineOf(const unsigned char* label, const LabelLine& l, unsigned char* line) {
    line[0] = static_cast<unsigned char>(l.length);
    std::memcpy(line + 1, label + 1 + l.start, l.length);
}

}  // namespace

void LayOutPaperFigure(PlotRecord& pd, int16_t width, int16_t height) {
    pd.plotRect = {0, 0, height, width};
    pd.plotCGRect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    pd.style = PlotStyle::kPaper;
    pd.lineScale = PaperScale(width, height);
    const PlotMargins m = PaperMargins(pd);
    pd.marginLeft = m.left;
    pd.marginRight = m.right;
    pd.marginTop = m.top;
    pd.marginBottom = m.bottom;
    MapPlotArea(pd, width, height);
}

PlotMargins PaperMargins(const PlotRecord& pd) {
    const int W = pd.plotRect.right, H = pd.plotRect.bottom;
    const PaperFont f = PaperFontOf(pd, 1), title = PaperFontOf(pd, kPaperTitleRatio);
    const int pad = Scaled(pd, kPaperPad), gap = Scaled(pd, kPaperGap),
              tick = Scaled(pd, kPaperTick);
    const double xs = PaperSpacing(pd.xTickSpacing, pd.leftLimit, pd.rightLimit);
    const double ys = PaperSpacing(pd.yTickSpacing, pd.bottomLimit, pd.topLimit);
    const int widestX = WidestPaperNumber(f.size, xs, pd.leftLimit, pd.rightLimit);
    const int widestY = WidestPaperNumber(f.size, ys, pd.bottomLimit, pd.topLimit);

    PlotMargins m;
    // Above: the title, and room for half of the top y number.
    m.top = pad + (pd.title[0] ? title.Line() + gap : 0) + f.ascent / 2 + 1;
    // Below: ticks, numbers and the x label.
    Str255 xLabel, yLabel;
    PaperLabel(pd.xLabel, pd.xUnit, xLabel);
    PaperYLabel(pd, yLabel);
    m.bottom = pad + (widestX > 0 ? tick + gap + f.Line() : 0) + (xLabel[0] ? gap + f.Line() : 0);
    if (widestX == 0 && xLabel[0] == 0) m.bottom = std::max(pad, f.ascent / 2 + 1);
    // Left: the y label's lines (as long as the plot area is high), the numbers and ticks.
    LabelLine lines[kPaperLabelLines];
    const int count = WrapPaperLabel(f, yLabel, std::max(H - m.top - m.bottom, 30), lines);
    m.left =
        pad + (count > 0 ? count * f.Line() + gap : 0) + (widestY > 0 ? widestY + gap + tick : 0);
    m.left = std::max(m.left, pad + widestX / 2 + 1);
    // Right: half of the last x number, or the colour scale with its numbers and label.
    m.right = pad + widestX / 2 + 1;
    if (HasColorScale(pd)) {
        double lo, hi;
        ScaleRange(pd.colorScale, &lo, &hi);
        Str255 scaleLabel;
        PaperScaleLabel(pd, scaleLabel);
        const int widest = WidestPaperNumber(f.size, ScaleSpacing(pd), lo, hi);
        m.right = Scaled(pd, kPaperBarGap + kPaperBarWidth) + tick + gap + widest +
                  (scaleLabel[0] ? gap + f.Line() : 0) + pad;
    }
    // A picture too small for the figure's margins keeps the least ones.
    const PlotMargins least;
    if (m.left + m.right > W - 20) m.left = least.left, m.right = least.right;
    if (m.top + m.bottom > H - 20) m.top = least.top, m.bottom = least.bottom;
    return m;
}

namespace {

void DrawColorScale(const PlotRecord& pd, const PaperFont& f, ContextRef ctx) {
    const ColorScale& s = pd.colorScale;
    const int W = pd.plotRect.right, H = pd.plotRect.bottom;
    const int top = pd.marginTop, bottom = H - pd.marginBottom;
    if (bottom <= top) return;
    const double x0 = W - pd.marginRight + Scaled(pd, kPaperBarGap);
    const double width = Scaled(pd, kPaperBarWidth);
    double lo, hi;
    ScaleRange(s, &lo, &hi);
    // The bar: one strip per row, the smallest value at the bottom; each but the top one
    // reaches half a row into the next, so that no seam shows between them in a vector file.
    const int rows = bottom - top;
    for (int r = 0; r < rows; ++r) {
        const ColorRecord c = ScaleColor(s, lo + (r + 0.5) / rows * (hi - lo));
        toolbox::CGContextSetRGBFillColor(ctx, c.red, c.green, c.blue, 1);
        const toolbox::CGRect strip = {static_cast<float>(x0), static_cast<float>(H - bottom + r),
                                       static_cast<float>(width), r + 1 < rows ? 1.5f : 1.0f};
        toolbox::CGContextFillRect(ctx, strip);
    }
    const ColorRecord& fg = pd.foreColor;
    toolbox::CGContextSetRGBFillColor(ctx, fg.red, fg.green, fg.blue, fg.alpha);
    toolbox::CGContextStrokeRect(ctx, {static_cast<float>(x0), static_cast<float>(H - bottom),
                                       static_cast<float>(width), static_cast<float>(rows)});
    // Ticks and numbers on its right, the label beyond them.
    const int tick = Scaled(pd, kPaperTick), gap = Scaled(pd, kPaperGap);
    const int right = static_cast<int>(std::lround(x0 + width));
    int widest = 0, last = INT32_MIN / 2;
    ForEachPaperTick(ScaleSpacing(pd), lo, hi, [&](double v) {
        const int p = static_cast<int>(std::lround(bottom - (v - lo) / (hi - lo) * rows));
        CGLine(pd, right, p, right + tick, p, ctx);
        if (std::abs(p - last) < f.ascent + 2) return;
        last = p;
        char buf[32];
        const int n = PaperNumber(v, buf);
        widest = std::max(widest, WidthAtSize(f.size, buf, n));
        ShowAt(ctx, right + tick + gap, FlipY(pd, p + f.ascent / 2), buf, n);
    });
    Str255 label;
    PaperScaleLabel(pd, label);
    if (label[0]) {
        LabelLine line[1];
        if (WrapLabelAt(f.size, label, 1 << 20, 1 << 20, line, 1) == 1)
            CGUprightChars(pd, W - Scaled(pd, kPaperPad) - f.descent, (top + bottom) / 2, label,
                           f.size, ctx);
    }
}

void DrawPaperFrame(const PlotRecord& pd, ContextRef ctx) {
    const int W = pd.plotRect.right, H = pd.plotRect.bottom;
    const int mL = pd.marginLeft, mR = pd.marginRight, mT = pd.marginTop, mB = pd.marginBottom;
    const PaperFont f = PaperFontOf(pd, 1), title = PaperFontOf(pd, kPaperTitleRatio);
    const int pad = Scaled(pd, kPaperPad), gap = Scaled(pd, kPaperGap),
              tick = Scaled(pd, kPaperTick);

    ClearToBackground(pd, ctx);
    toolbox::CGContextSetLineWidth(ctx, kPaperAxisWidth * pd.lineScale);

    // The title, centred over the plot area (inside the picture).
    if (pd.title[0]) {
        toolbox::CGContextSelectFont(ctx, "Helvetica", title.size);
        const char* text = reinterpret_cast<const char*>(pd.title + 1);
        const int w = WidthAtSize(title.size, text, pd.title[0]);
        const int left = std::clamp((mL + W - mR - w) / 2, pad, std::max(pad, W - pad - w));
        ShowAt(ctx, left, FlipY(pd, pad + title.ascent), text, pd.title[0]);
    }
    toolbox::CGContextSelectFont(ctx, "Helvetica", f.size);

    // The axes along the plot area's left and bottom edges, ticks outwards.
    toolbox::CGContextBeginPath(ctx);
    CGLine(pd, mL, mT, mL, H - mB, ctx);
    CGLine(pd, mL, H - mB, W - mR, H - mB, ctx);
    {
        const double xs = PaperSpacing(pd.xTickSpacing, pd.leftLimit, pd.rightLimit);
        double lastEdge = -1e9;
        ForEachPaperTick(xs, pd.leftLimit, pd.rightLimit, [&](double v) {
            const int p =
                static_cast<int>(std::lround(pd.originCGX + (v - pd.xOrigin) * pd.xScale));
            if (p < mL - 1 || p > W - mR + 1) return;
            CGLine(pd, p, H - mB, p, H - mB + tick, ctx);
            char buf[32];
            const int n = PaperNumber(v, buf);
            const int w = WidthAtSize(f.size, buf, n);
            const double left = p - w / 2.0;
            if (left < lastEdge + gap) return;
            lastEdge = left + w;
            ShowAt(ctx, left, FlipY(pd, H - mB + tick + gap + f.ascent), buf, n);
        });
    }
    {
        const double ys = PaperSpacing(pd.yTickSpacing, pd.bottomLimit, pd.topLimit);
        int last = INT32_MIN / 2;
        ForEachPaperTick(ys, pd.bottomLimit, pd.topLimit, [&](double v) {
            const int p = static_cast<int>(std::lround(pd.originV + (v - pd.yOrigin) * pd.yScale));
            if (p < mT - 1 || p > H - mB + 1) return;
            CGLine(pd, mL, p, mL - tick, p, ctx);
            if (std::abs(p - last) < f.ascent + 2) return;
            last = p;
            char buf[32];
            const int n = PaperNumber(v, buf);
            ShowAt(ctx, mL - tick - gap - WidthAtSize(f.size, buf, n), FlipY(pd, p + f.ascent / 2),
                   buf, n);
        });
    }
    // The labels: x centred under the plot area, y upright on its left.
    Str255 xLabel, yLabel;
    PaperLabel(pd.xLabel, pd.xUnit, xLabel);
    PaperYLabel(pd, yLabel);
    if (xLabel[0]) {
        const char* text = reinterpret_cast<const char*>(xLabel + 1);
        const int w = WidthAtSize(f.size, text, xLabel[0]);
        ShowAt(ctx, (mL + W - mR - w) / 2, FlipY(pd, H - pad - f.descent), text, xLabel[0]);
    }
    LabelLine lines[kPaperLabelLines];
    const int count = WrapPaperLabel(f, yLabel, std::max(H - mT - mB, 30), lines);
    for (int i = 0; i < count; ++i) {
        unsigned char line[256];
        LineOf(yLabel, lines[i], line);
        CGUprightChars(pd, pad + f.ascent + i * f.Line(), (mT + H - mB) / 2, line, f.size, ctx);
    }
    toolbox::CGContextStrokePath(ctx);

    if (HasColorScale(pd)) {
        toolbox::CGContextSetLineWidth(ctx, kPaperAxisWidth * pd.lineScale);
        toolbox::CGContextBeginPath(ctx);
        DrawColorScale(pd, f, ctx);
        toolbox::CGContextStrokePath(ctx);
    }

    toolbox::CGContextSetLineWidth(ctx, 1);
    toolbox::CGContextSetRGBStrokeColor(ctx, 0, 0, 0, 1);
    toolbox::CGContextSetRGBFillColor(ctx, 0, 0, 0, 1);
}

}  // namespace

void DrawFrame(const PlotRecord& pd, ContextRef ctx) {
    if (pd.style == PlotStyle::kPaper) {
        DrawPaperFrame(pd, ctx);
        return;
    }
    const int L = pd.plotRect.left;
    const int W = pd.plotRect.right, H = pd.plotRect.bottom;
    const int mL = pd.marginLeft, mR = pd.marginRight, mT = pd.marginTop, mB = pd.marginBottom;

    const FontMetrics fm = MetricsOf(pd);
    const int ascent = fm.ascent, descent = fm.descent;

    const Sides sides = SidesOf(pd);
    const bool xAxisLow = sides.xAxisLow, yAxisRight = sides.yAxisRight;
    const double xStart = XStart(pd), yStart = YStart(pd);

    toolbox::CGContextSelectFont(ctx, "Helvetica", pd.textSize);
    ClearToBackground(pd, ctx);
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

// [SECTION] layout for a content size

void ComputeWindowData(PlotRecord& pd, int16_t width, int16_t height) {
    ComputeWindowData(pd, width, height, PlotStyle::kScreen);
}

void ComputeWindowData(PlotRecord& pd, int16_t width, int16_t height, PlotStyle style) {
    if (style == PlotStyle::kPaper) {
        LayOutPaperFigure(pd, width, height);
        return;
    }
    pd.plotRect = {0, 0, height, width};
    pd.plotCGRect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    pd.style = PlotStyle::kScreen;
    pd.lineScale = 1;
    // First with the least margins, which place the axes; then with the margins that the
    // tick numbers and labels of that layout need (the fixed 40 and 17 pixels clipped
    // wide numbers such as 1.8E+04 at the window's edge).
    const PlotMargins least;
    pd.marginLeft = least.left;
    pd.marginRight = least.right;
    pd.marginTop = least.top;
    pd.marginBottom = least.bottom;
    MapPlotArea(pd, width, height);
    const PlotMargins m = FrameMargins(pd);
    if (m.left == least.left && m.right == least.right && m.top == least.top &&
        m.bottom == least.bottom)
        return;
    pd.marginLeft = m.left;
    pd.marginRight = m.right;
    pd.marginTop = m.top;
    pd.marginBottom = m.bottom;
    MapPlotArea(pd, width, height);
}

void SelectPlotPort(int plot) { AppSession().Front().SelectPlotPort(plot); }

void StartPlot(int plot, ContextRef ctx) {
    CheckPlotNumber(plot);
    SelectPlotPort(plot);
    DrawFrame(AppPlotRecords().pData[plot], ctx);
}

}  // namespace shell
