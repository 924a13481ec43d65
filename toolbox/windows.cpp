// Windows, ports and QuickDraw-style port drawing.
//
// Index:
//   [SECTION] Frame and content widgets
//   [SECTION] Window list, creation, disposal
//   [SECTION] Showing, ordering, hit testing
//   [SECTION] Titles, refcons, geometry, zoom
//   [SECTION] The current port and coordinates
//   [SECTION] QuickDraw text and pen drawing
//   [SECTION] Cursor, screen, test support
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetricsF>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>

#include "toolbox/draw_qt.h"
#include "toolbox/internal.h"
#include "toolbox/windows.h"

namespace toolbox {

// [SECTION] Frame and content widgets

ContentView::ContentView(Window* w, QWidget* parent) : QWidget(parent), win(w) {
    setMouseTracking(true);  // GetMouse follows the pointer without a press (readout)
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ContentView::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.fillRect(e->rect(), Qt::white);
    std::lock_guard<std::mutex> drawn(win->imageMutex);
    p.drawImage(QPointF(0, 0), win->image);
}

namespace {
// The menu button sits in the content's top-right corner, over the plot's top margin.
void PlaceMenuButton(Window* w) {
    if (!w->menuButton || !w->view) return;
    QSize s = w->menuButton->sizeHint();
    w->menuButton->setGeometry(w->view->width() - s.width(), 0, s.width(), s.height());
    w->menuButton->raise();
}
}  // namespace

namespace {
// Keeps the window's content rectangle as the user's while it is neither zoomed nor
// maximised. Some window managers resize a window for a maximise before they say it is
// maximised (others the other way round), so a rectangle the window manager gave is kept
// only once it has stood for a moment without a maximise; one the program set at once.
void NoteNormalRect(Window* w, bool ours) {
    if (w->dialog || w->isAlert || w->zoomed) return;
    if (w->frame->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QRect r = ContentGlobalRect(w);
    const int generation = ++w->normalGeneration;
    if (ours) {
        w->normalRect = r;
        return;
    }
    QTimer::singleShot(400, w->frame, [w, generation, r] {
        if (w->normalGeneration != generation || w->zoomed ||
            (w->frame->windowState() & Qt::WindowMaximized))
            return;
        w->normalRect = r;
        const QRect f = w->frame->frameGeometry(), g = w->frame->geometry();
        if (f != g && w->frame->isVisible()) {
            w->haveNormalExtents = true;
            w->normalExtents =
                FrameExtents{int16_t(g.left() - f.left()), int16_t(g.top() - f.top()),
                             int16_t(f.right() - g.right()), int16_t(f.bottom() - g.bottom())};
        }
    });
}
}  // namespace

void ContentView::resizeEvent(QResizeEvent*) {
    PlaceMenuButton(win);
    NoteNormalRect(win, false);
    // A size we did not ask for comes from the window manager.
    if (width() == win->width && height() == win->height) return;
    bool ours = QSize(width(), height()) == win->requestedSize;
    win->width = width();
    win->height = height();
    SyncImageToView(win);
    if (!ours && win->visible && !win->dialog) {
        EventRecord ev;
        ev.what = kWindowResizeEvent;
        ev.when = TickCount();
        ev.window = win;
        PostEvent(ev);
    }
}

FrameWidget::FrameWidget(Window* w) : QWidget(nullptr, Qt::Window), win(w) {}

int FrameWidget::menuBarHeight() const {
    if (!win->menuBar || win->menuBar->actions().isEmpty()) return 0;
    return win->menuBar->sizeHint().height();
}

void FrameWidget::layoutChildren() {
    int mb = menuBarHeight();
    if (win->menuBar) {
        win->menuBar->setVisible(mb > 0);
        win->menuBar->setGeometry(0, 0, width(), mb);
    }
    if (win->view) win->view->setGeometry(0, mb, width(), std::max(0, height() - mb));
}

void FrameWidget::resizeEvent(QResizeEvent*) {
    FitMenuBar(win);
    layoutChildren();
}

void FrameWidget::moveEvent(QMoveEvent*) {
    NoteNormalRect(win, false);
    FollowFrame(win);
}
void FrameWidget::showEvent(QShowEvent*) { FollowFrame(win); }

void FrameWidget::closeEvent(QCloseEvent* e) {
    // The close button only asks: the shell decides (hide the window, mark the plot hidden).
    e->ignore();
    if (win->dialog) {
        DialogCloseRequested(win->dialog);
        return;
    }
    if (win->isAlert) return;  // a window without a close box: its close is the shell's too
    EventRecord ev;
    ev.what = kWindowCloseEvent;
    ev.when = TickCount();
    ev.window = win;
    PostEvent(ev);
}

void FrameWidget::changeEvent(QEvent* e) {
    // Some window managers offer to minimise any window: an alert or a modal dialog that
    // went out of sight would hold the program for good, so it comes back at once.
    if (e->type() == QEvent::WindowStateChange && (win->isAlert || win->dialog) &&
        (windowState() & Qt::WindowMinimized)) {
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            show();
            raise();
            activateWindow();
        });
    }
    if (e->type() == QEvent::WindowStateChange && !win->dialog && !win->isAlert) {
        auto* sc = static_cast<QWindowStateChangeEvent*>(e);
        // Only a maximise is a zoom request: taking it back (ZoomWindowIdeal) is ours.
        bool was = sc->oldState() & Qt::WindowMaximized;
        bool now = windowState() & Qt::WindowMaximized;
        if (now && !was) {
            ++win->normalGeneration;  // what the maximise did is not the user's rectangle
            EventRecord ev;
            ev.what = kWindowZoomEvent;
            ev.when = TickCount();
            ev.window = win;
            PostEvent(ev);
        }
        bool collapsed = windowState() & Qt::WindowMinimized;
        if (collapsed != win->collapsed) {
            win->collapsed = collapsed;
            EventRecord ev;
            ev.what = kWindowCollapseEvent;
            ev.message = collapsed ? 1 : 0;
            ev.when = TickCount();
            ev.window = win;
            PostEvent(ev);
        }
    }
    QWidget::changeEvent(e);
}

// [SECTION] Window list, creation, disposal

std::vector<Window*>& WindowList() {
    static std::vector<Window*> list;
    return list;
}

bool IsOurWindow(const Window* w) {
    if (!w) return false;
    auto& l = WindowList();
    return std::find(l.begin(), l.end(), w) != l.end();
}

Window* WindowOfObject(QObject* obj) {
    auto* widget = static_cast<QWidget*>(obj);
    QWidget* top = widget->window();
    if (auto* f = dynamic_cast<FrameWidget*>(top)) return f->win;
    return nullptr;
}

void BringToFrontOfList(Window* w) {
    auto& l = WindowList();
    auto it = std::find(l.begin(), l.end(), w);
    if (it == l.end()) return;
    l.erase(it);
    l.insert(l.begin(), w);
}

void SyncImageToView(Window* w) {
    if (w->openContext) {
        w->resizePending = true;  // the painter still draws into the old image
        return;
    }
    w->resizePending = false;
    qreal dpr = w->view ? w->view->devicePixelRatioF() : 1.0;
    QSize px(std::max(1, int(w->width * dpr + 0.5)), std::max(1, int(w->height * dpr + 0.5)));
    if (w->image.size() == px && w->image.devicePixelRatio() == dpr) return;
    QImage next(px, QImage::Format_RGB32);
    next.setDevicePixelRatio(dpr);
    next.fill(Qt::white);
    if (!w->image.isNull()) {
        QPainter p(&next);
        p.drawImage(QPointF(0, 0), w->image);
    }
    w->image = std::move(next);
}

namespace {
void ShowPort(const ImagePort* port);  // a window port's show
}  // namespace

// No window side beyond this many pixels: wider than any screen, and a bound on the
// backing image a broken template (or a size computed from one) can ask for.
constexpr int kMaxWindowSide = 8192;

Window* MakeWindow(const QString& title, int width, int height, bool withMenuBar, bool growable,
                   bool goAway, Qt::WindowFlags extraFlags, bool menuButton) {
    auto* w = new Window;
    w->show = ShowPort;
    w->frame = new FrameWidget(w);
    if (extraFlags) w->frame->setWindowFlags(Qt::Window | extraFlags);
    w->frame->setWindowTitle(title);
    w->view = new ContentView(w, w->frame);
    if (withMenuBar && menuButton) {
        w->menuButton = MakeMenuButton(w->view);
    } else if (withMenuBar) {
        w->menuBar = new QMenuBar(w->frame);
        w->menuBar->setNativeMenuBar(false);
    }
    w->growable = growable;
    w->goAway = goAway;
    w->width = std::clamp(width, 1, kMaxWindowSide);
    w->height = std::clamp(height, 1, kMaxWindowSide);
    w->requestedSize = QSize(w->width, w->height);
    WindowList().insert(WindowList().begin(), w);
    if (withMenuBar) AttachMenuBar(w);
    PlaceMenuButton(w);
    int mb = w->frame->menuBarHeight();
    w->frame->resize(w->width, w->height + mb);
    w->frame->layoutChildren();
    if (growable) {
        w->frame->setMinimumSize(w->minWidth, w->minHeight + mb);
    } else {
        w->frame->setFixedSize(w->width, w->height + mb);
    }
    SyncImageToView(w);
    return w;
}

namespace {
int Int(const ResourceValue& o, const char* key, int fallback) {
    return o.contains(key) ? o.value(key).toInt(fallback) : fallback;
}
bool Bool(const ResourceValue& o, const char* key, bool fallback) {
    return o.contains(key) ? o.value(key).toBool(fallback) : fallback;
}
}  // namespace

WindowRef GetNewCWindow(int16_t id, WindowRef) {
    const std::optional<ResourceValue> t = FindResource("WIND", id);
    if (!t || !qApp) return nullptr;
    const ResourceValue b = t->value("bounds");  // top, left, bottom, right
    int top = b.size() == 4 ? b[0].toInt() : 60, left = b.size() == 4 ? b[1].toInt() : 40;
    int bottom = b.size() == 4 ? b[2].toInt() : 360, right = b.size() == 4 ? b[3].toInt() : 440;
    // "menuBar": true for a bar above the content, "button" for a menu button over it.
    const ResourceValue bar = t->value("menuBar");
    const bool button = bar.toString() == QLatin1String("button");
    Window* w = MakeWindow(t->value("title").toString(), right - left, bottom - top,
                           button || bar.toBool(!t->contains("menuBar")), Bool(*t, "grow", true),
                           Bool(*t, "goAway", true), {}, button);
    w->refCon = Int(*t, "refCon", 0);
    MoveWindow(w, int16_t(left), int16_t(top), false);
    return w;
}

WindowRef NewWindow(const Rect& bounds, const unsigned char* title, bool visible, bool goAwayFlag,
                    long refCon) {
    if (!qApp) return nullptr;
    Window* w = MakeWindow(FromCounted(title), bounds.right - bounds.left,
                           bounds.bottom - bounds.top, false, false, goAwayFlag);
    w->refCon = refCon;
    MoveWindow(w, bounds.left, bounds.top, true);
    if (visible) SelectWindow(w);
    return w;
}

WindowRef NewAlertWindow(const Rect& bounds) {
    if (!qApp) return nullptr;
    // The alert goes with the window it covers (the window manager keeps it above that one)
    // and is modal itself: Qt blocks input only to windows behind the newest modal window.
    QWidget* covered = QApplication::activeModalWidget();
    if (!covered) covered = QApplication::activeWindow();
    Window* w = MakeWindow(QGuiApplication::applicationDisplayName(), bounds.right - bounds.left,
                           bounds.bottom - bounds.top, false, false, false);
    w->isAlert = true;
    w->frame->setParent(covered, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    w->frame->setWindowModality(Qt::ApplicationModal);
    MoveWindow(w, bounds.left, bounds.top, true);
    return w;
}

void DisposeWindow(WindowRef w) {
    if (!IsOurWindow(w)) return;
    if (CurrentPort() == w) SetPort(nullptr);
    auto& l = WindowList();
    l.erase(std::find(l.begin(), l.end(), w));
    ForgetEventsOf(w);
    DisposeControlsOf(w);
    const bool alert = w->isAlert;
    w->frame->hide();
    delete w->frame;  // deletes the view and the menu bar with it
    delete w;
    // The window manager gives the keyboard back to the window the alert went with; a
    // modal dialog is asked for it as well, since it must have it for the next field.
    if (!alert) return;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

// [SECTION] Showing, ordering, hit testing

void PostUpdate(Window* w) {
    if (w->updatePending) return;
    w->updatePending = true;
    EventRecord ev;
    ev.what = updateEvt;
    ev.when = TickCount();
    ev.window = w;
    PostEvent(ev);
}

void FlushWindow(Window* w) {
    if (IsOurWindow(w) && w->view) w->view->update();
}

namespace {
// A port's show (CGContextFlush): the window whose port it is, if it is still there.
void ShowPort(const ImagePort* port) {
    for (Window* w : WindowList())
        if (static_cast<const ImagePort*>(w) == port) FlushWindow(w);
}
}  // namespace

int QDBeginCGContext(PortRef port, ContextRef* ctx) {
    if (!IsOurWindow(port)) return -1;
    return BeginPortContext(port, port->height, ctx);
}

int QDEndCGContext(PortRef port, ContextRef* ctx) {
    if (!IsOurWindow(port) || EndPortContext(port, ctx) != 0) return -1;
    if (port->resizePending) SyncImageToView(port);
    FlushWindow(port);
    return 0;
}

void ShowWindow(WindowRef w) {
    if (!IsOurWindow(w)) return;
    const Qt::WindowStates state = w->frame->windowState();
    if (state & Qt::WindowMinimized) w->frame->setWindowState(state & ~Qt::WindowMinimized);
    if (w->visible) return;
    w->visible = true;
    w->frame->show();
    PostUpdate(w);
}

void HideWindow(WindowRef w) {
    if (!IsOurWindow(w) || !w->visible) return;
    w->visible = false;
    w->frame->hide();
}

bool IsWindowVisible(WindowRef w) { return IsOurWindow(w) && w->visible; }

QWidget* ModalBlocking(const Window* w) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == w->frame || !modal->isVisible()) return nullptr;
    if (modal->windowModality() == Qt::ApplicationModal) return modal;
    // A window-modal dialog blocks the windows it belongs to.
    for (QWidget* p = modal->parentWidget(); p; p = p->parentWidget())
        if (p->window() == w->frame) return modal;
    return nullptr;
}

void SelectWindow(WindowRef w) {
    if (!IsOurWindow(w)) return;
    ShowWindow(w);  // restores a minimised window too
    BringToFrontOfList(w);
    // The offscreen platform has no stacking; it only complains about raise().
    static const bool stacking = QGuiApplication::platformName() != QLatin1String("offscreen");
    // Activating a window that a dialog blocks would hand the keyboard to it, Qt would hand
    // it back to the dialog, and the two would trade it for ever.
    QWidget* target = w->frame;
    if (QWidget* modal = ModalBlocking(w)) target = modal;
    if (stacking) target->raise();
    if (!target->isActiveWindow()) target->activateWindow();
}

WindowRef FrontWindow() {
    for (Window* w : WindowList())
        if (w->visible) return w;
    return nullptr;
}

WindowRef GetNextWindow(WindowRef w) {
    auto& l = WindowList();
    auto it = std::find(l.begin(), l.end(), w);
    if (it == l.end()) return nullptr;
    for (++it; it != l.end(); ++it)
        if ((*it)->visible) return *it;
    return nullptr;
}

QRect ContentGlobalRect(const Window* w) {
    QRect g = w->frame->geometry();
    return QRect(g.left(), g.top() + w->frame->menuBarHeight(), w->width, w->height);
}

int16_t FindWindow(Point global, WindowRef* out) {
    QPoint p(global.h, global.v);
    for (Window* w : WindowList()) {
        if (!w->visible) continue;
        if (ContentGlobalRect(w).contains(p)) {
            if (out) *out = w;
            return inContent;
        }
        QRect g = w->frame->geometry();
        if (g.contains(p)) {  // the rest of the client area is the menu bar
            if (out) *out = w;
            return inMenuBar;
        }
        if (w->frame->frameGeometry().contains(p)) {
            if (out) *out = w;
            return inDrag;
        }
    }
    if (out) *out = nullptr;
    return inDesk;
}

// [SECTION] Titles, refcons, geometry, zoom

void SetWRefCon(WindowRef w, long refCon) {
    if (IsOurWindow(w)) w->refCon = refCon;
}
long GetWRefCon(WindowRef w) { return IsOurWindow(w) ? w->refCon : 0; }

void SetWTitle(WindowRef w, const unsigned char* title) {
    if (IsOurWindow(w)) w->frame->setWindowTitle(FromCounted(title));
}

void SetWindowTitleText(WindowRef w, const char* utf8) {
    if (IsOurWindow(w)) w->frame->setWindowTitle(QString::fromUtf8(utf8));
}

void GetWTitle(WindowRef w, unsigned char* title) {
    ToCounted(IsOurWindow(w) ? w->frame->windowTitle() : QString(), title);
}

namespace {
// Puts the content's top-left corner at (h, v).
void SetContentPlace(Window* w, int h, int v) {
    int mb = w->frame->menuBarHeight();
    w->frame->setGeometry(QRect(h, v - mb, w->width, w->height + mb));
    NoteNormalRect(w, true);
}
}  // namespace

void MoveWindow(WindowRef w, int16_t h, int16_t v, bool front) {
    if (!IsOurWindow(w)) return;
    // The content's place asked for now wins over a frame asked before.
    w->framePlaced = false;
    w->layoutPlaced = false;
    SetContentPlace(w, h, v);
    if (front) SelectWindow(w);
}

void SizeWindow(WindowRef w, int16_t width, int16_t height, bool update) {
    if (!IsOurWindow(w)) return;
    w->layoutPlaced = false;
    int nw = std::min<int>(std::max<int>(width, w->minWidth), kMaxWindowSide);
    int nh = std::min<int>(std::max<int>(height, w->minHeight), kMaxWindowSide);
    int mb = w->frame->menuBarHeight();
    w->requestedSize = QSize(nw, nh);
    w->width = nw;
    w->height = nh;
    if (!w->growable) w->frame->setFixedSize(nw, nh + mb);
    w->frame->resize(nw, nh + mb);
    w->frame->layoutChildren();
    SyncImageToView(w);
    NoteNormalRect(w, true);
    if (update) PostUpdate(w);
}

void SetWindowMinSize(WindowRef w, int16_t width, int16_t height) {
    if (!IsOurWindow(w)) return;
    w->minWidth = std::max<int16_t>(1, width);
    w->minHeight = std::max<int16_t>(1, height);
    if (w->growable)
        w->frame->setMinimumSize(w->minWidth, w->minHeight + w->frame->menuBarHeight());
}

void GetWindowPortBounds(WindowRef w, Rect* bounds) {
    *bounds = Rect{};
    if (!IsOurWindow(w)) return;
    bounds->bottom = int16_t(w->height);
    bounds->right = int16_t(w->width);
}

Point GetWindowContentOrigin(WindowRef w) {
    if (!IsOurWindow(w)) return Point{};
    QRect r = ContentGlobalRect(w);
    return Point{int16_t(r.top()), int16_t(r.left())};
}

namespace {

QSize IdealClipped(Window* w, int16_t iw, int16_t ih) {
    QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    FrameExtents e;
    GetWindowFrameExtents(w, &e);
    return QSize(std::max<int>(w->minWidth, std::min<int>(iw, avail.width() - e.left - e.right)),
                 std::max<int>(w->minHeight, std::min<int>(ih, avail.height() - e.top - e.bottom)));
}

bool OffscreenPlatform() {
    static const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    return offscreen;
}

bool simulatedFrame = false;
FrameExtents simulatedExtents;

// The window manager's part last measured on any of our windows; before the first, a
// typical title bar and border (an over-estimate only leaves a wider gap).
FrameExtents& LastWmExtents() {
    static FrameExtents last = [] {
        FrameExtents e;
        if (OffscreenPlatform()) return e;
        const int title = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        e.left = e.right = 4;
        e.bottom = 6;
        e.top = int16_t(std::max(title, 24) + 4);
        return e;
    }();
    return last;
}

// The window manager's part of a framed window's extents (Qt knows it once the window is
// mapped and framed); empty while the window is not framed. The offscreen platform
// reports margins for a frame it does not draw: there the frame is nothing (or what a
// test simulates).
bool MeasureWmExtents(const Window* w, FrameExtents* e) {
    if (OffscreenPlatform()) {
        *e = simulatedExtents;
        return simulatedFrame;
    }
    if (!w->frame->isVisible()) return false;
    // A maximised window's frame loses its borders: its extents are the usual ones, its
    // own as last seen while it was not maximised.
    if (w->frame->windowState() & Qt::WindowMaximized) {
        *e = w->haveNormalExtents ? w->normalExtents : LastWmExtents();
        return true;
    }
    const QRect f = w->frame->frameGeometry(), g = w->frame->geometry();
    if (f == g) return false;
    e->left = int16_t(g.left() - f.left());
    e->top = int16_t(g.top() - f.top());
    e->right = int16_t(f.right() - g.right());
    e->bottom = int16_t(f.bottom() - g.bottom());
    return true;
}

// The content rectangle that puts the frame at w->placedFrame with extents e.
QRect ContentForFrame(const Window* w, const FrameExtents& e) {
    const QRect& f = w->placedFrame;
    const int top = std::max<int>(e.top, w->placedMinTop);
    const int width = std::max<int>(w->minWidth, f.width() - e.left - e.right);
    const int height = std::max<int>(w->minHeight, f.height() - top - e.bottom);
    return QRect(f.left() + e.left, f.top() + top, width, height);
}

void PlaceContent(Window* w, const QRect& c) {
    SizeWindow(w, int16_t(c.width()), int16_t(c.height()), true);
    MoveWindow(w, int16_t(c.left()), int16_t(c.top()), false);
}

// The top extent a placed window's frame is counted with (at least the layout's least top).
int PlacedTop(const Window* w, const FrameExtents& e) {
    return std::max<int>(e.top, w->placedMinTop);
}

// A layout's windows stay in its fitting until they are framed and for this long after
// they were placed or framed, whichever is later: the window manager frames them one by
// one, and a later one may move an earlier one. Counting from the framing matters when the
// program was busy (building the network) between placing the windows and seeing them
// framed.
constexpr std::chrono::seconds kLayoutFitPeriod{5};

// Fits the frames of the windows the last layout placed (and of the window just framed,
// however long ago it was placed) on the screen, with their real extents where the window
// manager has framed them. Only places change: the content keeps the size the layout gave.
void FitPlacedFrames(Window* framed) {
    if (!qApp || !QGuiApplication::primaryScreen()) return;
    const auto now = std::chrono::steady_clock::now();
    std::vector<Window*> group;
    std::vector<FrameToFit> frames;
    for (Window* w : WindowList()) {
        if (!w->visible || !w->layoutPlaced || w->dialog || w->isAlert) continue;
        if (w != framed && !w->framePlaced && now - w->placedWhen > kLayoutFitPeriod) continue;
        FrameExtents e;
        GetWindowFrameExtents(w, &e);
        group.push_back(w);
        frames.push_back(
            {w->placedFrame,
             QSize(w->width + e.left + e.right, w->height + PlacedTop(w, e) + e.bottom),
             {}});
    }
    FitFrames(frames, QGuiApplication::primaryScreen()->availableGeometry());
    for (size_t i = 0; i < group.size(); ++i) {
        Window* w = group[i];
        FrameExtents e;
        GetWindowFrameExtents(w, &e);
        const QPoint content = frames[i].place + QPoint(e.left, PlacedTop(w, e));
        if (content != ContentGlobalRect(w).topLeft()) SetContentPlace(w, content.x(), content.y());
    }
}

struct Span {
    int lo, hi;  // half-open
};
Span Along(const QRect& r, bool vertical) {
    return vertical ? Span{r.top(), r.top() + r.height()} : Span{r.left(), r.left() + r.width()};
}
bool Overlap(Span a, Span b) { return a.lo < b.hi && b.lo < a.hi; }

void FitAlong(std::vector<FrameToFit>& frames, Span area, bool vertical) {
    const size_t n = frames.size();
    auto asked = [&](size_t i) { return Along(frames[i].asked, vertical); };
    auto length = [&](size_t i) {
        return vertical ? frames[i].size.height() : frames[i].size.width();
    };
    // j stands before i along the axis, apart from it, in the same row or column.
    auto before = [&](size_t j, size_t i) {
        return asked(j).hi <= asked(i).lo &&
               Overlap(Along(frames[i].asked, !vertical), Along(frames[j].asked, !vertical));
    };
    std::vector<int> lo(n);
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    // Forward: each at its rectangle's start, or after the frames before it.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return asked(a).lo < asked(b).lo; });
    for (size_t i : order) {
        lo[i] = std::max(asked(i).lo, area.lo);
        for (size_t j = 0; j < n; ++j)
            if (before(j, i)) lo[i] = std::max(lo[i], lo[j] + length(j));
    }
    // Back: none past the area's end or over the frames after it (never before the area).
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return asked(a).hi > asked(b).hi; });
    for (size_t i : order) {
        int limit = area.hi;
        for (size_t j = 0; j < n; ++j)
            if (before(i, j)) limit = std::min(limit, lo[j]);
        if (lo[i] + length(i) > limit) lo[i] = std::max(area.lo, limit - length(i));
    }
    for (size_t i = 0; i < n; ++i) (vertical ? frames[i].place.ry() : frames[i].place.rx()) = lo[i];
}

}  // namespace

void FitFrames(std::vector<FrameToFit>& frames, const QRect& area) {
    FitAlong(frames, Along(area, false), false);
    FitAlong(frames, Along(area, true), true);
}

void FollowFrame(Window* w) {
    FrameExtents wm;
    if (!MeasureWmExtents(w, &wm)) {
        // Not framed yet (the window manager frames a window some time after it is
        // mapped, and Qt reports no event for it): look again shortly, for a few seconds.
        if (w->framePlaced && w->frame->isVisible() && !w->followPending && w->followTries < 60) {
            w->followPending = true;
            ++w->followTries;
            QTimer::singleShot(50, w->frame, [w] {
                w->followPending = false;
                FollowFrame(w);
            });
        }
        return;
    }
    // Measured later, the frame may be in the middle of a maximise (some window managers
    // take the borders away before they say so): only the first framing is the guess's.
    if (!w->framePlaced) return;
    LastWmExtents() = wm;
    w->normalExtents = wm;
    w->haveNormalExtents = true;
    w->framePlaced = false;  // once: from now on the extents are the window's own
    w->placedWhen = std::chrono::steady_clock::now();
    // The places follow the real frames; the sizes stay. Qt is inside a move or show event
    // of this window: move the windows once that is over.
    QTimer::singleShot(0, w->frame, [w] {
        if (IsOurWindow(w) && w->layoutPlaced) FitPlacedFrames(w);
    });
}

void GetWindowFrameExtents(WindowRef w, FrameExtents* extents) {
    *extents = FrameExtents{};
    if (!IsOurWindow(w)) return;
    FrameExtents wm;
    if (!MeasureWmExtents(w, &wm)) wm = LastWmExtents();
    *extents = wm;
    extents->top = int16_t(extents->top + w->frame->menuBarHeight());
}

void PlaceWindowFrame(WindowRef w, const Rect& frame, int16_t minTop) {
    if (!IsOurWindow(w)) return;
    w->placedFrame =
        QRect(QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1));
    w->placedMinTop = minTop;
    FrameExtents e;
    GetWindowFrameExtents(w, &e);
    FrameExtents measured;
    PlaceContent(w, ContentForFrame(w, e));
    w->framePlaced = !MeasureWmExtents(w, &measured);  // follow until framed
    w->followTries = 0;
    w->layoutPlaced = true;
    w->placedWhen = std::chrono::steady_clock::now();
}

void GetWindowFrameBounds(WindowRef w, Rect* bounds) {
    *bounds = Rect{};
    if (!IsOurWindow(w)) return;
    FrameExtents e;
    GetWindowFrameExtents(w, &e);
    const QRect c = ContentGlobalRect(w);
    bounds->top = int16_t(c.top() - e.top);
    bounds->left = int16_t(c.left() - e.left);
    bounds->bottom = int16_t(c.top() + c.height() + e.bottom);
    bounds->right = int16_t(c.left() + c.width() + e.right);
}

void SimulateWindowFrames(const FrameExtents* extents) {
    simulatedFrame = extents != nullptr;
    simulatedExtents = extents ? *extents : FrameExtents{};
}

bool IsWindowCollapsed(WindowRef w) {
    return IsOurWindow(w) && (w->frame->windowState() & Qt::WindowMinimized);
}

void CollapseWindow(WindowRef w) {
    if (!IsOurWindow(w)) return;
    w->frame->setWindowState(w->frame->windowState() | Qt::WindowMinimized);
}

bool IsWindowInStandardState(WindowRef w, int16_t idealWidth, int16_t idealHeight) {
    if (!IsOurWindow(w)) return false;
    return w->zoomed && QSize(w->width, w->height) == IdealClipped(w, idealWidth, idealHeight);
}

void ZoomWindowIdeal(WindowRef w, int16_t idealWidth, int16_t idealHeight) {
    if (!IsOurWindow(w)) return;
    const Qt::WindowStates state = w->frame->windowState();
    if (state & Qt::WindowMaximized) {
        // The window manager maximised it (its zoom button): the user's rectangle is the
        // last one seen before that, and the size is ours to set.
        if (!w->zoomed && w->normalRect.isValid()) w->userRect = w->normalRect;
        w->frame->setWindowState(state & ~Qt::WindowMaximized);
    } else if (!w->zoomed) {
        w->userRect = ContentGlobalRect(w);
    }
    if (w->zoomed) {
        w->zoomed = false;
        if (w->userRect.isValid()) PlaceContent(w, w->userRect);
    } else {
        w->zoomed = true;
        const QSize s = IdealClipped(w, idealWidth, idealHeight);
        SizeWindow(w, int16_t(s.width()), int16_t(s.height()), true);
    }
}

void InvalWindow(WindowRef w) {
    if (IsOurWindow(w)) PostUpdate(w);
}

// [SECTION] The current port and coordinates

namespace {
Window* currentPort = nullptr;
}

Window* CurrentPort() { return IsOurWindow(currentPort) ? currentPort : nullptr; }
void SetPortWindowPort(WindowRef w) { currentPort = w; }
void SetPort(PortRef port) { currentPort = port; }
void GetPort(PortRef* port) { *port = CurrentPort(); }
PortRef GetWindowPort(WindowRef w) { return w; }

void LocalToGlobal(Point* p) {
    if (Window* w = CurrentPort()) {
        Point o = GetWindowContentOrigin(w);
        p->h = int16_t(p->h + o.h);
        p->v = int16_t(p->v + o.v);
    }
}

void GlobalToLocal(Point* p) {
    if (Window* w = CurrentPort()) {
        Point o = GetWindowContentOrigin(w);
        p->h = int16_t(p->h - o.h);
        p->v = int16_t(p->v - o.v);
    }
}

void QDFlushPortBuffer(PortRef port) { FlushWindow(port); }

// [SECTION] QuickDraw text and pen drawing

PortPainter::PortPainter(Window* w, bool useClip) {
    if (!w) return;
    if (w->openContext) {
        p_ = ContextPainter(w->openContext);
        p_->save();
        p_->resetTransform();
        p_->setClipping(false);
    } else {
        own_.begin(&w->image);
        p_ = &own_;
    }
    p_->setRenderHint(QPainter::Antialiasing, false);
    if (useClip && !w->clip.isEmpty()) p_->setClipRect(w->clip);
}

PortPainter::~PortPainter() {
    if (!p_) return;
    if (p_ == &own_)
        own_.end();
    else
        p_->restore();
}

namespace {

QColor PenColor(Window* w) { return w->penPattern == 1 ? QColor(0xAA, 0xAA, 0xAA) : Qt::black; }

QFont PortFont(Window* w) { return ToolboxFont(w->textSize > 0 ? w->textSize : 12); }

QRect ToQRect(const Rect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

}  // namespace

void TextSize(int size) {
    if (Window* w = CurrentPort()) w->textSize = size;
}

void TextFont(int font) {
    if (Window* w = CurrentPort()) w->textFont = font;
}

int16_t StringWidth(const unsigned char* text) {
    Window* w = CurrentPort();
    QFontMetricsF fm(ToolboxFont(w ? w->textSize : 12));
    return int16_t(std::lround(fm.horizontalAdvance(FromCounted(text))));
}

void GetFontInfo(FontInfo* info) {
    Window* w = CurrentPort();
    QFontMetricsF fm(ToolboxFont(w ? w->textSize : 12));
    info->ascent = int16_t(std::ceil(fm.ascent()));
    info->descent = int16_t(std::ceil(fm.descent()));
    info->widMax = int16_t(std::ceil(fm.maxWidth()));
    info->leading = int16_t(std::lround(fm.leading()));
}

void MoveTo(int16_t h, int16_t v) {
    if (Window* w = CurrentPort()) w->pen = QPoint(h, v);
}

void DrawString(const unsigned char* text) {
    Window* w = CurrentPort();
    if (!w) return;
    QString s = FromCounted(text);
    QFont f = PortFont(w);
    {
        PortPainter p(w);
        p->setRenderHint(QPainter::TextAntialiasing, true);
        p->setFont(f);
        p->setPen(Qt::black);
        p->drawText(w->pen, s);
    }
    w->pen.rx() += int(std::lround(QFontMetricsF(f).horizontalAdvance(s)));
}

void EraseRect(const Rect& r) {
    Window* w = CurrentPort();
    if (!w) return;
    PortPainter p(w);
    p->fillRect(ToQRect(r), Qt::white);
}

void PaintRect(const Rect& r) {
    Window* w = CurrentPort();
    if (!w) return;
    PortPainter p(w);
    if (w->penMode == 1) p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->fillRect(ToQRect(r), PenColor(w));
}

void FrameRect(const Rect& r) {
    Window* w = CurrentPort();
    if (!w) return;
    // Normalise so a rectangle dragged up or left frames the same pixels.
    int l = std::min(r.left, r.right), rr = std::max(r.left, r.right);
    int t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
    if (rr - l <= 0 || b - t <= 0) return;
    PortPainter p(w);
    if (w->penMode == 1) p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QColor c = PenColor(w);
    int pw = std::max(1, w->penWidth), ph = std::max(1, w->penHeight);
    // Four non-overlapping bands, so an xor frame drawn twice leaves nothing behind.
    int bandH = std::min(ph, (b - t + 1) / 2), bandW = std::min(pw, (rr - l + 1) / 2);
    p->fillRect(QRect(l, t, rr - l, bandH), c);
    if (b - t > bandH) p->fillRect(QRect(l, b - bandH, rr - l, bandH), c);
    int innerT = t + bandH, innerH = (b - bandH) - innerT;
    if (innerH > 0) {
        p->fillRect(QRect(l, innerT, bandW, innerH), c);
        if (rr - l > bandW) p->fillRect(QRect(rr - bandW, innerT, bandW, innerH), c);
    }
}

void FrameRoundRect(const Rect& r, int16_t ovalWidth, int16_t ovalHeight) {
    Window* w = CurrentPort();
    if (!w) return;
    PortPainter p(w);
    p->setRenderHint(QPainter::Antialiasing, true);
    int pw = std::max(1, w->penWidth);
    p->setPen(QPen(PenColor(w), pw));
    p->setBrush(Qt::NoBrush);
    QRectF rf = QRectF(ToQRect(r)).adjusted(pw / 2.0, pw / 2.0, -pw / 2.0 + 1, -pw / 2.0 + 1);
    p->drawRoundedRect(rf, ovalWidth / 2.0, ovalHeight / 2.0);
}

void InsetRect(Rect* r, int16_t dh, int16_t dv) {
    r->left = int16_t(r->left + dh);
    r->right = int16_t(r->right - dh);
    r->top = int16_t(r->top + dv);
    r->bottom = int16_t(r->bottom - dv);
}

void PenPat(int pattern) {
    if (Window* w = CurrentPort()) w->penPattern = pattern;
}

void PenSize(int16_t width, int16_t height) {
    if (Window* w = CurrentPort()) {
        w->penWidth = width;
        w->penHeight = height;
    }
}

void PenMode(int mode) {
    if (Window* w = CurrentPort()) w->penMode = mode;
}

void PenNormal() {
    if (Window* w = CurrentPort()) {
        w->penPattern = 0;
        w->penWidth = w->penHeight = 1;
        w->penMode = 0;
    }
}

void ClipRect(const Rect& r) {
    if (Window* w = CurrentPort()) w->clip = ToQRect(r);
}

// [SECTION] Cursor, screen, test support

namespace {
bool waitCursorShown = false;
}

void QDDisplayWaitCursor(bool on) {
    if (!qApp) return;
    bool& shown = waitCursorShown;
    if (on && !shown) QApplication::setOverrideCursor(Qt::BusyCursor);
    if (!on && shown) QApplication::restoreOverrideCursor();
    shown = on;
}

void InitCursor() {
    if (!qApp) return;
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    waitCursorShown = false;
    for (Window* w : WindowList()) w->view->setCursor(Qt::ArrowCursor);
}

void GetAvailableWindowPositioningBounds(Rect* bounds) {
    *bounds = Rect{};
    if (!qApp || !QGuiApplication::primaryScreen()) return;
    QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    bounds->top = int16_t(a.top());
    bounds->left = int16_t(a.left());
    bounds->bottom = int16_t(a.top() + a.height());
    bounds->right = int16_t(a.left() + a.width());
}

uint32_t GetPortPixel(WindowRef w, int16_t h, int16_t v) {
    if (!IsOurWindow(w)) return 0;
    std::lock_guard<std::mutex> drawn(w->imageMutex);
    qreal dpr = w->image.devicePixelRatio();
    int x = int(h * dpr), y = int(v * dpr);
    if (x < 0 || y < 0 || x >= w->image.width() || y >= w->image.height()) return 0;
    return w->image.pixel(x, y);
}

bool SavePortImage(WindowRef w, const char* pngPath) {
    if (!IsOurWindow(w)) return false;
    std::lock_guard<std::mutex> drawn(w->imageMutex);
    return w->image.save(QString::fromLocal8Bit(pngPath), "PNG");
}

}  // namespace toolbox
