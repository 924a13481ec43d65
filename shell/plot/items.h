// Item tables and item makers: the plotting interface the shell offers to models.
//
// Items are stored, not drawn: each maker appends one or two entries (x, y, kind, size,
// colour) to a plot's item table. A maker called for a hidden plot stores nothing. When
// a table has no room the item is dropped whole and tableTotal counts it; the run's end
// reports the overflow on the console and clamps the total.
#pragma once

#include <climits>
#include <cstdint>

#include "numerics/color.h"

namespace shell {

struct Session;

using numerics::ColorRecord;

// Item kind codes stored in tableKind.
enum : short {
    kLineItem = 1,
    kSegStartItem = 2,
    kSegEndItem = 3,
    kBoxItem = 4,
    kFramedBoxItem = 5,
    kDotItem = 6,
    kFramedDotItem = 7,
    kRectItem = 8,
    kFramedRectItem = 9,
    kMultiSegStartItem = 10,
    kMultiSegEndItem = 11,
    kCircItem = 12,
};

// Makes the per-table columns and counters of `plot` for its numberOfTables tables, all
// empty and none held, and sets up each table whose tableCapacity is above 0.
void MakePlotTables(int plot);
// A shown plot's start-up (once, after the model's definitions): its definition checked
// ("Bad Plot Data", fatal, when it cannot be drawn) and its tables made.
void SetUpPlotTables(int plot);
// (Re)makes table `table` of `plot` with `capacity` entries and empties it (hold kept).
void SetUpTable(int plot, int table, int capacity);
// Stores (x, y) at entry tableCount and advances it; "Table is full" (fatal) at capacity.
void IntoTable(int plot, int table, double x, double y);
// Reads entry tableCount into x, y and advances it; "Reading beyond table" (fatal) at capacity.
void OutOfTable(int plot, int table, double* x, double* y);

// The makers. Each checks plot and item ("Bad reference to plot", "Bad reference to plot
// item", fatal), stores nothing for a hidden plot, and stores all entries of its item or
// none. Sizes are in pixels unless said otherwise; positions are data values.

// The next point of a polyline: a line of `width` from the previous line entry of the table.
void MakeLine(int plot, int item, double x, double y, double width, ColorRecord colour);
// A segment from (x1, y1) to (x2, y2), two entries.
void MakeSeg(int plot, int item, double x1, double y1, double x2, double y2, double width,
             ColorRecord colour);
// A segment like MakeSeg that drawing batches with its neighbours into one path.
void MakeMultiSeg(int plot, int item, double x1, double y1, double x2, double y2, double width,
                  ColorRecord colour);
// A circle outline of `radius` (data x units) around (x, y), line `width`; two entries.
void MakeCirc(int plot, int item, double x, double y, double radius, double width,
              ColorRecord colour);
// A filled square of `side` pixels centred on (x, y).
void MakeBox(int plot, int item, double x, double y, double side, ColorRecord colour);
// The same square filled and framed in black.
void MakeFramedBox(int plot, int item, double x, double y, double side, ColorRecord colour);
// A filled disc of `diameter` pixels centred on (x, y).
void MakeDot(int plot, int item, double x, double y, double diameter, ColorRecord colour);
// The same disc filled and framed in black.
void MakeFramedDot(int plot, int item, double x, double y, double diameter, ColorRecord colour);
// A filled rectangle with corner (x, y) and extent width x height in data units; two entries.
void MakeRect(int plot, int item, double x, double y, double width, double height,
              ColorRecord colour);
// The same rectangle filled and framed in black.
void MakeFramedRect(int plot, int item, double x, double y, double width, double height,
                    ColorRecord colour);
// n framed rectangles: bar k spans x0 + k*barWidth .. + barWidth, from 0 to heights[k].
void MakeBars(int plot, int item, int n, double x0, double barWidth, const double* heights,
              ColorRecord colour);

// Hold: the table keeps its entries across runs and trials (a run's start does not empty
// it) and they are drawn with every full drawing.
void HoldPlot(int plot, int item);
// Ends the hold and empties the table's total.
void UnHoldPlot(int plot, int item);
// Empties the table before a series of items that AddPlot draws on top of the picture.
void StartAddPlot(int plot, int item);
// Redraws the plot in full and then draws the table's new entries on top, leaving a
// context open on the plot (as during a run). Does nothing for a hidden plot.
void AddPlot(int plot, int item);
// Outside a run: empties the tables of a shown plot (held ones keep their total) and opens
// its context, as StartRun does for every plot; "Can't Create Graphics Context" (fatal)
// when one is already open. On the application session, or on s with its plot records.
void OpenPlot(int plot);
void OpenPlot(Session& s, int plot);
// Closes every open plot context and reports overflowing tables (ReportOverflow).
void ClosePlots();
// Writes "OVERFLOW" with the window, table and size to the console for every table of the
// plot that dropped items, and caps its tableTotal at the capacity. On the application
// session, or on s (its console and plot records).
void ReportOverflow(int plot);
void ReportOverflow(Session& s, int plot);
// The four lines of one table's report: "OVERFLOW", window, table, size.
void WriteOverflow(int plot, int table, int32_t total);
void WriteOverflow(Session& session, int plot, int table, int32_t total);  // on its console

// The rule of a table taking n entries (an item) with count entries stored of capacity:
// all of them (count and total move on; true) or none (dropped: total counts them for the
// overflow report, saturating rather than wrapping; false).
inline bool TakeEntries(int32_t& count, int32_t& total, int32_t capacity, int n) {
    // Written as count + n > capacity, not count >= capacity - n + 1: no sum can overflow.
    if (static_cast<int64_t>(count) + n > capacity) {
        if (total <= INT32_MAX - n) total += n;
        return false;
    }
    count += n;
    total = count;
    return true;
}

}  // namespace shell
