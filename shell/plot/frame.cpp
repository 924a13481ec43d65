// The plot frame: background, axes, ticks with their numbers, axis labels; the text and
// line routines it is drawn with; the mapping between data values and window pixels.
#include "shell/plot/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
double FlipY(int plot, int v) {
    return static_cast<double>(pData[plot].plotRect.bottom) - Saturate16(v);
}

void ShowAt(ContextRef ctx, double x, double y, const char* text, int length) {
    toolbox::CGContextShowTextAtPoint(ctx, x, y, text, length);
}

int TextWidth(ContextRef ctx, const char* text, int length) {
    return static_cast<int>(toolbox::CGContextTextWidth(ctx, text, length));
}

// Alignment of a text on h: 0 starts there, 1 centres, 2 ends there.
void CGText(int plot, int h, int v, const char* text, int length, int align, ContextRef ctx) {
    int x = Saturate16(h);
    if (align == 1) x -= TextWidth(ctx, text, length) / 2;
    if (align == 2) x -= TextWidth(ctx, text, length);
    ShowAt(ctx, x, FlipY(plot, v), text, length);
}

void CGNums(int plot, int h, int v, double value, int align, ContextRef ctx) {
    char buf[256];
    int n = FormatNumber(value, buf);
    CGText(plot, h, v, buf, n, align, ctx);
}

void CGChars(int plot, int h, int v, const unsigned char* text, int align, ContextRef ctx) {
    char buf[256];
    int n = text[0];
    std::memcpy(buf, text + 1, n);
    buf[n] = 0;
    CGText(plot, h, v, buf, n, align, ctx);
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
    toolbox::CGContextMoveToPoint(ctx, Saturate16(hFrom), FlipY(plot, vFrom));
    toolbox::CGContextAddLineToPoint(ctx, Saturate16(hTo), FlipY(plot, vTo));
}

void CGDrawNums(int plot, int h, int v, double value, ContextRef ctx) {
    CGNums(plot, h, v, value, 0, ctx);
}
void CGCenterNums(int plot, int h, int v, double value, ContextRef ctx) {
    CGNums(plot, h, v, value, 1, ctx);
}
void CGRightNums(int plot, int h, int v, double value, ContextRef ctx) {
    CGNums(plot, h, v, value, 2, ctx);
}
void CGDrawChars(int plot, int h, int v, const unsigned char* text, ContextRef ctx) {
    CGChars(plot, h, v, text, 0, ctx);
}
void CGCenterChars(int plot, int h, int v, const unsigned char* text, ContextRef ctx) {
    CGChars(plot, h, v, text, 1, ctx);
}
void CGRightChars(int plot, int h, int v, const unsigned char* text, ContextRef ctx) {
    CGChars(plot, h, v, text, 2, ctx);
}

void DrawChars(int h, int v, const unsigned char* text) { QDText(h, v, text, 0); }
void CenterChars(int h, int v, const unsigned char* text) { QDText(h, v, text, 1); }
void DrawNums(int h, int v, double value) { QDNums(h, v, value, 0); }
void CenterNums(int h, int v, double value) { QDNums(h, v, value, 1); }
void RightNums(int h, int v, double value) { QDNums(h, v, value, 2); }

void DrawDigits(int h, int v, double value, int n) {
    char buf[256];
    int len = std::snprintf(buf, sizeof buf, "%.20G", value);
    if (len < 0) len = 0;
    if (n < 0) n = 0;
    if (len > n) len = n;
    Str255 p;
    ToPString(buf, len, p);
    toolbox::MoveTo(static_cast<int16_t>(Saturate16(h)), static_cast<int16_t>(Saturate16(v)));
    toolbox::DrawString(p);
}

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

}  // namespace

void StartPlot(int plot, ContextRef ctx) {
    CheckPlotNumber(plot);
    PlotRecord& pd = pData[plot];
    const int T = pd.plotRect.top, L = pd.plotRect.left;
    const int W = pd.plotRect.right, H = pd.plotRect.bottom;

    toolbox::SetPortWindowPort(myWindow[plot]);
    toolbox::TextSize(pd.textSize);
    toolbox::FontInfo fi;
    toolbox::GetFontInfo(&fi);
    const int ascent = fi.ascent, descent = fi.descent;

    // Widened so that the sums below cannot overflow for an origin far off the window.
    const int64_t oH = pd.originH, oV = pd.originV;
    const bool xAxisLow = 2 * oV >= T + H;
    const bool yAxisRight = 2 * oH > L + W;

    double xStart = pd.xOrigin;
    if (oH <= 39) xStart = pd.leftLimit - pd.xTickSpacing;
    if (oH > W - 40) xStart = pd.rightLimit + pd.xTickSpacing;
    double yStart = pd.yOrigin;
    if (oV <= 16) yStart = pd.bottomLimit - pd.yTickSpacing;
    if (oV > H - 17) yStart = pd.topLimit + pd.yTickSpacing;

    toolbox::CGContextSelectFont(ctx, "Helvetica", pd.textSize);
    const ColorRecord& b = pd.backColor;
    toolbox::CGContextSetRGBFillColor(ctx, b.red, b.green, b.blue, b.alpha);
    toolbox::CGContextFillRect(ctx, pd.plotCGRect);
    const ColorRecord& f = pd.foreColor;
    toolbox::CGContextSetRGBFillColor(ctx, f.red, f.green, f.blue, f.alpha);
    toolbox::CGContextSetRGBStrokeColor(ctx, f.red, f.green, f.blue, f.alpha);
    toolbox::CGContextBeginPath(ctx);

    const int aH = Saturate16(oH), aV = Saturate16(oV);  // axis positions as drawn
    CGLine(plot, aH, 17, aH, H - 17, ctx);
    CGLine(plot, 40, aV, W - 40, aV, ctx);

    // x ticks and numbers
    {
        const int tickEnd = xAxisLow ? aV + 3 : aV - 3;
        const int base = xAxisLow ? aV + ascent + 3 : aV - 5;
        const double sp = pd.xTickSpacing;
        const double hi = std::fmax(pd.leftLimit, pd.rightLimit);
        const double lo = std::fmin(pd.leftLimit, pd.rightLimit);
        auto tick = [&](double v) {
            const int32_t p = TruncToInt32(pd.originH + (v - pd.xOrigin) * pd.xScale);
            if (p >= 40 && p <= W - 40) {
                CGLine(plot, p, aV, p, tickEnd, ctx);
                CGCenterNums(plot, p, base, v, ctx);
            }
        };
        if (sp > 0) {
            int n = 0;
            for (double v = xStart + sp; v <= hi && n < kMaxTickSteps; v += sp, ++n) tick(v);
            n = 0;
            for (double v = xStart - sp; v >= lo && n < kMaxTickSteps; v -= sp, ++n) tick(v);
        }
    }
    // y ticks and numbers
    {
        const int tickEnd = yAxisRight ? aH + 3 : aH - 3;
        const double sp = pd.yTickSpacing;
        const double hi = std::fmax(pd.bottomLimit, pd.topLimit);
        const double lo = std::fmin(pd.bottomLimit, pd.topLimit);
        auto tick = [&](double v) {
            const int32_t p = TruncToInt32(pd.originV + (v - pd.yOrigin) * pd.yScale);
            if (p >= 17 && p <= H - 17) {
                CGLine(plot, aH, p, tickEnd, p, ctx);
                if (yAxisRight)
                    CGDrawNums(plot, aH + 5, p + ascent / 2, v, ctx);
                else
                    CGRightNums(plot, aH - 5, p + ascent / 2, v, ctx);
            }
        };
        if (sp > 0) {
            int n = 0;
            for (double v = yStart + sp; v <= hi && n < kMaxTickSteps; v += sp, ++n) tick(v);
            n = 0;
            for (double v = yStart - sp; v >= lo && n < kMaxTickSteps; v -= sp, ++n) tick(v);
        }
    }
    // labels
    {
        const int yBase = xAxisLow ? ascent : H - descent;
        if (yAxisRight)
            CGRightChars(plot, aH, yBase, pd.yLabel, ctx);
        else
            CGDrawChars(plot, aH, yBase, pd.yLabel, ctx);
        const int xBase = xAxisLow ? aV : aV + ascent;
        // A label longer than the 35 pixels beside the axis end moves inward so that it
        // stays whole inside the picture.
        const int xLabelWidth =
            TextWidth(ctx, reinterpret_cast<const char*>(pd.xLabel + 1), pd.xLabel[0]);
        if (yAxisRight)
            CGRightChars(plot, std::max(L + 35, xLabelWidth), xBase, pd.xLabel, ctx);
        else
            CGDrawChars(plot, std::min(W - 35, W - xLabelWidth - 1), xBase, pd.xLabel, ctx);
    }

    toolbox::CGContextStrokePath(ctx);
    toolbox::CGContextSetLineWidth(ctx, 1);
    toolbox::CGContextSetRGBStrokeColor(ctx, 0, 0, 0, 1);
    toolbox::CGContextSetRGBFillColor(ctx, 0, 0, 0, 1);
}

}  // namespace shell
