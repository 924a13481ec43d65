// Document contexts for picture export: a one-page PDF or an SVG picture drawn through
// the same drawing context as the screen (toolbox/draw.h), one unit per point, y up.
// PNG export uses the offscreen image context of toolbox/draw.h.
#pragma once

#include "toolbox/types.h"

namespace toolbox {

// A PDF file of one page of width x height points; title goes into the document's
// metadata. nullptr when the file cannot be opened for writing.
ContextRef CreatePDFContext(const char* path, int width, int height, const unsigned char* title);
// An SVG picture of width x height units (its viewBox); nullptr when it cannot be opened.
ContextRef CreateSVGContext(const char* path, int width, int height, const unsigned char* title);
// Ends the document, writes it and releases the context; true when the file is complete.
bool CloseDocumentContext(ContextRef ctx);

}  // namespace toolbox
