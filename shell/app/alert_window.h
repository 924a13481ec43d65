// The alert window: a plain untitled 274 x 72 window at (152, 60) in front of all
// others, two lines of text, held until the mouse is pressed inside it. A warning's
// detail (a path and a reason) widens it and goes on lines of its own between the two.
#pragma once

#include "alerts/alerts.h"

namespace shell {

// Shows one alert in the alert window and returns after a press inside it; every event
// queued meanwhile is discarded. The port current before the alert is current again.
void PresentAlertWindow(const char* firstLine, const char* secondLine, AlertStyle style,
                        const char* detail);
// Makes the alert window the presenter of every alert (the GUI, at start), when the
// display can show it; otherwise alerts keep going to standard error.
void InstallAlertWindow();

}  // namespace shell
