// Plot records: one PlotRecord per plot in pData, indexed by plot number, with the
// window, port and drawing context of each plot in myWindow, myPort and windowCtx.
//
// The record is the single place where a plot lives: the model's definition (title,
// labels, limits, ticks, origin, font size, visibility, time axis, table count), the
// geometry that SetWindowData derives from the window size, the bookkeeping of the item
// tables and the drawing state.
#pragma once

#include <cstdint>

#include "numerics/color.h"
#include "shell/base/desk.h"  // myWindow, myPort, windowCtx, sItem
#include "shell/base/limits.h"
#include "shell/base/pstring.h"
#include "toolbox/types.h"

namespace shell {

using numerics::ColorRecord;

// How a plot is laid out: as its window shows it, or as a figure for a paper (text and
// lines scaled with the picture, the title, axis labels with their units, a colour scale
// beside a colour map).
enum class PlotStyle { kScreen, kPaper };

// The colour scale of a colour map, as the model defines it: the data values at which its
// colour ramp has its stops (linear in between), the quantity's name and its unit. Paper
// figures draw it beside the map; stops = 0 for a plot that is no colour map.
inline constexpr int kMaxColorStops = 8;
struct ColorStop {
    double value;
    double red, green, blue;
};
struct ColorScale {
    int32_t stops = 0;
    ColorStop stop[kMaxColorStops];  // the first stops entries are set
    Str255 label{};
    Str255 unit{};
};

struct PlotRecord {
    toolbox::Rect plotRect;  // content rect, local pixels: (0, 0, height, width). Derived.
    toolbox::CGRect
        plotCGRect;         // the same for the drawing context: (0, 0, width, height). Derived.
    Str255 title{};         // window title and Window menu item
    int32_t textSize = 12;  // points, tick numbers and labels
    bool visible = false;   // shown; while false nothing is drawn or stored
    bool timeAxis = false;  // x spans the run: 0 to duration, following it
    int32_t numberOfTables = 0;  // item tables; fixed after start-up
    int32_t originV = 0;         // window row of the x axis (value yOrigin). Derived.
    double originCGY = 0;        // the same row upwards from the bottom: height - originV. Derived.
    int32_t originH = 0;         // window column of the y axis (value xOrigin). Derived.
    double originCGX = 0;        // equal to originH. Derived.
    double xOrigin = 0;          // data x at which the y axis stands
    double yOrigin = 0;          // data y at which the x axis stands
    // The plot area's margins in pixels: 40, 40, 17, 17 at least, wider where the tick
    // numbers and labels need room (FrameMargins). Derived.
    int32_t marginLeft = 40, marginRight = 40, marginTop = 17, marginBottom = 17;
    double leftLimit = 0;   // data x at the left edge of the plot area (column marginLeft)
    double rightLimit = 0;  // data x at the right edge (column width - marginRight)
    double xScale =
        0;  // pixels per x unit: (width - left and right margins) / (right - left). Derived.
    double bottomLimit = 0;   // data y at the bottom edge (row height - marginBottom)
    double topLimit = 0;      // data y at the top edge (row marginTop)
    double yScale = 0;        // rows per y unit: (margins - height) / (top - bottom). Derived.
    double xTickSpacing = 0;  // data units between x ticks; must be positive
    double yTickSpacing = 0;  // data units between y ticks; must be positive
    Str255 xLabel{};
    Str255 yLabel{};
    Str255 xUnit{};  // the unit of the x values ("s"), empty where the model names none
    Str255 yUnit{};  // the same for y ("mV")
    ColorScale colorScale;
    PlotStyle style = PlotStyle::kScreen;  // the style the geometry was laid out in. Derived.
    // Item sizes (line widths, dot and box sides) are multiplied by it: 1 for the screen, the
    // picture's scale in a paper figure. Derived.
    double lineScale = 1;
    uint64_t lastDrawTime = 0;         // UpTime of the last drawing; throttles DrawWindowNow
    bool redrawFrame = false;          // the next incremental drawing first redraws the frame
    int32_t* tableCapacity = nullptr;  // per table: capacity in entries
    int32_t* tableCount =
        nullptr;  // per table: entries stored since reset; next write and read position
    int32_t* tableDrawn = nullptr;  // per table: entries already drawn incrementally
    int32_t* tableTotal = nullptr;  // per table: entries made since emptied, counting refused ones
    unsigned char* tableHold = nullptr;  // per table: held (bool bytes)
    double** tableX = nullptr;           // per table: x column
    double** tableY = nullptr;           // per table: y column
    int16_t** tableKind = nullptr;       // per table: item kind column
    double** tableItemSize = nullptr;    // per table: size column (line width, diameter, side)
    ColorRecord** tableColor = nullptr;  // per table: colour column
    ColorRecord backColor{1, 1, 1, 1};
    ColorRecord foreColor{0, 0, 0, 1};
};

// The plot records of a session (Session::plotRecords): one PlotRecord per plot.
struct PlotRecords {
    int32_t numberOfPlots = kMaxPlots;  // 9; every loop over plots runs 0 to numberOfPlots - 1
    PlotRecord pData[kMaxPlots];
};
// The application session's plot records, the ones the plot engine draws (made at the
// first call; they live as long as the program).
PlotRecords& AppPlotRecords();

// The plot-number guard of every plot operation: "Bad reference to plot" (fatal)
// unless 0 <= plot < numberOfPlots.
void CheckPlotNumber(int plot);

// True when the plot's definition cannot be drawn, after one warning naming the first
// problem (x limits, y limits, x ticks, y ticks) and with sItem set to that value's
// adjust-dialog item (7, 21, 13, 23); false when it is drawable.
bool CheckPlotData(int plot);
// The first problem CheckPlotData would warn about, without warning: its text and the
// adjust-dialog item; a null message when the definition is drawable.
struct PlotDataProblem {
    const char* message = nullptr;
    int16_t item = 0;
};
PlotDataProblem FindPlotDataProblem(const PlotRecord& pd);

}  // namespace shell
