// Plots with item tables but no window: the per-table arrays made as the window set-up
// makes them, so tables, makers and counters can be tested without a display.
#pragma once

#include "numerics/alloc.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"

namespace shell::testing {

inline void MakeTables(int plot, int tables, int capacity, bool visible = true) {
    PlotRecord& pd = pData[plot];
    pd = PlotRecord{};
    pd.visible = visible;
    pd.numberOfTables = tables;
    pd.tableCapacity = numerics::LVector(tables);
    pd.tableCount = numerics::LVector(tables);
    pd.tableDrawn = numerics::LVector(tables);
    pd.tableTotal = numerics::LVector(tables);
    pd.tableHold = numerics::BVector(tables);
    pd.tableX = numerics::PVector(tables);
    pd.tableY = numerics::PVector(tables);
    pd.tableKind = numerics::PSVector(tables);
    pd.tableItemSize = numerics::PVector(tables);
    pd.tableColor = numerics::PCSVector(tables);
    for (int t = 0; t < tables; ++t)
        if (capacity > 0) SetUpTable(plot, t, capacity);
}

}  // namespace shell::testing
