// The desktop program's sessions: the state of session_state.h and the windows.
#pragma once

#include "app/session/session_state.h"

namespace sessions {

// The session of what is on screen now: GatherSessionState and, with the layout, the
// windows' places and the layout option.
session::Session GatherSession(unsigned parts, const model::Network& network);
// ApplySessionLayoutState; with windows, also which plots are shown, the windows' places, sizes
// and minimised state (kept on the screen) and the layout option.
void ApplySessionLayout(const session::Session& s, bool windows);

}  // namespace sessions
