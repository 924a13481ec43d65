// The drawing context over QPainter.
//
// Index:
//   [SECTION] The context and its path
//   [SECTION] Opening and closing (ports, images, paint devices)
//   [SECTION] State: colours, line width, antialiasing, transform
//   [SECTION] Rectangles, ellipses and segments (batched)
//   [SECTION] Paths: build, stroke, fill
//   [SECTION] Text
//   [SECTION] Flush and pages
//
// Speed: plots draw hundreds of thousands of small items. The path keeps plain point
// arrays and remembers full circles as circles, so a stroke or fill can hand Qt whole
// batches (drawLines, drawEllipse) instead of one QPainterPath with every element; the
// arrays keep their capacity, so a steady run allocates nothing here.
#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <cerrno>  // program_invocation_short_name
#include <cmath>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "toolbox/draw.h"
#include "toolbox/draw_internal.h"
#include "toolbox/draw_qt.h"
#include "toolbox/picture_app.h"

namespace toolbox {

// [SECTION] The context and its path

namespace {

struct SubPath {
    int start = 0;  // first point in pts
    int count = 0;  // points
    bool closed = false;
    bool circle = false;  // a full circle: centre (cx, cy), radius r; no points
    double cx = 0, cy = 0, r = 0;
};

struct GState {
    QColor fill, stroke;
    double lineWidth;
    QFont font;
    bool antialias;
    bool rectClip;
    QRectF clip;
};
}  // namespace

struct DrawContext {
    QPainter* painter = nullptr;
    bool ownsPainter = false;
    QImage* image = nullptr;    // owned, for image contexts
    ImagePort* port = nullptr;  // the port, for contexts opened with BeginPortContext
    QPagedPaintDevice* paged = nullptr;
    int pages = 0;
    double height = 0;

    QColor fill = Qt::black, stroke = Qt::black;
    double lineWidth = 1;
    QFont font = ToolboxFont(12);
    bool antialias = true;
    // The clip CGContextClipToRect set, in device pixels, while it is an upright rectangle.
    bool rectClip = false;
    QRectF clip;
    std::vector<GState> stack;

    std::vector<QPointF> pts;
    std::vector<SubPath> subs;
    bool open = false;           // the last subpath takes further lines
    std::vector<QLineF> lines;   // scratch for batched strokes
    std::vector<float> centres;  // scratch for batched discs
};

namespace {

void SetUp(DrawContext* c) {
    QPainter* p = c->painter;
    p->translate(0, c->height);
    p->scale(1, -1);
    p->setRenderHint(QPainter::Antialiasing, c->antialias);
    p->setRenderHint(QPainter::TextAntialiasing, true);
}

QPen StrokePen(const DrawContext* c) {
    QPen pen(c->stroke, c->lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

void ClearPath(DrawContext* c) {
    c->pts.clear();
    c->subs.clear();
    c->open = false;
}

QString Text(const char* text, int length) {
    if (!text || length <= 0) return QString();
    return QString::fromLatin1(text, length);
}

}  // namespace

DrawContext* MakeContext(QPainter* painter, double height, bool ownsPainter) {
    auto* c = new DrawContext;
    c->painter = painter;
    c->ownsPainter = ownsPainter;
    c->height = height;
    SetUp(c);
    return c;
}

QPainter* ContextPainter(ContextRef ctx) { return ctx ? ctx->painter : nullptr; }

QFont ToolboxFont(double size) {
    // "Helvetica" resolves through fontconfig to a metric-compatible sans face. Sizes are
    // in pixels (one unit per pixel), so text measures the same on every device.
    QFont f(QStringLiteral("Helvetica"));
    f.setStyleHint(QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return f;
}

QString FromCounted(const unsigned char* p) {
    if (!p) return QString();
    return QString::fromLatin1(reinterpret_cast<const char*>(p + 1), p[0]);
}

void ToCounted(const QString& s, unsigned char* dest) {
    if (!dest) return;
    QByteArray b = s.toLatin1();
    int n = std::min<int>(int(b.size()), 255);
    dest[0] = uint8_t(n);
    std::memcpy(dest + 1, b.constData(), size_t(n));
}

// [SECTION] Opening and closing

int BeginPortContext(ImagePort* port, double height, ContextRef* ctx) {
    if (!port || !ctx || *ctx || port->openContext) return -1;
    auto* painter = new QPainter;
    if (!painter->begin(&port->image)) {
        delete painter;
        return -1;
    }
    DrawContext* c = MakeContext(painter, height, true);
    c->port = port;
    port->openContext = c;
    *ctx = c;
    return 0;
}

int EndPortContext(ImagePort* port, ContextRef* ctx) {
    if (!port || !ctx || !*ctx || port->openContext != *ctx) return -1;
    DrawContext* c = *ctx;
    c->painter->end();
    delete c->painter;
    delete c;
    port->openContext = nullptr;
    *ctx = nullptr;
    return 0;
}

ContextRef CreateImageContext(int width, int height, double scale) {
    if (width <= 0 || height <= 0 || !(scale > 0)) return nullptr;
    auto* img = new QImage(int(std::lround(width * scale)), int(std::lround(height * scale)),
                           QImage::Format_ARGB32_Premultiplied);
    img->setDevicePixelRatio(scale);
    img->fill(Qt::white);
    auto* painter = new QPainter(img);
    DrawContext* c = MakeContext(painter, height, true);
    c->image = img;
    return c;
}

ContextRef CreatePaintDeviceContext(QPaintDevice* device, double, double height) {
    if (!device) return nullptr;
    auto* painter = new QPainter;
    if (!painter->begin(device)) {
        delete painter;
        return nullptr;
    }
    DrawContext* c = MakeContext(painter, height, true);
    c->paged = dynamic_cast<QPagedPaintDevice*>(device);
    return c;
}

ContextRef CreatePainterContext(QPainter* painter, double height) {
    if (!painter || !painter->isActive()) return nullptr;
    painter->save();
    return MakeContext(painter, height, false);
}

bool EncodePNG(const QImage& image, std::string* bytes) {
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
    bytes->assign(data.constData(), static_cast<size_t>(data.size()));
    return true;
}

bool ImageContextPNG(ContextRef ctx, std::string* bytes) {
    return ctx && ctx->image && bytes && EncodePNG(*ctx->image, bytes);
}

namespace {
// A thread for a picture; where the system refuses one (no memory for its stack, a
// process limit) the program ends with the reason, as when Qt cannot start one of its own.
template <typename F>
std::thread StartThread(F f) {
    try {
        return std::thread(std::move(f));
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "%s: a thread could not be started: %s\n",
                     program_invocation_short_name, e.what());
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }
}
}  // namespace

struct PNGEncoder::Job {
    std::unique_ptr<QImage> image;  // read by the job's thread only, until it is joined
    std::string bytes;
    bool encoded = false;
    std::thread thread;
};

PNGEncoder::PNGEncoder() = default;

PNGEncoder::~PNGEncoder() {
    for (auto& job : jobs_)
        if (job->thread.joinable()) job->thread.join();
}

int PNGEncoder::Start(ContextRef ctx) {
    // At most kMaxEncoding pictures in memory at once: the oldest is waited for first.
    int running = 0;
    for (auto& j : jobs_) running += j->thread.joinable();
    for (auto& j : jobs_) {
        if (running < kMaxEncoding) break;
        if (j->thread.joinable()) {
            j->thread.join();
            --running;
        }
    }
    auto job = std::make_unique<Job>();
    if (ctx && ctx->image && ctx->ownsPainter) {
        // The drawing ends here: from now on the job's thread alone reads the image.
        ctx->painter->end();
        delete ctx->painter;
        job->image.reset(ctx->image);
        delete ctx;
        Job* j = job.get();
        j->thread = StartThread([j] {
            j->encoded = EncodePNG(*j->image, &j->bytes);
            j->image.reset();  // its pixels are not needed once encoded
        });
    } else {
        ReleaseContext(ctx);
    }
    jobs_.push_back(std::move(job));
    return static_cast<int>(jobs_.size()) - 1;
}

bool PNGEncoder::Finish(int k, std::string* bytes) {
    if (k < 0 || k >= static_cast<int>(jobs_.size())) return false;
    Job& job = *jobs_[static_cast<size_t>(k)];
    if (job.thread.joinable()) job.thread.join();
    job.image.reset();
    if (bytes) *bytes = std::move(job.bytes);
    return job.encoded;
}

uint32_t ImageContextPixel(ContextRef ctx, int x, int yFromTop) {
    if (!ctx || !ctx->image) return 0;
    double s = ctx->image->devicePixelRatio();
    int px = int(x * s), py = int(yFromTop * s);
    if (px < 0 || py < 0 || px >= ctx->image->width() || py >= ctx->image->height()) return 0;
    return ctx->image->pixel(px, py);
}

void ReleaseContext(ContextRef ctx) {
    if (!ctx || ctx->port) return;  // a port's context is closed with EndPortContext
    if (ctx->ownsPainter) {
        ctx->painter->end();
        delete ctx->painter;
    } else {
        ctx->painter->restore();
    }
    delete ctx->image;
    delete ctx;
}

// [SECTION] State

namespace {
QColor Rgba(double r, double g, double b, double a) {
    auto clamp = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(float(clamp(r)), float(clamp(g)), float(clamp(b)), float(clamp(a)));
}
}  // namespace

void CGContextSetRGBFillColor(ContextRef ctx, double r, double g, double b, double a) {
    if (ctx) ctx->fill = Rgba(r, g, b, a);
}
void CGContextSetRGBStrokeColor(ContextRef ctx, double r, double g, double b, double a) {
    if (ctx) ctx->stroke = Rgba(r, g, b, a);
}
void CGContextSetGrayFillColor(ContextRef ctx, double grey, double a) {
    CGContextSetRGBFillColor(ctx, grey, grey, grey, a);
}
void CGContextSetLineWidth(ContextRef ctx, double width) {
    if (ctx && std::isfinite(width) && width >= 0) ctx->lineWidth = width;
}
void CGContextSaveGState(ContextRef ctx) {
    if (!ctx) return;
    ctx->stack.push_back(GState{ctx->fill, ctx->stroke, ctx->lineWidth, ctx->font, ctx->antialias,
                                ctx->rectClip, ctx->clip});
    ctx->painter->save();
}
void CGContextRestoreGState(ContextRef ctx) {
    if (!ctx || ctx->stack.empty()) return;
    const GState& g = ctx->stack.back();
    ctx->fill = g.fill;
    ctx->stroke = g.stroke;
    ctx->lineWidth = g.lineWidth;
    ctx->font = g.font;
    ctx->antialias = g.antialias;
    ctx->rectClip = g.rectClip;
    ctx->clip = g.clip;
    ctx->stack.pop_back();
    ctx->painter->restore();
}
void CGContextClipToRect(ContextRef ctx, CGRect r) {
    if (!ctx) return;
    const QRectF rect = QRectF(r.x, r.y, r.width, r.height).normalized();
    ctx->painter->setClipRect(rect);
    const QTransform t = ctx->painter->deviceTransform();
    ctx->rectClip = t.type() <= QTransform::TxScale;
    ctx->clip = ctx->rectClip ? t.mapRect(rect) : QRectF();
}

bool ContextDeviceClip(ContextRef ctx, QRectF* clip) {
    if (!ctx || !ctx->rectClip) return false;
    // Only while the painter's clip is still the one set here (a port's painting may set
    // its own clip on the same painter).
    QPainter* p = ctx->painter;
    const QRectF now = p->deviceTransform().mapRect(p->clipBoundingRect());
    const QRectF& c = ctx->clip;
    constexpr double kSame = 1e-6;
    if (std::fabs(now.left() - c.left()) > kSame || std::fabs(now.right() - c.right()) > kSame ||
        std::fabs(now.top() - c.top()) > kSame || std::fabs(now.bottom() - c.bottom()) > kSame)
        return false;
    *clip = c;
    return true;
}
void CGContextTranslateCTM(ContextRef ctx, double tx, double ty) {
    if (ctx) ctx->painter->translate(tx, ty);
}
void CGContextScaleCTM(ContextRef ctx, double sx, double sy) {
    if (ctx) ctx->painter->scale(sx, sy);
}
void CGContextRotateCTM(ContextRef ctx, double angle) {
    if (ctx) ctx->painter->rotate(angle * 360 / kTwoPi);
}

// [SECTION] Rectangles, ellipses and segments

namespace {
// A filled rectangle's edges go to the nearest device pixel boundary when nothing rotates or
// shears: cells of a colour map that share an edge then share its pixel, where antialiased
// fractional edges would leave a light seam between them.
QRectF SnappedToPixels(const QPainter& painter, const CGRect& r) {
    const QRectF rect = QRectF(r.x, r.y, r.width, r.height).normalized();
    const QTransform& t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale) return rect;
    // Halves go down: x + width and the neighbour's x, computed apart, often land a rounding
    // error either side of an exact half, which plain rounding would split into a gap.
    auto edge = [](qreal v) { return std::floor(v + (0.5 - 1.0 / 128)); };
    const QRectF d = t.mapRect(rect);
    const QRectF snapped(QPointF(edge(d.left()), edge(d.top())),
                         QPointF(edge(d.right()), edge(d.bottom())));
    return t.inverted().mapRect(snapped);
}
}  // namespace

void CGContextFillRect(ContextRef ctx, CGRect r) {
    if (!ctx) return;
    ctx->painter->fillRect(SnappedToPixels(*ctx->painter, r), ctx->fill);
}

void CGContextStrokeRect(ContextRef ctx, CGRect r) {
    if (!ctx) return;
    ctx->painter->setPen(StrokePen(ctx));
    ctx->painter->setBrush(Qt::NoBrush);
    ctx->painter->drawRect(QRectF(r.x, r.y, r.width, r.height).normalized());
}

void CGContextFillEllipsesInRects(ContextRef ctx, const CGRect* rects, size_t count) {
    if (!ctx || !rects) return;
    QPainter* p = ctx->painter;
    p->setPen(Qt::NoPen);
    p->setBrush(ctx->fill);
    for (size_t i = 0; i < count; ++i)
        p->drawEllipse(QRectF(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
}

// [SECTION] Paths

void CGContextBeginPath(ContextRef ctx) {
    if (ctx) ClearPath(ctx);
}

void CGContextMoveToPoint(ContextRef ctx, double x, double y) {
    if (!ctx) return;
    SubPath s;
    s.start = int(ctx->pts.size());
    s.count = 1;
    ctx->pts.emplace_back(x, y);
    ctx->subs.push_back(s);
    ctx->open = true;
}

void CGContextAddLineToPoint(ContextRef ctx, double x, double y) {
    if (!ctx) return;
    if (!ctx->open) {
        CGContextMoveToPoint(ctx, x, y);
        return;
    }
    ctx->pts.emplace_back(x, y);
    ctx->subs.back().count++;
}

void CGContextAddArc(ContextRef ctx, double x, double y, double radius, double startAngle,
                     double endAngle, int clockwise) {
    if (!ctx || !std::isfinite(radius) || radius < 0) return;
    double sweep = endAngle - startAngle;
    if (!std::isfinite(sweep)) return;
    bool full = std::fabs(sweep) >= kTwoPi - 1e-9;
    QPointF first(x + radius * std::cos(startAngle), y + radius * std::sin(startAngle));
    if (full) {
        // A circle on its own (a dot): keep it a circle. A move to its start point first
        // (the usual way to begin one) is dropped with the degenerate subpath it made.
        bool alone = !ctx->open;
        if (ctx->open && ctx->subs.back().count == 1) {
            QPointF last = ctx->pts.back();
            if (std::fabs(last.x() - first.x()) < 1e-6 && std::fabs(last.y() - first.y()) < 1e-6) {
                ctx->pts.pop_back();
                ctx->subs.pop_back();
                alone = true;
            }
        }
        if (alone) {
            SubPath s;
            s.start = int(ctx->pts.size());
            s.circle = true;
            s.cx = x;
            s.cy = y;
            s.r = radius;
            ctx->subs.push_back(s);
            ctx->open = false;
            return;
        }
        sweep = clockwise ? -kTwoPi : kTwoPi;
    } else if (clockwise) {
        while (sweep > 0) sweep -= kTwoPi;
    } else {
        while (sweep < 0) sweep += kTwoPi;
    }
    // Chord error under a quarter pixel.
    double step = radius > 0.25 ? 2 * std::acos(1 - 0.25 / radius) : kTwoPi;
    int n = std::clamp(int(std::ceil(std::fabs(sweep) / std::max(step, 1e-3))), 2, 2048);
    CGContextAddLineToPoint(ctx, first.x(), first.y());
    for (int i = 1; i <= n; ++i) {
        double a = startAngle + sweep * i / n;
        CGContextAddLineToPoint(ctx, x + radius * std::cos(a), y + radius * std::sin(a));
    }
}

void CGContextClosePath(ContextRef ctx) {
    if (!ctx || !ctx->open) return;
    ctx->subs.back().closed = true;
    ctx->open = false;
}

void CGContextStrokePath(ContextRef ctx) {
    if (!ctx) return;
    QPainter* p = ctx->painter;
    p->setPen(StrokePen(ctx));
    p->setBrush(Qt::NoBrush);
    ctx->lines.clear();
    for (const SubPath& s : ctx->subs) {
        if (s.circle) {
            p->drawEllipse(QPointF(s.cx, s.cy), s.r, s.r);
        } else if (s.count == 2 && !s.closed) {
            ctx->lines.emplace_back(ctx->pts[size_t(s.start)], ctx->pts[size_t(s.start) + 1]);
        } else if (s.count >= 2) {
            if (s.closed)
                p->drawPolygon(&ctx->pts[size_t(s.start)], s.count);
            else
                p->drawPolyline(&ctx->pts[size_t(s.start)], s.count);
        }
    }
    if (!ctx->lines.empty()) p->drawLines(ctx->lines.data(), int(ctx->lines.size()));
    ClearPath(ctx);
}

namespace {
void Fill(ContextRef ctx, Qt::FillRule rule) {
    QPainter* p = ctx->painter;
    p->setPen(Qt::NoPen);
    p->setBrush(ctx->fill);
    bool allCircles = true, oneRadius = true;
    for (const SubPath& s : ctx->subs) {
        allCircles = allCircles && s.circle;
        oneRadius = oneRadius && s.r == ctx->subs.front().r;
    }
    // Many opaque dots of one size: the sprite fill of CGContextFillDiscs paints the same
    // pixels as filling them one by one (a single dot never comes back here).
    if (allCircles && oneRadius && ctx->subs.size() >= 16 && rule == Qt::WindingFill &&
        ctx->fill.alpha() == 255) {
        ctx->centres.clear();
        for (const SubPath& s : ctx->subs) {
            ctx->centres.push_back(float(s.cx));
            ctx->centres.push_back(float(s.cy));
        }
        const QColor c = ctx->fill;
        const double d = 2 * ctx->subs.front().r;
        ClearPath(ctx);
        CGContextFillDiscs(ctx, ctx->centres.data(), int(ctx->centres.size() / 2), d, c.redF(),
                           c.greenF(), c.blueF(), 1);
        return;
    }
    // Separate opaque circles fill the same pixels one by one as together (non-zero rule).
    bool batch = ctx->subs.size() == 1 ||
                 (allCircles && rule == Qt::WindingFill && ctx->fill.alpha() == 255);
    if (batch) {
        for (const SubPath& s : ctx->subs) {
            if (s.circle)
                p->drawEllipse(QPointF(s.cx, s.cy), s.r, s.r);
            else if (s.count >= 3)
                p->drawPolygon(&ctx->pts[size_t(s.start)], s.count, rule);
        }
    } else {
        QPainterPath path;
        path.setFillRule(rule);
        for (const SubPath& s : ctx->subs) {
            if (s.circle) {
                path.addEllipse(QPointF(s.cx, s.cy), s.r, s.r);
            } else if (s.count >= 3) {
                path.moveTo(ctx->pts[size_t(s.start)]);
                for (int i = 1; i < s.count; ++i) path.lineTo(ctx->pts[size_t(s.start + i)]);
                path.closeSubpath();
            }
        }
        p->drawPath(path);
    }
    ClearPath(ctx);
}
}  // namespace

void CGContextFillPath(ContextRef ctx) {
    if (ctx) Fill(ctx, Qt::WindingFill);
}

void CGContextEOFillPath(ContextRef ctx) {
    if (ctx) Fill(ctx, Qt::OddEvenFill);
}

// [SECTION] Text

void CGContextSelectFont(ContextRef ctx, const char* family, double size) {
    if (!ctx) return;
    QString fam = family ? QString::fromLatin1(family) : QStringLiteral("Helvetica");
    QFont f = ToolboxFont(size);
    if (fam.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) != 0) f.setFamily(fam);
    ctx->font = f;
}

void CGContextShowTextAtPoint(ContextRef ctx, double x, double y, const char* text, int length) {
    if (!ctx) return;
    QString s = Text(text, length);
    if (s.isEmpty()) return;
    QPainter* p = ctx->painter;
    p->save();
    p->translate(x, y);
    p->scale(1, -1);  // text upright in a y-up system
    p->setFont(ctx->font);
    p->setPen(ctx->fill);
    p->drawText(QPointF(0, 0), s);
    p->restore();
}

double CGContextTextWidth(ContextRef ctx, const char* text, int length) {
    if (!ctx) return 0;
    return QFontMetricsF(ctx->font).horizontalAdvance(Text(text, length));
}

double TextWidthAtSize(const char* text, int length, double size) {
    if (!PicturesStarted() || length <= 0) return length > 0 ? 0.6 * size * length : 0;
    return QFontMetricsF(ToolboxFont(size)).horizontalAdvance(QString::fromLatin1(text, length));
}

void GetFontInfoAtSize(double size, FontInfo* info) {
    if (!PicturesStarted()) {
        *info = FontInfo{int16_t(std::ceil(size * 0.8)), int16_t(std::ceil(size * 0.2)),
                         int16_t(std::ceil(size)), 0};
        return;
    }
    QFontMetricsF fm(ToolboxFont(size));
    info->ascent = int16_t(std::ceil(fm.ascent()));
    info->descent = int16_t(std::ceil(fm.descent()));
    info->widMax = int16_t(std::ceil(fm.maxWidth()));
    info->leading = int16_t(std::lround(fm.leading()));
}

// [SECTION] Flush and pages

void CGContextFlush(ContextRef ctx) {
    if (!ctx || !ctx->port || !ctx->port->show) return;
    const ImagePort* port = ctx->port;
    auto show = port->show;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        show(port);
        return;
    }
    // The port may be gone by the time the GUI thread gets to it: show looks it up.
    QMetaObject::invokeMethod(
        app, [show, port] { show(port); }, Qt::QueuedConnection);
}

void LockContextImage(ContextRef ctx) {
    if (ctx && ctx->port) ctx->port->imageMutex.lock();
}

void UnlockContextImage(ContextRef ctx) {
    if (ctx && ctx->port) ctx->port->imageMutex.unlock();
}

void CGContextBeginPage(ContextRef ctx, const CGRect*) {
    if (!ctx) return;
    if (ctx->paged && ctx->pages > 0) ctx->paged->newPage();
    ctx->pages++;
}

void CGContextEndPage(ContextRef) {}

}  // namespace toolbox
