// Plots with item tables but no window: the per-table arrays made as the window set-up
// makes them, so tables, makers and counters can be tested without a display.
#pragma once

#include <cstdlib>

#include "numerics/alloc.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"

namespace shell::testing {

// Frees what the plot's last set-up made (the allocators' blocks are calloc's).
inline void FreeTables(PlotRecord& pd) {
    for (int t = 0; pd.tableCapacity && t < pd.numberOfTables; ++t) {
        if (pd.tableX) std::free(pd.tableX[t]);
        if (pd.tableY) std::free(pd.tableY[t]);
        if (pd.tableKind) std::free(pd.tableKind[t]);
        if (pd.tableItemSize) std::free(pd.tableItemSize[t]);
        if (pd.tableColor) std::free(pd.tableColor[t]);
    }
    for (void* a : {static_cast<void*>(pd.tableCapacity), static_cast<void*>(pd.tableCount),
                    static_cast<void*>(pd.tableDrawn), static_cast<void*>(pd.tableTotal),
                    static_cast<void*>(pd.tableHold), static_cast<void*>(pd.tableX),
                    static_cast<void*>(pd.tableY), static_cast<void*>(pd.tableKind),
                    static_cast<void*>(pd.tableItemSize), static_cast<void*>(pd.tableColor)})
        std::free(a);
}

// The plot's record as new, its tables freed.
inline PlotRecord& ClearPlot(int plot) {
    PlotRecords& plots = AppPlotRecords();
    FreeTables(plots.pData[plot]);
    return plots.pData[plot] = PlotRecord{};
}

inline void MakeTables(int plot, int tables, int capacity, bool visible = true) {
    PlotRecord& pd = ClearPlot(plot);
    pd.visible = visible;
    pd.numberOfTables = tables;
    pd.tableCapacity = numerics::LVector(tables);
    for (int t = 0; t < tables; ++t) pd.tableCapacity[t] = capacity;
    MakePlotTables(plot);
}

}  // namespace shell::testing
