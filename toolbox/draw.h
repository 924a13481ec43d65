// The drawing context: a small Quartz-like API.
//
// Coordinates: origin at the bottom-left of the content, x right, y up, one unit per
// pixel; text is drawn upright. One drawing path serves a window's port, an offscreen
// image and a printer or PDF page. A context on a port is opened and closed in pairs
// (QDBeginCGContext / QDEndCGContext); the toolbox checks the pairing.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

namespace toolbox {

// Opens a context on a window's port into *ctx (which must be null); returns its status (0 ok).
int QDBeginCGContext(PortRef port, ContextRef* ctx);
// Closes the context in *ctx opened on port and sets *ctx to null; returns its status (0 ok).
int QDEndCGContext(PortRef port, ContextRef* ctx);

// Offscreen contexts, for exports and tests: an image of width x height pixels at scale.
ContextRef CreateImageContext(int width, int height, double scale);
bool SaveImageContext(ContextRef ctx, const char* pngPath);
uint32_t ImageContextPixel(ContextRef ctx, int x, int yFromTop);  // 0xAARRGGBB
void ReleaseContext(ContextRef ctx);

void CGContextSaveGState(ContextRef ctx);
void CGContextRestoreGState(ContextRef ctx);
void CGContextSetRGBFillColor(ContextRef ctx, double r, double g, double b, double a);
void CGContextSetRGBStrokeColor(ContextRef ctx, double r, double g, double b, double a);
void CGContextSetGrayFillColor(ContextRef ctx, double grey, double a);
void CGContextSetGrayStrokeColor(ContextRef ctx, double grey, double a);
void CGContextSetLineWidth(ContextRef ctx, double width);
void CGContextFillRect(ContextRef ctx, CGRect r);
void CGContextStrokeRect(ContextRef ctx, CGRect r);

// Paths: one current path per context, consumed by stroke and fill.
void CGContextBeginPath(ContextRef ctx);
void CGContextMoveToPoint(ContextRef ctx, double x, double y);
void CGContextAddLineToPoint(ContextRef ctx, double x, double y);
// Adds an arc around (x, y); a line joins the current point to the arc's start if a
// subpath is open. Angles in radians; clockwise as seen with y up.
void CGContextAddArc(ContextRef ctx, double x, double y, double radius, double startAngle,
                     double endAngle, int clockwise);
void CGContextClosePath(ContextRef ctx);
void CGContextStrokePath(ContextRef ctx);
void CGContextFillPath(ContextRef ctx);
void CGContextEOFillPath(ContextRef ctx);

// Text: selects a font by family name and point size; shows text in the fill colour
// with its baseline starting at (x, y).
void CGContextSelectFont(ContextRef ctx, const char* family, double size);
void CGContextShowTextAtPoint(ContextRef ctx, double x, double y, const char* text, int length);
// Width of text in the context's current font, in pixels.
double CGContextTextWidth(ContextRef ctx, const char* text, int length);

// Makes what was drawn visible (a window context pushes its backing image to the screen).
void CGContextFlush(ContextRef ctx);
// Printing pages: begins and ends a page whose media box is mediaBox.
void CGContextBeginPage(ContextRef ctx, const CGRect* mediaBox);
void CGContextEndPage(ContextRef ctx);

}  // namespace toolbox
