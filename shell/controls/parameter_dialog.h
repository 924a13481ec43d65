// The parameter dialog: edits all 40 parameters at once (dialog 133).
#pragma once

namespace shell {

// The Parameters menu's command; only item 1 (the dialog) does anything. Also opened by
// a model's momentary "Parameters" button.
void DoParameterMenu(int item);

}  // namespace shell
