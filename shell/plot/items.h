// Item tables and item makers: the plotting interface the shell offers to models.
//
// Items are stored, not drawn: each maker appends one or two entries (x, y, kind, size,
// colour) to a plot's item table. A maker called for a hidden plot stores nothing. When
// a table has no room the item is dropped whole and tableTotal counts it; the run's end
// reports the overflow on the console and clamps the total.
#pragma once

#include "numerics/color.h"

namespace shell {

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
// (Re)makes table `table` of `plot` with `capacity` entries and empties it (hold kept).
void SetUpTable(int plot, int table, int capacity);
// Stores (x, y) at entry tableCount and advances it; "Table is full" (fatal) at capacity.
void IntoTable(int plot, int table, double x, double y);
// Reads entry tableCount into x, y and advances it; "Reading beyond table" (fatal) at capacity.
void OutOfTable(int plot, int table, double* x, double* y);

void MakeLine(int plot, int item, double x, double y, double width, ColorRecord colour);
void MakeSeg(int plot, int item, double x1, double y1, double x2, double y2, double width,
             ColorRecord colour);
void MakeMultiSeg(int plot, int item, double x1, double y1, double x2, double y2, double width,
                  ColorRecord colour);
void MakeCirc(int plot, int item, double x, double y, double radius, double width,
              ColorRecord colour);
void MakeBox(int plot, int item, double x, double y, double side, ColorRecord colour);
void MakeFramedBox(int plot, int item, double x, double y, double side, ColorRecord colour);
void MakeDot(int plot, int item, double x, double y, double diameter, ColorRecord colour);
void MakeFramedDot(int plot, int item, double x, double y, double diameter, ColorRecord colour);
void MakeRect(int plot, int item, double x, double y, double width, double height,
              ColorRecord colour);
void MakeFramedRect(int plot, int item, double x, double y, double width, double height,
                    ColorRecord colour);
// n framed rectangles: bar k spans x0 + k*barWidth .. + barWidth, from 0 to heights[k].
void MakeBars(int plot, int item, int n, double x0, double barWidth, const double* heights,
              ColorRecord colour);

void HoldPlot(int plot, int item);
void UnHoldPlot(int plot, int item);
void StartAddPlot(int plot, int item);
void AddPlot(int plot, int item);
void OpenPlot(int plot);
void ClosePlots();
void ReportOverflow(int plot);

}  // namespace shell
