// The model's nine plots and where their windows stand.
#include "alerts/alerts.h"
#include "model/piriform.h"
#include "shell/base/front_end.h"
#include "shell/base/pstring.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"

namespace model {

namespace {

struct PlotDefinition {
    const char* title;
    double left, right, xTick;  // right < 0: the trial's duration
    double bottom, top, yTick;
    bool visible, timeAxis;
    int tables;
    const char* xLabel;
    const char* yLabel;
    const char* xUnit = "";  // the units of the axes' values, where there is one
    const char* yUnit = "";
};

constexpr double kDuration = -1;  // stands for the duration at the moment of the call
constexpr const char* kCellMapLabel =
    "Each pixel is a cell. Cells activity is given by the color. Brightest - high rate, to "
    "darkest - no spikes";

const PlotDefinition kPlots[] = {
    {"Piriform Raster", 0, kDuration, 0.05, 0, kCells, 20000, true, true, 3, "t",
     "cells - (FFINs-top,FBINs-middle, Pyramidal-down", "s"},
    {"Membrane Potentials", 0, kDuration, 0.05, kVFloor, 320, 1000, true, true, 30, "t", "V", "s",
     "mV"},
    {"Pyramidal Cells", 0, kPyramidalSide, 1e10, 0, kPyramidalSide, 1e10, true, false, 1, "",
     kCellMapLabel},
    {"FBINs", 0, kFbinSide, 1e10, 0, kFbinSide, 1e10, false, false, 1, "", kCellMapLabel},
    {"Glomeruli", 0, kGlomerulusSide, 1e10, 0, kGlomerulusSide, 1e10, true, false, 1, "",
     "Each pixel is a glomerulus. Timing of activation is given by the color. Brightest - "
     "early to respond, darker - later"},
    {"Mitral Cell Raster", 0, kDuration, kDuration, 0, kMitral, 2000, true, false, 2, "t", "cell",
     "s"},
    {"I bias", kOdorOnset, kDuration, 0.05, -10, 10, 5, false, true, 2, "Spike Time",
     "I bias of spiked pyramidal cells", "s", "mV"},
    {"Pyramidal Cell Spike Counts", 0, 10, 1, 0, 100, 25, true, false, 1, "number of spikes",
     "percent"},
    {"Total Rate and Input", 0, kDuration, 0.05, 0, 15, 5, true, true, 4, "t",
     "Pyramidal rate (blue), Mitral cell rate (grean), Active glomeruli (black)", "s"},
};

struct Place {
    double left, top, width, height;  // fractions of the usable screen area
};
constexpr Place kPlaces[] = {
    {0.25, 0, 0.215, 0.68},   {0.765, 0, 0.215, 0.68},  {0.475, 0, 0.28, 0.68},
    {0.475, 0.7, 0.28, 0.3},  {0, 0, 0.24, 0.2},        {0, 0.22, 0.24, 0.78},
    {0.765, 0.7, 0.215, 0.3}, {0.765, 0.7, 0.215, 0.3}, {0.25, 0.7, 0.215, 0.3},
};

constexpr int kPlotCount = sizeof kPlots / sizeof kPlots[0];

// The colour scale of a colour map: its quantity at the stops of the map colours (black,
// blue, cyan and white at map values 0 to 3), from the inverses of the maps' expressions.
shell::ColorScale ColorScaleOf(int plot) {
    shell::ColorScale s;
    double (*at)(double) = nullptr;
    if (plot == kPyramidalMap || plot == kFbinMap) {
        at = CountAtMapValue;
        shell::TextCopy("spikes in the trial", s.label);
    } else if (plot == kGlomerulusMap) {
        at = ActivationAtMapValue;
        shell::TextCopy("activation time", s.label);
        shell::TextCopy("s", s.unit);
    } else {
        return s;
    }
    for (int v = 0; v <= 3; ++v) {
        const MapColour c = MapColourOf(v);
        s.stop[v] = {at(v), c.red, c.green, c.blue};
    }
    s.stops = 4;
    return s;
}

}  // namespace

void Network::SetPlotData(shell::Session& s, int plot) {
    session = &s;
    if (plot < 0 || plot >= kPlotCount) shell::ErrorAlert("Plot data not available");
    if (!s.plotRecords) return;  // a session without plot records keeps no definitions
    const PlotDefinition& d = kPlots[plot];
    shell::PlotRecord& pd = s.plotRecords->pData[plot];
    pd.xOrigin = 0;
    pd.yOrigin = plot == kTraces ? kVFloor : 0;  // the trace plot's x axis runs along its bottom
    pd.textSize = 12;
    shell::TextCopy(d.title, pd.title);
    pd.leftLimit = d.left;
    pd.rightLimit = d.right == kDuration ? session->duration : d.right;
    pd.xTickSpacing = d.xTick == kDuration ? session->duration / 3 : d.xTick;
    pd.bottomLimit = d.bottom;
    pd.topLimit = d.top;
    pd.yTickSpacing = d.yTick;
    pd.visible = d.visible;
    pd.timeAxis = d.timeAxis;
    pd.numberOfTables = d.tables;
    shell::TextCopy(d.xLabel, pd.xLabel);
    shell::TextCopy(d.yLabel, pd.yLabel);
    shell::TextCopy(d.xUnit, pd.xUnit);
    shell::TextCopy(d.yUnit, pd.yUnit);
    pd.colorScale = ColorScaleOf(plot);
}

void Network::ArrangeWindows(shell::Session& s) {
    session = &s;
    for (int p = 0; p < kPlotCount; ++p)
        s.Front().PlacePlot(p, kPlaces[p].left, kPlaces[p].top, kPlaces[p].width,
                            kPlaces[p].height);
}

}  // namespace model
