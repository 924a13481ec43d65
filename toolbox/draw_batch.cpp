// Many discs of one size and colour at once (CGContextFillDiscs, toolbox/draw.h).
//
// A raster plot is hundreds of thousands of dots of 1 or 2 pixels. Drawn one by one,
// each costs a trip through QPainter's ellipse rasteriser. Here the disc is rendered once
// by QPainter itself, at 4 x 4 sub-pixel phases, and then blended (source over) straight
// into the port's image at each centre, quantised to a quarter of a device pixel. Where
// that is not exact enough to be the same picture (a clip other than an upright rectangle,
// a disc on the edge of one, a rotation or shear, another composition mode, a device that
// is not an image, very large discs), the discs go through the ordinary path calls instead.
#include <QImage>
#include <QPainter>

#include <climits>
#include <cmath>
#include <cstring>

#include "toolbox/draw.h"
#include "toolbox/draw_qt.h"

namespace toolbox {
namespace {

constexpr int kPhases = 4;                 // sub-pixel positions per axis
constexpr double kMaxSpriteDiameter = 24;  // device pixels; larger discs take the path calls

// The disc rendered at every phase, premultiplied ARGB, for one diameter and colour.
struct DiscSprites {
    double diameter = -1;  // device pixels
    QRgb colour = 0;       // premultiplied
    int size = 0;          // sprite side
    int centre = 0;        // integer centre inside the sprite
    QImage phase[kPhases][kPhases];

    void Make(double d, const QColor& c) {
        diameter = d;
        colour = c.rgba();
        centre = int(std::ceil(d / 2)) + 1;
        size = 2 * centre + 2;
        for (int py = 0; py < kPhases; ++py)
            for (int px = 0; px < kPhases; ++px) {
                QImage& img = phase[py][px];
                img = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::transparent);
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing, true);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawEllipse(QPointF(centre + double(px) / kPhases, centre + double(py) / kPhases),
                              d / 2, d / 2);
            }
    }
};

DiscSprites& Sprites() {
    thread_local DiscSprites sprites;  // the render thread draws beside the GUI thread
    return sprites;
}

// Source-over of one premultiplied pixel onto another.
inline QRgb Over(QRgb s, QRgb d) {
    const uint32_t ia = 255 - qAlpha(s);
    if (ia == 0) return s;
    auto ch = [ia](uint32_t sc, uint32_t dc) { return sc + (dc * ia + 127) / 255; };
    return qRgba(ch(qRed(s), qRed(d)), ch(qGreen(s), qGreen(d)), ch(qBlue(s), qBlue(d)),
                 ch(qAlpha(s), qAlpha(d)));
}

// One disc as a circle path, as the painter fills it (the discs the sprites cannot draw).
void PathDisc(ContextRef ctx, float x, float y, double diameter) {
    const double rad = diameter / 2;
    CGContextMoveToPoint(ctx, x + rad, y);
    CGContextAddArc(ctx, x, y, rad, 0, 6.283185307179586, 1);
    CGContextEOFillPath(ctx);
}

bool FastDiscs(ContextRef ctx, const float* xy, int n, double diameter, const QColor& colour) {
    QPainter* p = ContextPainter(ctx);
    if (!p || !p->isActive() || p->opacity() != 1.0) return false;
    // The plot area's clip: an upright rectangle, which the painter applies on whole device
    // pixels (or with soft edges in the pixels its sides cross). A disc whose sprite lies
    // in the pixels one in from every side is drawn the same with or without it; the
    // others take the path, with the clip.
    QRectF clip;
    const bool clipped = p->hasClipping();
    if (clipped && !ContextDeviceClip(ctx, &clip)) return false;
    if (p->compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    if (!p->testRenderHint(QPainter::Antialiasing)) return false;
    QPaintDevice* dev = p->device();
    if (!dev || dev->devType() != QInternal::Image) return false;
    auto* img = static_cast<QImage*>(dev);
    if (img->format() != QImage::Format_RGB32 &&
        img->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform t = p->deviceTransform();
    if (t.type() > QTransform::TxScale) return false;
    const double sx = std::fabs(t.m11()), sy = std::fabs(t.m22());
    if (std::fabs(sx - sy) > 1e-9) return false;  // circles stay circles
    const double d = diameter * sx;
    if (!(d > 0) || d > kMaxSpriteDiameter) return false;

    DiscSprites& sp = Sprites();
    if (sp.diameter != d || sp.colour != colour.rgba()) sp.Make(d, colour);
    // The port image is written in place while its painter is active, as the raster
    // engine itself does; constBits keeps a shared copy from being detached under it.
    uchar* bits = const_cast<uchar*>(img->constBits());
    const qsizetype bpl = img->bytesPerLine();
    const int W = img->width(), H = img->height();
    // The pixels (inclusive) in which a clip changes nothing.
    long long safeX0 = LLONG_MIN, safeX1 = LLONG_MAX, safeY0 = LLONG_MIN, safeY1 = LLONG_MAX;
    // The pixels (inclusive) outside which the clip leaves nothing: a sprite beyond them
    // draws nothing either way (a pixel's margin past the ones its sides cross).
    long long keepX0 = LLONG_MIN, keepX1 = LLONG_MAX, keepY0 = LLONG_MIN, keepY1 = LLONG_MAX;
    if (clipped) {
        if (!(clip.width() < 1e8 && clip.height() < 1e8) || std::fabs(clip.left()) > 1e8 ||
            std::fabs(clip.top()) > 1e8)
            return false;
        safeX0 = (long long)std::floor(clip.left()) + 1;
        safeX1 = (long long)std::floor(clip.right()) - 1;
        safeY0 = (long long)std::floor(clip.top()) + 1;
        safeY1 = (long long)std::floor(clip.bottom()) - 1;
        keepX0 = (long long)std::floor(clip.left()) - 1;
        keepX1 = (long long)std::ceil(clip.right()) + 1;
        keepY0 = (long long)std::floor(clip.top()) - 1;
        keepY1 = (long long)std::ceil(clip.bottom()) + 1;
    }
    for (int k = 0; k < n; ++k) {
        const QPointF c = t.map(QPointF(xy[2 * k], xy[2 * k + 1]));
        if (!std::isfinite(c.x()) || !std::isfinite(c.y())) continue;
        const double qx = std::floor(c.x() * kPhases + 0.5), qy = std::floor(c.y() * kPhases + 0.5);
        if (qx < -1e8 || qx > 1e8 || qy < -1e8 || qy > 1e8) continue;  // far off the image
        const long long ix = (long long)std::floor(qx / kPhases),
                        iy = (long long)std::floor(qy / kPhases);
        const int fx = int(qx - ix * kPhases), fy = int(qy - iy * kPhases);
        const QImage& s = sp.phase[fy][fx];
        const uchar* sbits = s.constBits();
        const qsizetype sbpl = s.bytesPerLine();
        const long long x0 = ix - sp.centre, y0 = iy - sp.centre;
        if (x0 >= W || y0 >= H || x0 + sp.size <= 0 || y0 + sp.size <= 0) continue;
        // Beyond the plot area (items past its limits): clipped away whole.
        if (x0 > keepX1 || y0 > keepY1 || x0 + sp.size - 1 < keepX0 || y0 + sp.size - 1 < keepY0)
            continue;
        if (x0 < safeX0 || x0 + sp.size - 1 > safeX1 || y0 < safeY0 || y0 + sp.size - 1 > safeY1) {
            PathDisc(ctx, xy[2 * k], xy[2 * k + 1], diameter);
            continue;
        }
        const int ra = int(std::max<long long>(0, -y0)),
                  rb = int(std::min<long long>(sp.size, H - y0));
        const int ca = int(std::max<long long>(0, -x0)),
                  cb = int(std::min<long long>(sp.size, W - x0));
        for (int r = ra; r < rb; ++r) {
            const QRgb* src = reinterpret_cast<const QRgb*>(sbits + r * sbpl);
            QRgb* dst = reinterpret_cast<QRgb*>(bits + (y0 + r) * bpl) + x0;
            for (int cidx = ca; cidx < cb; ++cidx)
                if (src[cidx]) dst[cidx] = Over(src[cidx], dst[cidx]);
        }
    }
    return true;
}

}  // namespace

void CGContextFillDiscs(ContextRef ctx, const float* xy, int n, double diameter, double r, double g,
                        double b, double a) {
    if (!ctx) return;
    CGContextSetRGBFillColor(ctx, r, g, b, a);
    CGContextBeginPath(ctx);
    if (n <= 0 || !xy) return;
    auto clamp = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    const QColor colour =
        QColor::fromRgbF(float(clamp(r)), float(clamp(g)), float(clamp(b)), float(clamp(a)));
    if (FastDiscs(ctx, xy, n, diameter, colour)) return;
    for (int k = 0; k < n; ++k) PathDisc(ctx, xy[2 * k], xy[2 * k + 1], diameter);
}

}  // namespace toolbox
