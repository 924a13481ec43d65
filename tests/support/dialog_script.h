// Scripted users for the modal dialogs. The whole program is started as the application
// starts it (the piriform model's declarations, plot windows, menus, Controls window,
// without building the network); a dialog command then runs its real modal loop, and each
// time that loop would wait for input, the next step of the script runs: it clicks,
// types, presses a key or looks at the dialog. A script that runs out fails the test and
// closes the dialog, so no test waits for a user.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toolbox/types.h"

namespace dialogs_test {

using Step = std::function<void(toolbox::DialogRef)>;

// Installs the steps for the next dialog commands (replacing what was left).
void Script(std::vector<Step> steps);
// Steps not yet run.
size_t StepsLeft();

Step Click(int item);
// Replaces the field's text by typing (one hit per character).
Step Type(int item, const char* text);
Step Key(int key);  // 13 Return, 27 Escape
Step Look(std::function<void(toolbox::DialogRef)> check);

// What a dialog shows.
std::string FieldText(toolbox::DialogRef d, int item);
double FieldNumber(toolbox::DialogRef d, int item);
int ItemValue(toolbox::DialogRef d, int item);
std::string DialogTitle(toolbox::DialogRef d);

// Back to the state start-up leaves: the model's declarations, plot definitions and
// geometry, timing, menus; no queued input.
void ResetProgram();

// Path in the build directory for a picture written by a test.
std::string BuildPath(const std::string& name);
// Saves the dialog as it looks into the build directory (a step's helper).
void Snapshot(toolbox::DialogRef d, const std::string& name);

}  // namespace dialogs_test
