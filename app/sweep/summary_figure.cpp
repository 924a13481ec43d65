// The summary's figures (the picture library): drawn by piriform-sweep-figures.
#include "app/sweep/summary_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "shell/base/atomic_file.h"
#include "toolbox/draw.h"
#include "toolbox/export.h"
#include "toolbox/picture_app.h"

namespace sweep {

// ---- the figures ----
namespace {

using toolbox::ContextRef;

constexpr int kWidth = 720, kHeight = 480;  // points (PNG: pixels at scale 2)
constexpr double kTextSize = 14;
// Margins around the plot area, with y counted upwards from the bottom edge. Without a legend the
// area runs from x = 84 to 696 and from y = 58 to 434.
constexpr int kLeft = 84, kBottom = 58, kTop = 46;
// Colours of the lines, told apart also in grey print.
constexpr double kPalette[][3] = {{0.00, 0.45, 0.70}, {0.84, 0.37, 0.00}, {0.00, 0.62, 0.45},
                                  {0.80, 0.47, 0.65}, {0.34, 0.71, 0.91}, {0.90, 0.62, 0.00},
                                  {0.00, 0.00, 0.00}, {0.60, 0.60, 0.60}};

// About six steps of 1, 2, 2.5 or 5 times a power of ten over lo..hi.
double NiceStep(double lo, double hi) {
    // Needs hi > lo, since the logarithm is taken of their difference. For 0..10 raw is 1.67 and
    // power is 1, so the step is 2; for 0..50 raw is 8.33, above 5 * 1, so the loop finds nothing
    // and the step is 10.
    const double raw = (hi - lo) / 6;
    const double power = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

std::string Short(double v) {
    char buf[64];
    // Ticks are reached by repeated addition, so the one at zero can come out as something like
    // 1e-17; anything below 1e-12 in size is printed as 0.
    std::snprintf(buf, sizeof buf, "%.6G", std::fabs(v) < 1e-12 ? 0.0 : v);
    return buf;
}

// A key's value as the legend shows it: a button on or off, a number.
std::string ShownValue(const std::string& key, double v) {
    if (key.rfind("button", 0) == 0) return v != 0 ? "on" : "off";
    return Short(v);
}

// align 1 centres the text on x, 2 ends it at x, and other values start it there.
void Text(ContextRef ctx, double x, double y, const std::string& text, int align) {
    const double w = toolbox::CGContextTextWidth(ctx, text.data(), static_cast<int>(text.size()));
    toolbox::CGContextShowTextAtPoint(ctx,
                                      x - (align == 1   ? w / 2
                                           : align == 2 ? w
                                                        : 0),
                                      y, text.data(), static_cast<int>(text.size()));
}

// Only adds a segment to the current path; nothing appears until the caller strokes it.
void Line(ContextRef ctx, double x0, double y0, double x1, double y1) {
    toolbox::CGContextMoveToPoint(ctx, x0, y0);
    toolbox::CGContextAddLineToPoint(ctx, x1, y1);
}

std::string ShownName(const std::string& key) {
    return key.rfind("param_", 0) == 0 ? key.substr(6) : key;
}

// Needs at least one key, at least one point and r within results, as SummaryFigure checks first.
// The data ranges and the legend's width are worked out before any drawing, because both fix the
// scales that every later coordinate goes through.
void DrawFigure(const Summary& s, size_t r, ContextRef ctx) {
    // The lines: one per value of the keys after the first, points sorted by the first.
    std::map<std::vector<double>, std::vector<const Summary::Point*>> lines;
    // The map sorts its keys by value, so this list remembers the order of first appearance. A
    // line's position here selects its colour, its legend row and its entry in names.
    std::vector<std::vector<double>> order;
    for (const Summary::Point& p : s.points) {
        // With a single key this is empty, so all points share one line and no legend is drawn.
        const std::vector<double> rest(p.key.begin() + 1, p.key.end());
        if (!lines.count(rest)) order.push_back(rest);
        lines[rest].push_back(&p);
    }
    double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
    for (const Summary::Point& p : s.points) {
        xlo = std::min(xlo, p.key[0]);
        xhi = std::max(xhi, p.key[0]);
        // A NaN standard error, as from a single row, counts as no bar, so it cannot spoil the
        // range. A mean of 5 with an error of 1 stretches the range to 4..6.
        const double e = std::isfinite(p.sem[r]) ? p.sem[r] : 0;
        ylo = std::min(ylo, p.mean[r] - e);
        yhi = std::max(yhi, p.mean[r] + e);
    }
    // A single value has no extent, and X or Y would divide by zero; 3 alone becomes 2..4.
    if (!(xhi > xlo)) xlo -= 1, xhi += 1;
    if (!(yhi > ylo)) ylo -= 1, yhi += 1;
    // Both margins are computed before a bound moves, so they are equal on the two sides: 0..10 on
    // the x axis becomes -0.5..10.5.
    const double xpad = (xhi - xlo) * 0.05, ypad = (yhi - ylo) * 0.08;
    xlo -= xpad, xhi += xpad, ylo -= ypad, yhi += ypad;

    // The font has to be selected before the legend names are measured, since their width decides
    // where the plot area ends.
    toolbox::CGContextSelectFont(ctx, "Helvetica", kTextSize);
    const bool legend = order.size() > 1;
    double legendWidth = 0;
    std::vector<std::string> names;
    for (const std::vector<double>& rest : order) {
        std::string name;
        for (size_t k = 0; k < rest.size(); ++k)
            name += (k ? ", " : "") + ShownName(s.keys[k + 1]) + " " +
                    ShownValue(s.keys[k + 1], rest[k]);
        names.push_back(name);
        legendWidth = std::max(legendWidth, toolbox::CGContextTextWidth(
                                                ctx, name.data(), static_cast<int>(name.size())));
    }
    // The 40 makes room for the legend's line sample, which spans right + 16 to right + 40. Names
    // start at right + 46 and the widest ends at x = 702, inside the page width of 720.
    const double right = kWidth - 24 - (legend ? legendWidth + 40 : 0);
    const double bottom = kBottom, top = kHeight - kTop, left = kLeft;
    // Linear map from data to page. With a range of -0.5..10.5 and an area from 84 to 696, the
    // value 5 lies halfway and lands at 390.
    auto X = [&](double x) { return left + (x - xlo) / (xhi - xlo) * (right - left); };
    auto Y = [&](double y) { return bottom + (y - ylo) / (yhi - ylo) * (top - bottom); };

    toolbox::CGContextSetRGBFillColor(ctx, 1, 1, 1, 1);
    toolbox::CGContextFillRect(ctx, {0, 0, kWidth, kHeight});
    toolbox::CGContextSetRGBFillColor(ctx, 0, 0, 0, 1);
    toolbox::CGContextSetRGBStrokeColor(ctx, 0, 0, 0, 1);
    toolbox::CGContextSetLineWidth(ctx, 1.2);
    // The axes and all ticks are collected in one path and stroked together after the two loops.
    toolbox::CGContextBeginPath(ctx);
    Line(ctx, left, bottom, right, bottom);
    Line(ctx, left, bottom, left, top);
    const double xs = NiceStep(xlo, xhi), ys = NiceStep(ylo, yhi);
    // Starts at the first multiple of the step inside the range. For -0.5..10.5 the step is 2 and
    // the ceiling is 0, so the ticks are 0, 2, 4, 6, 8 and 10.
    for (double v = std::ceil(xlo / xs) * xs; v <= xhi; v += xs) {
        Line(ctx, X(v), bottom, X(v), bottom - 5);
        Text(ctx, X(v), bottom - 8 - kTextSize, ShownValue(s.keys[0], v), 1);
    }
    for (double v = std::ceil(ylo / ys) * ys; v <= yhi; v += ys) {
        Line(ctx, left, Y(v), left - 5, Y(v));
        Text(ctx, left - 8, Y(v) - kTextSize * 0.35, Short(v), 2);
    }
    toolbox::CGContextStrokePath(ctx);
    const std::string& column = s.results[r];
    Text(ctx, (left + right) / 2, 14, ShownName(s.keys[0]), 1);
    Text(ctx, left - 60, top + 14, column + ": mean and standard error", 0);

    for (size_t l = 0; l < order.size(); ++l) {
        // A sorted copy: swept values may come in an order such as 3, 1, 2, and the line would
        // otherwise run back over itself.
        std::vector<const Summary::Point*> points = lines[order[l]];
        std::sort(
            points.begin(), points.end(),
            [](const Summary::Point* a, const Summary::Point* b) { return a->key[0] < b->key[0]; });
        // The palette has eight colours and wraps round, so the ninth line repeats the first
        // colour.
        const double* c = kPalette[l % (sizeof kPalette / sizeof kPalette[0])];
        toolbox::CGContextSetRGBStrokeColor(ctx, c[0], c[1], c[2], 1);
        toolbox::CGContextSetLineWidth(ctx, 2);
        toolbox::CGContextBeginPath(ctx);
        for (size_t i = 0; i < points.size(); ++i) {
            const double x = X(points[i]->key[0]), y = Y(points[i]->mean[r]);
            if (i == 0)
                toolbox::CGContextMoveToPoint(ctx, x, y);
            else
                toolbox::CGContextAddLineToPoint(ctx, x, y);
        }
        toolbox::CGContextStrokePath(ctx);
        toolbox::CGContextSetLineWidth(ctx, 1.5);
        toolbox::CGContextBeginPath(ctx);
        // Flat pairs x0, y0, x1, y1, hence size / 2 discs below. A point is added before the check
        // on its error, so one without an error bar still gets its disc.
        std::vector<float> xy;
        for (const Summary::Point* p : points) {
            const double x = X(p->key[0]), y = Y(p->mean[r]);
            xy.push_back(static_cast<float>(x));
            xy.push_back(static_cast<float>(y));
            if (!std::isfinite(p->sem[r])) continue;
            const double lo = Y(p->mean[r] - p->sem[r]), hi = Y(p->mean[r] + p->sem[r]);
            Line(ctx, x, lo, x, hi);
            Line(ctx, x - 5, lo, x + 5, lo);
            Line(ctx, x - 5, hi, x + 5, hi);
        }
        toolbox::CGContextStrokePath(ctx);
        // Drawn after the line and the bars, so the discs lie on top of both.
        toolbox::CGContextFillDiscs(ctx, xy.data(), static_cast<int>(xy.size() / 2), 7, c[0], c[1],
                                    c[2], 1);
        if (legend) {
            // Legend rows go downwards 22 points apart: the first baseline is at 424, the second
            // at 402. The sample line sits 5 above the baseline, near the middle of the letters.
            const double ly = top - 10 - 22 * static_cast<double>(l);
            toolbox::CGContextBeginPath(ctx);
            toolbox::CGContextSetLineWidth(ctx, 2);
            Line(ctx, right + 16, ly + 5, right + 40, ly + 5);
            toolbox::CGContextStrokePath(ctx);
            toolbox::CGContextSetRGBFillColor(ctx, 0, 0, 0, 1);
            Text(ctx, right + 46, ly, names[l], 0);
        }
    }
    toolbox::CGContextFlush(ctx);
}

// Pictures need Qt's fonts and images; the sweep starts them only when it draws.
void StartPictures() {
    // Static because Qt's application object keeps using argc and argv after the call that
    // received them.
    static int argc = 1;
    static char name[] = "piriform-sweep";
    static char* argv[] = {name, nullptr};
    toolbox::StartPictures(&argc, argv);
}

}  // namespace

bool SummaryFigure(const Summary& s, size_t r, FigureFormat format, std::string* bytes) {
    if (r >= s.results.size() || s.points.empty() || s.keys.empty()) return false;
    StartPictures();
    // A Pascal string: the length in the first byte, then the characters. The cut at 255 is both
    // the largest length one byte can hold and what fits after it in the 256 bytes.
    unsigned char title[256];
    const std::string t = "piriform sweep: " + s.results[r];
    title[0] = static_cast<unsigned char>(std::min<size_t>(t.size(), 255));
    std::copy(t.begin(), t.begin() + title[0], title + 1);
    if (format == FigureFormat::kPng) {
        ContextRef ctx = toolbox::CreateImageContext(kWidth, kHeight, 2);
        if (!ctx) return false;
        DrawFigure(s, r, ctx);
        // The result is held back so that the context is released whether or not the encoding
        // worked.
        const bool ok = toolbox::ImageContextPNG(ctx, bytes);
        toolbox::ReleaseContext(ctx);
        return ok;
    }
    ContextRef ctx = format == FigureFormat::kSvg
                         ? toolbox::CreateSVGContext(kWidth, kHeight, title)
                         : toolbox::CreatePDFContext(kWidth, kHeight, title);
    if (!ctx) return false;
    DrawFigure(s, r, ctx);
    return toolbox::CloseDocumentContext(ctx, bytes);
}

bool WriteSummaryFigures(const Summary& s, FigureFormat format, const std::string& dir,
                         std::string* error) {
    const std::string ext = std::string(".") + FigureFormatName(format);
    // Stops at the first figure that fails; those already written stay in the folder. A summary
    // without result columns writes nothing and succeeds.
    for (size_t r = 0; r < s.results.size(); ++r) {
        std::string bytes;
        const std::string path = dir + "/summary-" + s.results[r] + ext;
        if (!SummaryFigure(s, r, format, &bytes)) {
            *error = "cannot draw '" + path + "'";
            return false;
        }
        if (!shell::WriteFileAtomic(path, bytes, error)) return false;
    }
    return true;
}

}  // namespace sweep
