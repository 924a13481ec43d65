// The front end: what the core asks of whatever shows a run to a person (the desktop
// program's windows, the plot engine drawing into them). The core never calls the
// toolbox itself; it calls these. The base class is the headless front end: every call
// does nothing, so a run without windows (piriform-batch without --plots, a test, the
// Python module) needs no display and no widget toolkit. A session holds the front end
// that shows it (Session::front); the desktop program gives the application session its
// own (shell/app/desktop_front_end.h) before it makes its windows.
#pragma once

#include <cstdint>

namespace shell {

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;

    // A run starts or ends: the queued input is dropped, the cursor shows the program busy,
    // the Run button says "Stop" while the run goes.
    virtual void FlushEvents() {}
    virtual void ShowBusy(bool /*busy*/) {}
    virtual void ShowRunState(bool /*running*/) {}

    // The run's drawing may go aside (to a render thread) from its start; it is all done
    // when FinishRunDrawing returns.
    virtual void StartRunDrawing() {}
    virtual void FinishRunDrawing() {}
    // A shown plot's drawing context, opened when a run starts and closed when it ends.
    virtual void OpenPlotContext(int /*plot*/) {}
    virtual void ClosePlotContext(int /*plot*/) {}
    // The plot's window becomes the current port, with the plot's text size (as a drawing
    // of the plot's frame leaves it).
    virtual void SelectPlotPort(int /*plot*/) {}
    // AddPlot: the plot drawn again with entries 0..end of table item on top.
    virtual void DrawAddedTable(int /*plot*/, int /*item*/, int32_t /*end*/) {}

    // A plot's geometry again after its limits moved (a new duration on a time axis).
    virtual void FitPlot(int /*plot*/) {}

    // The model places a plot's window: fractions of the screen left of the Controls window.
    virtual void PlacePlot(int /*plot*/, double /*left*/, double /*top*/, double /*width*/,
                           double /*height*/) {}
    // The sliders and the buttons show the registries' values again.
    virtual void ShowSliders() {}
    virtual void ShowButtons() {}
    // The model asks for its parameter dialog (button 5).
    virtual void OpenParameterDialog() {}
};

// The front end of a session that has none: every call does nothing (it holds no state).
FrontEnd& HeadlessFrontEnd();

}  // namespace shell
