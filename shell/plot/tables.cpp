// Item tables: five parallel columns of fixed capacity and their counters.
#include "alerts/alerts.h"
#include "numerics/alloc.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"

namespace shell {
namespace {

// Both bounds matter because table indexes the column arrays directly: with numberOfTables 3 the
// valid tables are 0 to 2. The plot number is checked first, since plot itself indexes pData.
void CheckTable(int plot, int table) {
    CheckPlotNumber(plot);
    if (table >= AppPlotRecords().pData[plot].numberOfTables) ErrorAlert("Too many tables");
    if (table < 0) ErrorAlert("Bad table reference");
}

}  // namespace

// Sizes the per-table arrays by numberOfTables, which must be set beforehand, as must
// tableCapacity: it is read here but not allocated.
void MakePlotTables(int plot) {
    CheckPlotNumber(plot);
    PlotRecord& pd = AppPlotRecords().pData[plot];
    const int n = pd.numberOfTables;
    // The allocators zero-fill: counters 0, holds off, every column pointer null.
    pd.tableCount = numerics::LVector(n);
    pd.tableDrawn = numerics::LVector(n);
    pd.tableTotal = numerics::LVector(n);
    pd.tableHold = numerics::BVector(n);
    pd.tableX = numerics::PVector(n);
    pd.tableY = numerics::PVector(n);
    pd.tableKind = numerics::PSVector(n);
    pd.tableItemSize = numerics::PVector(n);
    pd.tableColor = numerics::PCSVector(n);
    // The pointer arrays must exist by now, as SetUpTable tests the old column pointers to decide
    // what to free. Tables of capacity 0 keep null columns.
    for (int t = 0; t < n; ++t)
        if (pd.tableCapacity[t] > 0) SetUpTable(plot, t, pd.tableCapacity[t]);
}

void SetUpPlotTables(int plot) {
    if (CheckPlotData(plot)) ErrorAlert("Bad Plot Data");
    AppPlotRecords().pData[plot].lastDrawTime = 0;
    MakePlotTables(plot);
}

// May be called again to resize a table: the old items are freed, not copied, and the three
// counters restart at 0. tableHold is left as it was.
void SetUpTable(int plot, int table, int capacity) {
    CheckTable(plot, table);
    PlotRecord& pd = AppPlotRecords().pData[plot];
    if (pd.tableX[table]) numerics::FreeVector(pd.tableX[table]);
    pd.tableX[table] = nullptr;
    if (pd.tableY[table]) numerics::FreeVector(pd.tableY[table]);
    pd.tableY[table] = nullptr;
    if (pd.tableKind[table]) numerics::FreeSVector(pd.tableKind[table]);
    pd.tableKind[table] = nullptr;
    if (pd.tableItemSize[table]) numerics::FreeVector(pd.tableItemSize[table]);
    pd.tableItemSize[table] = nullptr;
    if (pd.tableColor[table]) numerics::FreeCSVector(pd.tableColor[table]);
    pd.tableColor[table] = nullptr;

    pd.tableCapacity[table] = capacity;
    pd.tableX[table] = numerics::Vector(capacity);
    pd.tableY[table] = numerics::Vector(capacity);
    pd.tableKind[table] = numerics::SVector(capacity);
    pd.tableItemSize[table] = numerics::Vector(capacity);
    pd.tableColor[table] = numerics::CSVector(capacity);
    // Null columns count as a failure only when items were asked for; with capacity 0 IntoTable
    // and OutOfTable never reach the columns.
    if (capacity > 0 && (!pd.tableX[table] || !pd.tableY[table] || !pd.tableKind[table] ||
                         !pd.tableItemSize[table] || !pd.tableColor[table]))
        ErrorAlert("Can't allocate table handle");

    pd.tableCount[table] = 0;
    pd.tableTotal[table] = 0;
    pd.tableDrawn[table] = 0;
}

void IntoTable(int plot, int table, double x, double y) {
    CheckTable(plot, table);
    PlotRecord& pd = AppPlotRecords().pData[plot];
    const int32_t i = pd.tableCount[table];
    if (i < pd.tableCapacity[table]) {
        pd.tableX[table][i] = x;
        pd.tableY[table][i] = y;
        pd.tableCount[table] = i + 1;
    } else {
        ErrorAlert("Table is full");
    }
}

// Reads at tableCount, the counter IntoTable also advances, so after writing it must be set back
// to 0 before the first item can be read.
void OutOfTable(int plot, int table, double* x, double* y) {
    CheckTable(plot, table);
    PlotRecord& pd = AppPlotRecords().pData[plot];
    const int32_t i = pd.tableCount[table];
    if (i < pd.tableCapacity[table]) {
        *x = pd.tableX[table][i];
        *y = pd.tableY[table][i];
        pd.tableCount[table] = i + 1;
    } else {
        ErrorAlert("Reading beyond table");
    }
}

}  // namespace shell
