// The plot sink: where a model's pictures go.
#pragma once

#include "numerics/color.h"

namespace shell {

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

// The plot engine as a sink: pData's tables and the drawing of the plot windows.
PlotSink& EnginePlots();

}  // namespace shell
