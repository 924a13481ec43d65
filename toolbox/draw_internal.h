// Private to toolbox/: the drawing part's Qt objects (Qt Gui only, no widgets), which the
// windows build on. A window's port is an ImagePort: the same contexts draw into it as
// into an offscreen image, a document or a printer.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <mutex>
#include <string>

#include "toolbox/types.h"

class QPainter;

namespace toolbox {

// An image that a drawing context draws into and that someone shows (a window's content).
struct ImagePort {
    QImage image;  // the content's pixels at the device pixel ratio
    // Held while the image is drawn on another thread (LockContextImage) and while the
    // GUI thread reads it: a drawing off the GUI thread is never seen half done.
    std::mutex imageMutex;
    DrawContext* openContext = nullptr;  // the context opened with BeginPortContext
    // Shows what was drawn (CGContextFlush), on the GUI thread; the port may be gone by
    // then, so it is passed as an address to look up, not to use.
    void (*show)(const ImagePort* port) = nullptr;
};

// Opens a context on the port's image into *ctx (which must be null), y flipped at height;
// -1 when a context is open on it already or its image takes no painter, else 0.
int BeginPortContext(ImagePort* port, double height, ContextRef* ctx);
// Closes the port's open context *ctx and sets *ctx to null; -1 when it is not that one.
int EndPortContext(ImagePort* port, ContextRef* ctx);

// A context drawing into a painter that stays active; height is the flip line for y-up.
DrawContext* MakeContext(QPainter* painter, double height, bool ownsPainter);
// Helvetica at a pixel size (one unit per pixel), as the toolbox draws and measures text.
QFont ToolboxFont(double size);
QString FromCounted(const unsigned char* p);
void ToCounted(const QString& s, unsigned char* dest);
// An image as a PNG file's bytes; false when it cannot be encoded.
bool EncodePNG(const QImage& image, std::string* bytes);

// Starts Qt through make (which creates the application object), once: Qt's two notices
// of ordinary start-ups are kept quiet, a platform that cannot open ends the program with
// a message that says what it needs, and numbers are put back in the C locale.
void StartQt(int* argc, char** argv, void (*make)(int& argc, char** argv));

}  // namespace toolbox
