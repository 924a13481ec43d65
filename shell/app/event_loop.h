// The event loop: one event per MainEvent call, dispatched by kind and by the window
// part it hit. Runs from the end of start-up until the process ends.
#pragma once

#include "toolbox/events.h"

namespace shell {

// Waits for one event and handles it.
void MainEvent();
// Handles one event that has already been taken from the queue (MainEvent's dispatch).
void HandleEvent(toolbox::EventRecord* event);
// A single click in a window's content.
void DoContent(toolbox::WindowRef window, toolbox::EventRecord* event);
// A double click in a window's content.
void DoDoubleClick(toolbox::WindowRef window, toolbox::EventRecord* event);
// The quit request: ends the process with status 0, unless the session's unsaved
// changes question (SessionCommands) was answered with Cancel; then it returns.
void quitAppEventHandler();

// Clears what MainEvent remembers of the last single click (tests).
void ResetClickMemory();

}  // namespace shell
