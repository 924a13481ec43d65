// Item makers and the table routines around them (hold, add, open, close).
#include "shell/plot/items.h"

#include <cstdint>

#include "alerts/alerts.h"
#include "shell/base/console.h"
#include "shell/base/front_end.h"
#include "shell/plot/plot_record.h"
#include "shell/run/session.h"

namespace shell {
namespace {

// The plot number is checked first because the item test itself reads pData[plot]. With
// numberOfTables at 3, items 0 to 2 pass and 3 ends in the fatal alert, so callers can index the
// table columns straight afterwards.
void CheckItem(int plot, int item) {
    CheckPlotNumber(plot);
    if (item < 0 || item >= AppPlotRecords().pData[plot].numberOfTables)
        ErrorAlert("Bad reference to plot item");
}

struct Entry {
    double x, y;
    int16_t kind;
    double size;
    bool hasSize;  // rectangles leave the size column as it was
};

// Appends an item of n entries (1 or 2): all of them or none. A hidden plot stores nothing.
template <int n>
void Store(int plot, int item, const Entry (&entries)[n], const ColorRecord& colour) {
    // Checked ahead of the visibility test, so a bad plot or item number is reported even when the
    // plot is hidden.
    CheckItem(plot, item);
    PlotRecord& pd = AppPlotRecords().pData[plot];
    if (!pd.visible) return;
    // The write position has to be read before TakeEntries, which advances tableCount through its
    // reference. With 98 entries stored of 100, a segment goes to entries 98 and 99 and the count
    // becomes 100; a dot after that is refused and only raises the total to 101.
    const int32_t i = pd.tableCount[item];
    if (!TakeEntries(pd.tableCount[item], pd.tableTotal[item], pd.tableCapacity[item], n)) return;
    for (int k = 0; k < n; ++k) {
        pd.tableX[item][i + k] = entries[k].x;
        pd.tableY[item][i + k] = entries[k].y;
        pd.tableKind[item][i + k] = entries[k].kind;
        if (entries[k].hasSize) pd.tableItemSize[item][i + k] = entries[k].size;
        pd.tableColor[item][i + k] = colour;
    }
}

void One(int plot, int item, double x, double y, int16_t kind, double size, const ColorRecord& c) {
    const Entry e[1] = {{x, y, kind, size, true}};
    Store(plot, item, e, c);
}

}  // namespace

void MakeLine(int plot, int item, double x, double y, double width, ColorRecord colour) {
    One(plot, item, x, y, kLineItem, width, colour);
}

void MakeBox(int plot, int item, double x, double y, double side, ColorRecord colour) {
    One(plot, item, x, y, kBoxItem, side, colour);
}

void MakeFramedBox(int plot, int item, double x, double y, double side, ColorRecord colour) {
    One(plot, item, x, y, kFramedBoxItem, side, colour);
}

void MakeDot(int plot, int item, double x, double y, double diameter, ColorRecord colour) {
    One(plot, item, x, y, kDotItem, diameter, colour);
}

void MakeFramedDot(int plot, int item, double x, double y, double diameter, ColorRecord colour) {
    One(plot, item, x, y, kFramedDotItem, diameter, colour);
}

void MakeSeg(int plot, int item, double x1, double y1, double x2, double y2, double width,
             ColorRecord colour) {
    const Entry e[2] = {{x1, y1, kSegStartItem, width, true}, {x2, y2, kSegEndItem, width, true}};
    Store(plot, item, e, colour);
}

void MakeMultiSeg(int plot, int item, double x1, double y1, double x2, double y2, double width,
                  ColorRecord colour) {
    const Entry e[2] = {{x1, y1, kMultiSegStartItem, width, true},
                        {x2, y2, kMultiSegEndItem, width, true}};
    Store(plot, item, e, colour);
}

void MakeCirc(int plot, int item, double x, double y, double radius, double width,
              ColorRecord colour) {
    // The second entry is no position: it carries the radius in both the x and the y column, so
    // code that walks the table must take the two entries as a pair.
    const Entry e[2] = {{x, y, kCircItem, width, true}, {radius, radius, kCircItem, width, true}};
    Store(plot, item, e, colour);
}

void MakeRect(int plot, int item, double x, double y, double width, double height,
              ColorRecord colour) {
    // The first entry is the corner, the second the extent in data units. The size column is not
    // written, so whatever an earlier item left there stays and means nothing for a rectangle.
    const Entry e[2] = {{x, y, kRectItem, 0, false}, {width, height, kRectItem, 0, false}};
    Store(plot, item, e, colour);
}

void MakeFramedRect(int plot, int item, double x, double y, double width, double height,
                    ColorRecord colour) {
    // Differs from MakeRect in the kind of the first entry only; the second keeps kRectItem, so
    // the frame can be recognised from the first entry alone.
    const Entry e[2] = {{x, y, kFramedRectItem, 0, false}, {width, height, kRectItem, 0, false}};
    Store(plot, item, e, colour);
}

void MakeBars(int plot, int item, int n, double x0, double barWidth, const double* heights,
              ColorRecord colour) {
    CheckItem(plot, item);
    if (!AppPlotRecords().pData[plot].visible || n <= 0) return;
    // Each left edge is computed from the bar's number rather than by adding widths up, so
    // rounding errors do not accumulate. With x0 = 10 and barWidth = 2.5, bar 3 starts at 17.5.
    double k = 0.0;
    for (int j = 0; j < n; ++j, k += 1.0)
        MakeFramedRect(plot, item, k * barWidth + x0, 0.0, barWidth, heights[j], colour);
}

// Sets the flag only; entries and counters stay as they are. OpenPlot and AddPlot act on it later.
void HoldPlot(int plot, int item) {
    CheckItem(plot, item);
    AppPlotRecords().pData[plot].tableHold[item] = 1;
}

void UnHoldPlot(int plot, int item) {
    PlotRecords& plots = AppPlotRecords();
    CheckItem(plot, item);
    plots.pData[plot].tableHold[item] = 0;
    plots.pData[plot].tableTotal[item] = 0;
}

// Resets all three counters even for a held table, whose total OpenPlot would have kept. Call it
// before the makers, and AddPlot after them.
void StartAddPlot(int plot, int item) {
    CheckItem(plot, item);
    PlotRecord& pd = AppPlotRecords().pData[plot];
    pd.tableTotal[item] = 0;
    pd.tableCount[item] = 0;
    pd.tableDrawn[item] = 0;
}

void AddPlot(int plot, int item) {
    CheckItem(plot, item);
    PlotRecord& pd = AppPlotRecords().pData[plot];
    if (!pd.visible) return;
    // The number of entries to draw. A held table goes by its total, which also counts refused
    // entries and is therefore capped: a total of 120 with a capacity of 100 gives 100.
    int end = pd.tableCount[item];
    if (pd.tableHold[item])
        end = pd.tableTotal[item] < pd.tableCapacity[item] ? pd.tableTotal[item]
                                                           : pd.tableCapacity[item];
    AppSession().Front().DrawAddedTable(plot, item, end);
    // The next item is written at entry 0 again. The total is left alone, so another AddPlot on a
    // held table without new items passes the same end.
    pd.tableCount[item] = 0;
    pd.tableDrawn[item] = 0;
}

void OpenPlot(int plot) { OpenPlot(AppSession(), plot); }

void OpenPlot(Session& s, int plot) {
    CheckPlotNumber(plot);
    if (!s.plotRecords) return;
    PlotRecord& pd = s.plotRecords->pData[plot];
    if (!pd.visible) return;
    // A held table keeps its total, but its write position still returns to 0.
    for (int t = 0; t < pd.numberOfTables; ++t) {
        if (!pd.tableHold[t]) pd.tableTotal[t] = 0;
        pd.tableCount[t] = 0;
        pd.tableDrawn[t] = 0;
    }
    s.Front().OpenPlotContext(plot);
    pd.redrawFrame = true;
}

void ClosePlots() {
    PlotRecords& plots = AppPlotRecords();
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        if (plots.pData[p].visible && AppDesk().windowCtx[p])
            AppSession().Front().ClosePlotContext(p);
        // Runs for hidden plots and those without an open context too, since held tables or
        // earlier items may have left a total above capacity.
        ReportOverflow(p);
    }
}

void WriteOverflow(int plot, int table, int32_t total) {
    WriteOverflow(AppSession(), plot, table, total);
}

// CountingPlots::ReportOverflow prints through this as well, which keeps both reports alike.
// Callers pass the total before capping it, so the size shows how many entries were asked for.
void WriteOverflow(Session& session, int plot, int table, int32_t total) {
    session.WriteText("OVERFLOW");
    session.WriteLine("window", plot);
    session.WriteLine("table", table);
    session.WriteLine("size", total);
}

void ReportOverflow(int plot) { ReportOverflow(AppSession(), plot); }

// Capping the total after the report keeps a second call from printing it again: 130 entries for a
// capacity of 100 are reported once as 130, then the total reads 100.
void ReportOverflow(Session& s, int plot) {
    if (!s.plotRecords) return;
    PlotRecord& pd = s.plotRecords->pData[plot];
    for (int t = 0; t < pd.numberOfTables; ++t) {
        if (pd.tableTotal[t] > pd.tableCapacity[t]) {
            WriteOverflow(s, plot, t, pd.tableTotal[t]);
            pd.tableTotal[t] = pd.tableCapacity[t];
        }
    }
}

}  // namespace shell
