// Shared set-up of the Controls-window tests: an offscreen toolbox, a small fake model
// that declares the five buttons and four slider parameters, and one Controls window
// made once per process (as start-up does), plus probes on its picture and input.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shell/controls/controls.h"
#include "toolbox/events.h"
#include "toolbox/types.h"

namespace controls_test {

struct ModelTrace {
    int buttonActions = 0;
    int onControl = 0;
    int onStop = 0;
    int steps = 0;
    int runs = 0;
    int beforeRunsWhileGoing = 0;        // BeforeRun entered while another run was in progress
    void (*atStep)(int step) = nullptr;  // the test's user, acting at a step of the run
};
extern ModelTrace trace;

// Starts the toolbox and makes the Controls window of the fake model, once per process
// (ResetControls calls it).
void StartControls();
// Declares the fake model's buttons, parameters and slider limits again and puts them
// on the window, as start-up leaves it; clears the trace, the injected input and the queue.
void ResetControls();

// Global point of a local point of the Controls window.
toolbox::Point Global(int h, int v);
// Centre of button k (0 = Run), global.
toolbox::Point ButtonPoint(int k);
// A local point of slider i in the given part (found by hit-testing down its middle).
toolbox::Point SliderPartLocal(int i, int16_t part);
// Number of dark pixels of the Controls window in the local rectangle.
int DarkPixels(int top, int left, int bottom, int right);
// Leftmost and rightmost dark columns in a rectangle (-1, -1 when none).
std::pair<int, int> DarkColumns(int top, int left, int bottom, int right);
// The baseline (rows from the top of the content) of text at a console line position.
int BaselineOf(int linePosition);
// Path in the build directory for a picture written by a test.
std::string BuildPath(const char* name);

}  // namespace controls_test
