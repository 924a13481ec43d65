// Batched shape fills (see toolbox/draw.h). Until a faster path exists they are the
// one-by-one calls they stand for.
#include <cmath>

#include "toolbox/draw.h"

namespace toolbox {

void CGContextFillDiscs(ContextRef ctx, const float* xy, int n, double diameter) {
    const double r = diameter / 2;
    for (int k = 0; k < n; ++k) {
        CGContextBeginPath(ctx);
        CGContextMoveToPoint(ctx, xy[2 * k] + r, xy[2 * k + 1]);
        CGContextAddArc(ctx, xy[2 * k], xy[2 * k + 1], r, 0, 2 * M_PI, 1);
        CGContextEOFillPath(ctx);
    }
    CGContextBeginPath(ctx);
}

void CGContextFillRects(ContextRef ctx, const CGRect* rects, int n) {
    for (int k = 0; k < n; ++k) CGContextFillRect(ctx, rects[k]);
    CGContextBeginPath(ctx);
}

}  // namespace toolbox
