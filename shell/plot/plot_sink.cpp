// The counting plot sink.
#include "shell/plot/plot_sink.h"

#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/session.h"

namespace shell {

CountingPlots::CountingPlots(PlotSink* drawn) : CountingPlots(drawn, AppPlotRecords().pData) {}

// Visibility, table numbers and capacities are copied here, so hiding a plot in the records later
// does not stop its items from being counted. The records pointer is kept for the x limits. Every
// plot with tables, hidden or not, needs its tableCapacity array by now.
CountingPlots::CountingPlots(PlotSink* drawn, const PlotRecord* records)
    : drawn_(drawn), records_(records) {
    for (int p = 0; p < AppPlotRecords().numberOfPlots; ++p) {
        const PlotRecord& pd = records_[p];
        shown_[p] = pd.visible;
        tables_[p].resize(static_cast<std::size_t>(pd.numberOfTables));
        for (int t = 0; t < pd.numberOfTables; ++t) tables_[p][t].capacity = pd.tableCapacity[t];
    }
}

// Capacities stay; only the counters start over.
void CountingPlots::StartRun() {
    for (std::vector<Table>& plot : tables_)
        for (Table& t : plot) t.count = t.total = 0;
}

void CountingPlots::ReportOverflow(Session& session) {
    for (int p = 0; p < AppPlotRecords().numberOfPlots; ++p) {
        if (!shown_[p]) continue;
        for (std::size_t t = 0; t < tables_[p].size(); ++t) {
            Table& table = tables_[p][t];
            if (table.total > table.capacity) {
                WriteOverflow(session, p, static_cast<int>(t), table.total);
                table.total = table.capacity;
            }
        }
    }
}

// An item number out of range is ignored here, where the engine's CheckItem would raise a fatal
// alert. The plot number is used as an index directly, so it must lie between 0 and kMaxPlots - 1.
void CountingPlots::Take(int plot, int item, int n) {
    if (!shown_[plot] || item < 0 || item >= static_cast<int>(tables_[plot].size())) return;
    Table& t = tables_[plot][static_cast<std::size_t>(item)];
    TakeEntries(t.count, t.total, t.capacity, n);
}

bool CountingPlots::Visible(int plot) { return drawn_ ? drawn_->Visible(plot) : shown_[plot]; }
// The limits are the plot records' whether or not the plot is drawn.
double CountingPlots::LeftLimit(int plot) { return records_[plot].leftLimit; }
// Both limits are read from the records at each call, so a change made after construction is seen,
// unlike one to visibility.
double CountingPlots::RightLimit(int plot) { return records_[plot].rightLimit; }

// The counters restart together with the new capacity. The call is handed on whether or not the
// table number is one counted here.
void CountingPlots::SetUpTable(int plot, int table, int capacity) {
    if (table >= 0 && table < static_cast<int>(tables_[plot].size()))
        tables_[plot][static_cast<std::size_t>(table)] = {0, 0, capacity};
    if (drawn_) drawn_->SetUpTable(plot, table, capacity);
}

void CountingPlots::MakeLine(int plot, int item, double x, double y, double width,
                             ColorRecord colour) {
    // Counting does not decide what is handed on: an item refused here still reaches the drawing
    // sink.
    Take(plot, item, 1);
    if (drawn_) drawn_->MakeLine(plot, item, x, y, width, colour);
}

void CountingPlots::MakeSeg(int plot, int item, double x1, double y1, double x2, double y2,
                            double width, ColorRecord colour) {
    Take(plot, item, 2);
    if (drawn_) drawn_->MakeSeg(plot, item, x1, y1, x2, y2, width, colour);
}

void CountingPlots::MakeDot(int plot, int item, double x, double y, double diameter,
                            ColorRecord colour) {
    Take(plot, item, 1);
    if (drawn_) drawn_->MakeDot(plot, item, x, y, diameter, colour);
}

void CountingPlots::MakeRect(int plot, int item, double x, double y, double width, double height,
                             ColorRecord colour) {
    Take(plot, item, 2);
    if (drawn_) drawn_->MakeRect(plot, item, x, y, width, height, colour);
}

void CountingPlots::MakeBars(int plot, int item, int n, double x0, double barWidth,
                             const double* heights, ColorRecord colour) {
    // Taken bar by bar because a table keeps the bars that fit. With capacity 5 and three bars,
    // two are counted as stored and the third lifts the total to 6; a single request for 6 entries
    // would store none.
    for (int j = 0; j < n; ++j) Take(plot, item, 2);  // a framed rectangle per bar
    if (drawn_) drawn_->MakeBars(plot, item, n, x0, barWidth, heights, colour);
}

void CountingPlots::DrawWindow(int plot) {
    // The total is kept for ReportOverflow until the next item that fits sets it to the new count.
    if (shown_[plot])
        for (Table& t : tables_[plot]) t.count = 0;  // as DrawWindow: drawn, then emptied
    if (drawn_) drawn_->DrawWindow(plot);
}

// Leaves the counts alone, unlike DrawWindow, so items made before and after it add up in the same
// table.
void CountingPlots::DrawWindowNow(int plot, int rate) {
    if (drawn_) drawn_->DrawWindowNow(plot, rate);
}

}  // namespace shell
