// The plot frame's helpers: text and line routines that take window pixels (h right,
// v down) and draw on a drawing context (y up), the mapping between data values and
// window pixels, and the layout of a plot for a content of a given size.
//
// Numbers are shown with "%.4G". Widths for centring and right alignment are measured
// in the context's font.
#pragma once

#include <cstdint>

#include "shell/base/saturate.h"
#include "toolbox/types.h"

namespace shell {

// Lines and text on a plot's context; (h, v) is flipped with the plot's content height.
void CGLine(int plot, int hFrom, int vFrom, int hTo, int vTo, toolbox::ContextRef ctx);
void CGDrawNums(int plot, int h, int v, double value, toolbox::ContextRef ctx);
void CGCenterNums(int plot, int h, int v, double value, toolbox::ContextRef ctx);
void CGRightNums(int plot, int h, int v, double value, toolbox::ContextRef ctx);
void CGDrawChars(int plot, int h, int v, const unsigned char* text, toolbox::ContextRef ctx);
void CGRightChars(int plot, int h, int v, const unsigned char* text, toolbox::ContextRef ctx);

// Data to window pixels and back (no plot-number check: callers pass valid plots).
int16_t PointOfx(int plot, double x);
int16_t PointOfy(int plot, double y);
double ValueOfx(int plot, int h);
double ValueOfy(int plot, int v);

// The plot area's margins: at least 40 pixels left and right and 17 at the top and bottom,
// more where the widest tick number (measured in the plot's font), a long x label or the
// lines of the y label need it. Computed from a record whose geometry was derived with
// the least margins (the axes' sides and the y axis's column come from it).
struct PlotMargins {
    int left = 40, right = 40, top = 17, bottom = 17;
};
struct PlotRecord;
PlotMargins FrameMargins(const PlotRecord& pd);

// A tick spacing at or beyond this marks an axis without a scale (the colour maps': 1e10).
inline constexpr double kNoScaleSpacing = 1e9;
// A spacing of 1, 2, 2.5 or 5 times a power of ten giving about five ticks over span.
double RoundTickSpacing(double span);
// The tick spacing of an axis from a to b in a picture: every axis with a scale gets
// numbers, so a spacing wider than the axis (the rasters' cell axes) becomes a round one;
// the definition's otherwise, and on axes without a scale.
double PictureTickSpacing(double spacing, double a, double b);

// Derives the mapping (xScale, yScale, originH, originV, originCGX, originCGY) from the
// limits, the origin values and the record's margins, for a content of width x height.
void MapPlotArea(PlotRecord& pd, int16_t width, int16_t height);
// Lays the record out as a paper figure of width x height: plotRect, style, lineScale,
// PaperMargins and the mapping.
void LayOutPaperFigure(PlotRecord& pd, int16_t width, int16_t height);

// The layout of a plot for a content of width x height pixels, as a window of that size
// shows it (SetWindowData's arithmetic) or, with kPaper, as a paper figure (PaperMargins,
// lineScale; the window's next SetWindowData lays it out for the screen again).
enum class PlotStyle;
void ComputeWindowData(PlotRecord& pd, int16_t width, int16_t height);
void ComputeWindowData(PlotRecord& pd, int16_t width, int16_t height, PlotStyle style);

// A paper figure of width x height is laid out as a figure of 360 x 270 scaled up (or down)
// to fit: text, ticks and lines are that many times their screen size, so that 12-point
// text of a picture printed 85 mm wide reads as 8 points. Returns the scale.
double PaperScale(int width, int height);
// The plot area's margins of a paper figure (pd.plotRect and lineScale set): the title
// above, the y label (turned upright) and numbers on the left, the x numbers and label
// below, and the colour scale on the right of a colour map.
PlotMargins PaperMargins(const PlotRecord& pd);

// The "%.4G" text of value into buf (256 bytes); returns its length.
int FormatNumber(double value, char* buf);

}  // namespace shell
