// The application: Qt start-up, the quit request, the process.
#pragma once

#include "toolbox/picture_app.h"  // UseCNumbers, which ToolboxInit calls

namespace toolbox {

// Creates the Qt application (once). Call before any other toolbox function.
// argc/argv are passed to Qt (and must outlive it); the platform is Qt's default unless
// QT_QPA_PLATFORM says (offscreen for piriform-batch and tests). With no display Qt
// cannot start: callers check DisplayAvailable() first and decide.
void ToolboxInit(int* argc, char** argv);
// True once ToolboxInit has run.
bool ToolboxStarted();
// True when Qt has a platform to start on (QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY set).
bool DisplayAvailable();
// True when windows reach a screen a person can see and click: false before ToolboxInit
// and on Qt's offscreen and minimal platforms, where an alert would wait for ever.
bool DisplayCanShowWindows();
// The quit request, as the Quit command and the window system's quit make it: calls the
// quit handler at once (also during a run); with none installed, queues a high-level
// event with kQuitMessage for AEProcessAppleEvent.
void PostQuitRequest();
// The handler of the quit request (the Quit command, the window system's quit).
using QuitHandler = void (*)();
void SetQuitHandler(QuitHandler handler);
// Handles a high-level event: the quit request calls the quit handler.
void AEProcessAppleEvent(const struct EventRecord* event);
// Brings the program to the front.
void SetFrontProcess();
// Ends the process at once with the given status (0 for Quit).
[[noreturn]] void ExitToShell(int status = 0);

}  // namespace toolbox
