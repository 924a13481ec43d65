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
    for (int t = 0; t < tables; ++t) pd.tableCapacity[t] = capacity;
    MakePlotTables(plot);
}

}  // namespace shell::testing
