// The whole shell started as the program starts it (Initialize), offscreen, with a small
// fake model of nine plots; helpers to click and to read window geometry.
#pragma once

#include <gtest/gtest.h>

#include "toolbox/events.h"
#include "toolbox/types.h"

namespace app_test {

struct Trace {
    int arrangeCalls = 0;
    int runs = 0;
};
extern Trace trace;

// Starts the shell once per process; later calls put the plots back to the fake model's
// definitions, all windows in the model's arrangement and the visibility of start-up.
void StartShell();

// A global point inside plot p's content at local (h, v).
toolbox::Point PlotPoint(int p, int h, int v);
// The content origin (global) and size of plot p's window.
toolbox::Rect ContentRect(int p);

}  // namespace app_test
