// PDF and SVG documents behind a drawing context.
#include "toolbox/export.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <map>
#include <memory>

#include "toolbox/draw.h"
#include "toolbox/draw_internal.h"
#include "toolbox/draw_qt.h"

namespace toolbox {

namespace {

// One open export and the chain it keeps alive: the painter draws on the device, and the device
// writes into the buffer. Members are destroyed in reverse order of declaration, so the painter
// goes first and the buffer last; reordering the fields would leave a device or painter pointing
// at freed memory.
struct Document {
    std::unique_ptr<QBuffer> buffer;       // what the device writes into (outlives it)
    std::unique_ptr<QPaintDevice> device;  // QPdfWriter or QSvgGenerator
    std::unique_ptr<QPainter> painter;
};

// Open documents by context. An entry is added by Begin once everything has started and is removed
// by CloseDocumentContext.
std::map<ContextRef, Document>& Documents() {
    static std::map<ContextRef, Document> docs;
    return docs;
}

ContextRef Begin(std::unique_ptr<QBuffer> buffer, std::unique_ptr<QPaintDevice> device,
                 int height) {
    Document doc;
    doc.buffer = std::move(buffer);
    doc.device = std::move(device);
    doc.painter = std::make_unique<QPainter>();
    // On failure the local doc frees the painter, device and buffer, and nothing is registered.
    if (!doc.painter->begin(doc.device.get())) return nullptr;
    doc.painter->setRenderHint(QPainter::Antialiasing, true);
    doc.painter->setRenderHint(QPainter::TextAntialiasing, true);
    ContextRef ctx = CreatePainterContext(doc.painter.get(), height);
    if (ctx == nullptr) {
        doc.painter->end();
        return nullptr;
    }
    // The move changes only who owns the objects, not their addresses, so the context's painter
    // pointer stays good.
    Documents().emplace(ctx, std::move(doc));
    return ctx;
}

std::unique_ptr<QBuffer> OpenBuffer() {
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::WriteOnly);
    return buffer;
}

}  // namespace

ContextRef CreatePDFContext(int width, int height, const unsigned char* title) {
    if (width <= 0 || height <= 0) return nullptr;
    auto buffer = OpenBuffer();
    auto writer = std::make_unique<QPdfWriter>(buffer.get());
    writer->setResolution(72);  // one unit per point, as the window has one per pixel
    // ExactMatch keeps the size asked for instead of snapping to a near standard size: 600 x 400
    // stays 600 x 400 points.
    writer->setPageSize(
        QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer->setCreator(QStringLiteral("piriform"));
    if (title != nullptr) writer->setTitle(FromCounted(title));
    return Begin(std::move(buffer), std::move(writer), height);
}

ContextRef CreateSVGContext(int width, int height, const unsigned char* title) {
    if (width <= 0 || height <= 0) return nullptr;
    auto buffer = OpenBuffer();
    auto svg = std::make_unique<QSvgGenerator>();
    svg->setOutputDevice(buffer.get());
    svg->setSize(QSize(width, height));
    svg->setViewBox(QRect(0, 0, width, height));
    svg->setResolution(72);
    if (title != nullptr) svg->setTitle(FromCounted(title));
    return Begin(std::move(buffer), std::move(svg), height);
}

bool CloseDocumentContext(ContextRef ctx, std::string* bytes) {
    auto& docs = Documents();
    const auto it = docs.find(ctx);
    if (it == docs.end()) return false;
    // The context borrows the painter, so it is released before the painter ends.
    ReleaseContext(ctx);
    bool ok = it->second.painter->end();
    it->second.painter.reset();
    it->second.device.reset();  // the SVG generator writes its document when it goes
    // data refers into the buffer, so the bytes are copied before erase frees it. With a null
    // bytes the document is dropped.
    const QByteArray& data = it->second.buffer->data();
    if (bytes != nullptr) bytes->assign(data.constData(), static_cast<size_t>(data.size()));
    docs.erase(it);
    return ok;
}

}  // namespace toolbox
