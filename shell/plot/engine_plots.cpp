// The plot engine as a plot sink.
#include "shell/plot/drawing.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/plot/plot_sink.h"

namespace shell {

namespace {

// Adapts the PlotSink interface to the plot engine: visibility and limits are read from the plot's
// record on each call, while table set-up, item making and drawing go to the free functions of the
// same names.
class Engine final : public PlotSink {
  public:
    bool Visible(int plot) override { return AppPlotRecords().pData[plot].visible; }
    double LeftLimit(int plot) override { return AppPlotRecords().pData[plot].leftLimit; }
    double RightLimit(int plot) override { return AppPlotRecords().pData[plot].rightLimit; }
    void SetUpTable(int plot, int table, int capacity) override {
        // The shell:: qualifier is needed here and in the forwards below: the bare name would find
        // this member first and call itself without end.
        shell::SetUpTable(plot, table, capacity);
    }
    void MakeLine(int plot, int item, double x, double y, double width,
                  ColorRecord colour) override {
        shell::MakeLine(plot, item, x, y, width, colour);
    }
    void MakeSeg(int plot, int item, double x1, double y1, double x2, double y2, double width,
                 ColorRecord colour) override {
        shell::MakeSeg(plot, item, x1, y1, x2, y2, width, colour);
    }
    void MakeDot(int plot, int item, double x, double y, double diameter,
                 ColorRecord colour) override {
        shell::MakeDot(plot, item, x, y, diameter, colour);
    }
    void MakeRect(int plot, int item, double x, double y, double width, double height,
                  ColorRecord colour) override {
        shell::MakeRect(plot, item, x, y, width, height, colour);
    }
    void MakeBars(int plot, int item, int n, double x0, double barWidth, const double* heights,
                  ColorRecord colour) override {
        shell::MakeBars(plot, item, n, x0, barWidth, heights, colour);
    }
    // For a visible plot this also zeroes tableCount and tableDrawn, so the next incremental pass
    // starts at entry 0 with the frame first.
    void DrawWindow(int plot) override { shell::DrawWindow(plot); }
    // Does nothing until more than 1000000000 / rate nanoseconds have passed since the last
    // drawing (20 ms at rate 50), or when rate is 0 or less.
    void DrawWindowNow(int plot, int rate) override { shell::DrawWindowNow(plot, rate); }
};

}  // namespace

PlotSink& EnginePlots() {
    static Engine engine;  // stateless: it forwards to the plot engine
    return engine;
}

}  // namespace shell
