// A shown plot window of 480 x 334 content pixels with one line table, limits 0 to 10 on
// both axes, the origin at (0, 0) and ticks of 2, and a scripted pass hook that drives
// the readout, zoom and pan loops from the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "toolbox/types.h"

namespace shell::testing {

class PlotWindowTest : public ::testing::Test {
  protected:
    static constexpr int kPlot = 0;
    static constexpr int kWidth = 480, kHeight = 334;

    void SetUp() override;
    void TearDown() override;

    // Limits, origin and tick spacing of both axes, then SetWindowData.
    void SetAxes(double lo, double hi, double xOrigin, double yOrigin, double tick);
    // A local content point of the plot window in global coordinates.
    toolbox::Point Global(int h, int v) const;
    // Pixels of the port darker than mid grey inside r (local pixels).
    int DarkPixels(const toolbox::Rect& r) const;
    // The port's pixels inside r, row by row.
    std::vector<uint32_t> Pixels(const toolbox::Rect& r) const;

    // Takes every queued event and returns their kinds in order.
    static std::vector<uint16_t> DrainEventKinds();
    // How many of kinds are clicks or keys (what an ending click must not leave behind).
    static int Clicks(const std::vector<uint16_t>& kinds);

    // Steps run one per loop pass (the first on the first pass). Once they have run out
    // the hook ends the loop with Escape after a few passes and reports a failure, so
    // that a broken loop cannot hang the test.
    void Script(std::vector<std::function<void()>> steps);
    int passes() const { return pass_; }

    toolbox::WindowRef window = nullptr;

  private:
    std::vector<std::function<void()>> steps_;
    int pass_ = 0;
};

}  // namespace shell::testing
