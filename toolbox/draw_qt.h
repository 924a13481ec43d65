// Drawing contexts on Qt paint devices, for toolbox code that prints or exports
// (PDF, SVG, printers). Includes Qt: only toolbox/ may include this header.
#pragma once

#include "toolbox/draw.h"

class QPaintDevice;
class QPainter;
class QRectF;

namespace toolbox {

// A context drawing on any paint device whose drawing area is width x height units
// (the flip line for y up is height). A QPagedPaintDevice gets a new page at every
// CGContextBeginPage after the first. Release with ReleaseContext, which ends the painter.
ContextRef CreatePaintDeviceContext(QPaintDevice* device, double width, double height);
// A context drawing with a painter the caller owns and keeps active (the caller may have
// set a transform, e.g. to scale a plot onto a page); ReleaseContext leaves it active.
ContextRef CreatePainterContext(QPainter* painter, double height);
// The painter a context draws with.
QPainter* ContextPainter(ContextRef ctx);
// The context's clip in device pixels, when it is the upright rectangle CGContextClipToRect
// set (false with no clip, or any other).
bool ContextDeviceClip(ContextRef ctx, QRectF* clip);

}  // namespace toolbox
