// Starts the toolbox once per test process, on Qt's offscreen platform.
#pragma once

namespace testsupport {

// Creates the Qt application if it does not exist yet (QT_QPA_PLATFORM=offscreen unless
// the environment says otherwise). Safe to call from every test.
void EnsureToolbox();

}  // namespace testsupport
