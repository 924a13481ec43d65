// The nine plot definitions, value for value as the model's description gives them, at
// a duration other than the default so that every duration-bound value shows.
#include <gtest/gtest.h>

#include <string>

#include "model/piriform.h"
#include "shell/base/pstring.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"

namespace {

constexpr double D = 0.4;  // the duration in force when the definitions are asked for
constexpr const char* kCellMap =
    "Each pixel is a cell. Cells activity is given by the color. Brightest - high rate, to "
    "darkest - no spikes";

struct Definition {
    const char* title;
    double left, right, xTick, bottom, top, yTick;
    bool visible, timeAxis;
    int tables;
    const char* xLabel;
    const char* yLabel;
    double yOrigin;
};

const Definition kExpected[9] = {
    {"Piriform Raster", 0, D, 0.05, 0, 12450, 20000, true, true, 3, "t",
     "cells - (FFINs-top,FBINs-middle, Pyramidal-down", 0},
    {"Membrane Potentials", 0, D, 0.05, -75, 320, 1000, true, true, 30, "t", "V", -75},
    {"Pyramidal Cells", 0, 100, 1e10, 0, 100, 1e10, true, false, 1, "", kCellMap, 0},
    {"FBINs", 0, 35, 1e10, 0, 35, 1e10, false, false, 1, "", kCellMap, 0},
    {"Glomeruli", 0, 30, 1e10, 0, 30, 1e10, true, false, 1, "",
     "Each pixel is a glomerulus. Timing of activation is given by the color. Brightest - "
     "early to respond, darker - later",
     0},
    {"Mitral Cell Raster", 0, D, D / 3, 0, 22500, 2000, true, false, 2, "t", "cell", 0},
    {"I bias", 0.1, D, 0.05, -10, 10, 5, false, true, 2, "Spike Time",
     "I bias of spiked pyramidal cells", 0},
    {"Pyramidal Cell Spike Counts", 0, 10, 1, 0, 100, 25, true, false, 1, "number of spikes",
     "percent", 0},
    {"Total Rate and Input", 0, D, 0.05, 0, 15, 5, true, true, 4, "t",
     "Pyramidal rate (blue), Mitral cell rate (grean), Active glomeruli (black)", 0},
};

TEST(PlotDefinitions, EveryFieldOfEveryPlot) {
    model::Network net;
    shell::Session session;  // its own run timing (the trial's duration is D) and records
    shell::PlotRecords records;
    session.duration = D;
    session.plotRecords = &records;
    for (int p = 0; p < 9; ++p) {
        SCOPED_TRACE(p);
        shell::PlotRecord& pd = records.pData[p];
        // Whatever a user left in the record, the definition replaces it.
        pd.xOrigin = pd.yOrigin = 99;
        pd.textSize = 30;
        net.SetPlotData(session, p);
        const Definition& e = kExpected[p];
        EXPECT_EQ(shell::PToString(pd.title), e.title);
        EXPECT_EQ(pd.leftLimit, e.left);
        EXPECT_EQ(pd.rightLimit, e.right);
        EXPECT_EQ(pd.xTickSpacing, e.xTick);
        EXPECT_EQ(pd.bottomLimit, e.bottom);
        EXPECT_EQ(pd.topLimit, e.top);
        EXPECT_EQ(pd.yTickSpacing, e.yTick);
        EXPECT_EQ(pd.visible, e.visible);
        EXPECT_EQ(pd.timeAxis, e.timeAxis);
        EXPECT_EQ(pd.numberOfTables, e.tables);
        EXPECT_EQ(shell::PToString(pd.xLabel), e.xLabel);
        EXPECT_EQ(shell::PToString(pd.yLabel), e.yLabel);
        EXPECT_EQ(pd.xOrigin, 0);
        EXPECT_EQ(pd.yOrigin, e.yOrigin);
        EXPECT_EQ(pd.textSize, 12);
    }
}

}  // namespace
