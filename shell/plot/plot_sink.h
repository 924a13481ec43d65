// The plot sink: where a model's pictures go.
#pragma once

#include <cstdint>
#include <vector>

#include "numerics/color.h"
#include "shell/base/limits.h"

namespace shell {

struct PlotRecord;
struct Session;

// Where a model's pictures go: the item makers and drawing calls of the plot engine, and
// what the model reads back (a plot's visibility and x limits). The desktop program's
// sink is the plot engine itself (EnginePlots()).
class PlotSink {
  public:
    virtual ~PlotSink() = default;
    virtual bool Visible(int plot) = 0;
    virtual double LeftLimit(int plot) = 0;
    virtual double RightLimit(int plot) = 0;
    virtual void SetUpTable(int plot, int table, int capacity) = 0;
    virtual void MakeLine(int plot, int item, double x, double y, double width,
                          numerics::ColorRecord colour) = 0;
    virtual void MakeSeg(int plot, int item, double x1, double y1, double x2, double y2,
                         double width, numerics::ColorRecord colour) = 0;
    virtual void MakeDot(int plot, int item, double x, double y, double diameter,
                         numerics::ColorRecord colour) = 0;
    virtual void MakeRect(int plot, int item, double x, double y, double width, double height,
                          numerics::ColorRecord colour) = 0;
    virtual void MakeBars(int plot, int item, int n, double x0, double barWidth,
                          const double* heights, numerics::ColorRecord colour) = 0;
    virtual void DrawWindow(int plot) = 0;
    virtual void DrawWindowNow(int plot, int rate) = 0;
};

// The plot engine as a sink: pData's tables and the drawing of the plot windows (the
// picture library, engine_plots.cpp).
PlotSink& EnginePlots();

// A sink that counts what the plots of an arrangement would store, table by table, by the
// same rule as the plot engine (TakeEntries, DrawWindow's reset), and reports the tables
// that overflowed as EndRun does. The model sees the arrangement's plots as shown, so it
// makes the items it makes for them on screen; the items are handed on to `drawn` (the
// engine, when pictures are wanted) or dropped. So every front end prints the overflow
// report of the model's default arrangement, whatever it draws.
class CountingPlots final : public PlotSink {
  public:
    // The arrangement as the plot records hold it now (visible, numberOfTables,
    // tableCapacity): call after the model defined its plots and before hiding any.
    explicit CountingPlots(PlotSink* drawn);
    // The same over records of the caller's (numberOfPlots of them, outliving the sink),
    // for a network run without windows on a session of its own.
    CountingPlots(PlotSink* drawn, const PlotRecord* records);
    void StartRun();  // as StartRun's OpenPlot: the counts of every table begin again
    // As EndRun: the report of every shown plot, in plot order, on session's console.
    void ReportOverflow(Session& session);

    bool Visible(int plot) override;
    double LeftLimit(int plot) override;
    double RightLimit(int plot) override;
    void SetUpTable(int plot, int table, int capacity) override;
    void MakeLine(int plot, int item, double x, double y, double width,
                  numerics::ColorRecord colour) override;
    void MakeSeg(int plot, int item, double x1, double y1, double x2, double y2, double width,
                 numerics::ColorRecord colour) override;
    void MakeDot(int plot, int item, double x, double y, double diameter,
                 numerics::ColorRecord colour) override;
    void MakeRect(int plot, int item, double x, double y, double width, double height,
                  numerics::ColorRecord colour) override;
    void MakeBars(int plot, int item, int n, double x0, double barWidth, const double* heights,
                  numerics::ColorRecord colour) override;
    void DrawWindow(int plot) override;
    void DrawWindowNow(int plot, int rate) override;

  private:
    struct Table {
        int32_t count = 0, total = 0, capacity = 0;
    };
    void Take(int plot, int item, int n);
    PlotSink* drawn_;
    const PlotRecord* records_;  // pData, or the caller's
    bool shown_[kMaxPlots] = {};
    std::vector<Table> tables_[kMaxPlots];
};

}  // namespace shell
