// The drawing context: a small Quartz-like API.
//
// Coordinates: origin at the bottom-left of the content, x right, y up, one unit per
// pixel; text is drawn upright. One drawing path serves a window's port, an offscreen
// image and a printer or PDF page. A context on a window's port is opened and closed in
// pairs (QDBeginCGContext / QDEndCGContext in toolbox/windows.h); the toolbox checks the
// pairing. All of this needs Qt Gui only (toolbox_draw): pictures are drawn without widgets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/types.h"

namespace toolbox {

// Offscreen contexts, for exports and tests: an image of width x height pixels at scale.
ContextRef CreateImageContext(int width, int height, double scale);
// The image as a PNG file's bytes, into *bytes; false when it cannot be encoded.
bool ImageContextPNG(ContextRef ctx, std::string* bytes);
uint32_t ImageContextPixel(ContextRef ctx, int x, int yFromTop);  // 0xAARRGGBB
void ReleaseContext(ContextRef ctx);

// Encodes the pictures of image contexts as PNG files' bytes on threads of its own, each
// from the moment it is handed over, so that the caller draws the next picture meanwhile
// and a batch takes about as long as its drawing plus its largest encoding. The bytes are
// those ImageContextPNG gives. Start waits while nine pictures are being encoded (a bound on
// the memory they hold: a plot window's nine pictures encode at once, each 40-100 ms of one
// core, where six at once put a second round of encodings after the first). The destructor
// waits for every encoding.
class PNGEncoder {
  public:
    PNGEncoder();
    ~PNGEncoder();
    PNGEncoder(const PNGEncoder&) = delete;
    PNGEncoder& operator=(const PNGEncoder&) = delete;
    // Takes an image context over (its drawing ends and it is released here, on the
    // caller's thread) and starts encoding its picture; returns the picture's number.
    int Start(ContextRef ctx);
    // Waits for picture k; its bytes into *bytes, false when it could not be encoded.
    bool Finish(int k, std::string* bytes);

  private:
    // Pictures encoded at once: each holds its image (4 MB at 1200 x 900) until encoded.
    static constexpr int kMaxEncoding = 9;
    struct Job;
    std::vector<std::unique_ptr<Job>> jobs_;
};

void CGContextSetRGBFillColor(ContextRef ctx, double r, double g, double b, double a);
void CGContextSetRGBStrokeColor(ContextRef ctx, double r, double g, double b, double a);
void CGContextSetGrayFillColor(ContextRef ctx, double grey, double a);
void CGContextSetLineWidth(ContextRef ctx, double width);
void CGContextFillRect(ContextRef ctx, CGRect r);
void CGContextStrokeRect(ContextRef ctx, CGRect r);
void CGContextFillEllipsesInRects(ContextRef ctx, const CGRect* rects, size_t count);
// The current transform (kept by Save/RestoreGState), e.g. to scale a plot onto a page.
void CGContextTranslateCTM(ContextRef ctx, double tx, double ty);
void CGContextScaleCTM(ContextRef ctx, double sx, double sy);
// Turns the coordinates by angle radians, counter-clockwise as seen with y up (upright text
// of a figure's vertical labels).
void CGContextRotateCTM(ContextRef ctx, double angle);
// The colours, line width, font, transform and clip, saved and restored in pairs.
void CGContextSaveGState(ContextRef ctx);
void CGContextRestoreGState(ContextRef ctx);
// Sets the clip to r, replacing any earlier clip (restored by RestoreGState): the plot
// engine draws every table range clipped to the plot area.
void CGContextClipToRect(ContextRef ctx, CGRect r);

// Paths: one current path per context, consumed by stroke and fill. A full circle added
// as its own subpath (a dot) stays a circle, so fills and strokes of many dots are batched;
// segments of two points are stroked in one batch.
void CGContextBeginPath(ContextRef ctx);
void CGContextMoveToPoint(ContextRef ctx, double x, double y);
void CGContextAddLineToPoint(ContextRef ctx, double x, double y);
// A full turn in radians: the sweep of a whole circle.
inline constexpr double kTwoPi = 6.283185307179586;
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
// The measures of "Helvetica" at size pixels without a context (layout before drawing):
// the width of length bytes of Latin-1 text, and the font's ascent and descent. Before
// Qt is started (toolbox/picture_app.h) they are estimates from the size alone.
struct FontInfo {
    int16_t ascent = 0;
    int16_t descent = 0;
    int16_t widMax = 0;
    int16_t leading = 0;
};
double TextWidthAtSize(const char* text, int length, double size);
void GetFontInfoAtSize(double size, FontInfo* info);

// Fills n discs of one diameter centred at (xy[2k], xy[2k+1]) in the colour (r, g, b, a),
// which becomes the fill colour: the pixels of n circle paths filled one by one, at a
// fraction of the cost (the plot engine draws its 200000-dot raster with it). Leaves
// the current path empty.
void CGContextFillDiscs(ContextRef ctx, const float* xy, int n, double diameter, double r, double g,
                        double b, double a);

// Makes what was drawn visible (a window context pushes its backing image to the screen;
// on a thread other than the GUI's, the push is queued to the GUI thread).
void CGContextFlush(ContextRef ctx);

// A port's context may draw on one thread other than the GUI's (Qt paints images on any
// thread), each drawing between LockContextImage and UnlockContextImage: the window's
// painting and the pixel reads wait meanwhile. The port's opening and closing, and all
// other use of the window, stay on the GUI thread; the caller makes sure no drawing is
// under way when the context is closed.
void LockContextImage(ContextRef ctx);
void UnlockContextImage(ContextRef ctx);
// Printing pages: begins and ends a page whose media box is mediaBox.
void CGContextBeginPage(ContextRef ctx, const CGRect* mediaBox);
void CGContextEndPage(ContextRef ctx);

}  // namespace toolbox
