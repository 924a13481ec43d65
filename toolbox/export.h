// Document contexts for picture export: a one-page PDF or an SVG picture drawn through
// the same drawing context as the screen (toolbox/draw.h), one unit per point, y up.
// PNG export uses the offscreen image context of toolbox/draw.h. Documents are made in
// memory; the shell writes the bytes to the file (shell/base/atomic_file.h).
#pragma once

#include <string>

#include "toolbox/types.h"

namespace toolbox {

// A PDF document of one page of width x height points; title goes into the document's
// metadata. nullptr for an empty size.
ContextRef CreatePDFContext(int width, int height, const unsigned char* title);
// An SVG picture of width x height units (its viewBox); nullptr for an empty size.
ContextRef CreateSVGContext(int width, int height, const unsigned char* title);
// Ends the document, puts its bytes in *bytes and releases the context; true when the
// document is complete.
bool CloseDocumentContext(ContextRef ctx, std::string* bytes);

}  // namespace toolbox
