// Private to toolbox/: the Qt objects behind the opaque handles of types.h.
//
// Index:
//   [SECTION] Windows: the top-level frame, the content view, the backing image (port)
//   [SECTION] Drawing contexts (toolbox/draw_internal.h)
//   [SECTION] Controls
//   [SECTION] Shared state and helpers used across the toolbox's .cpp files
#pragma once

#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/controls.h"
#include "toolbox/draw_internal.h"
#include "toolbox/events.h"
#include "toolbox/types.h"
#include "toolbox/windows.h"

class QIcon;
class QKeyEvent;

namespace toolbox {

// [SECTION] Windows

class ContentView;
class FrameWidget;

// A window's port is its ImagePort (image, imageMutex, openContext): contexts draw into it
// as into any image, and its show pushes it to the screen.
struct Window : ImagePort {
    FrameWidget* frame = nullptr;  // the top-level widget (menu bar + content)
    ContentView* view = nullptr;   // the content; local coordinates are its pixels
    QMenuBar* menuBar = nullptr;   // windows that carry the menus in a bar above the content
    bool compactBar = false;       // the bar holds one menu of menus (the full bar does not fit)
    QToolButton* menuButton = nullptr;  // or a menu button over the content's top-right corner
    int width = 0, height = 0;          // content size in logical pixels (what the shell sees)
    long refCon = 0;
    bool goAway = true;
    bool growable = true;
    bool visible = false;
    int16_t minWidth = 75, minHeight = 50;
    bool updatePending = false;  // an updateEvt for this window is queued
    bool resizePending = false;  // the image must follow the view once the context closes
    bool zoomed = false;
    QRect userRect;  // content geometry before zooming
    // The content geometry last seen while the window was neither zoomed nor maximised,
    // and a count that lets a newer change (or a maximise) cancel a pending one.
    QRect normalRect;
    int normalGeneration = 0;
    // The window manager's part of the frame measured with normalRect (a maximised frame
    // loses its borders; its extents are these).
    bool haveNormalExtents = false;
    FrameExtents normalExtents;
    // The frame rectangle the shell asked for (PlaceWindowFrame), kept until the window
    // manager has framed the window, so the content can follow its real extents.
    bool framePlaced = false;
    QRect placedFrame;
    int placedMinTop = 0;
    // The window stands where its layout put it (no move or size since but the fitting
    // of the frames, FitPlacedFrames), placed or framed last at placedWhen.
    bool layoutPlaced = false;
    std::chrono::steady_clock::time_point placedWhen;
    bool followPending = false;  // a look at the frame is scheduled
    int followTries = 0;
    bool collapsed = false;  // minimised by the window manager
    QSize requestedSize;     // the last size we set ourselves (to tell WM resizes apart)
    std::vector<struct Control*> controls;
    struct Dialog* dialog = nullptr;  // set when the window belongs to a dialog
    bool isAlert = false;

    // QuickDraw port state.
    int textSize = 12;
    int textFont = 0;
    QPoint pen;
    int penPattern = 0;
    int penWidth = 1, penHeight = 1;
    int penMode = 0;
    QRect clip;  // empty: no clipping
};

// The content widget: paints the backing image; child widgets (dialog items) sit on top.
class ContentView : public QWidget {
  public:
    explicit ContentView(Window* w, QWidget* parent);
    Window* win;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
};

// The top-level widget: an optional menu bar above the content view.
class FrameWidget : public QWidget {
  public:
    explicit FrameWidget(Window* w);
    Window* win;
    int menuBarHeight() const;
    void layoutChildren();

  protected:
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;
};

// Makes a window with the given content size (hidden); title as a QString.
// withMenuBar: the window carries the menus, in a bar above the content or, with
// menuButton, in a button over the content's top-right corner.
Window* MakeWindow(const QString& title, int width, int height, bool withMenuBar, bool growable,
                   bool goAway, Qt::WindowFlags extraFlags = {}, bool menuButton = false);
// The button that opens the menu of menus, as a child of parent (menus.cpp).
QToolButton* MakeMenuButton(QWidget* parent);
// Once the window manager has framed w: remembers its extents and lets a window placed
// by its frame follow them (windows.cpp).
void FollowFrame(Window* w);
// One frame of a layout to fit on the screen: the rectangle the layout asked for, the
// frame's real size (which may be larger: the content keeps its size, the window
// manager's frame is what it is), and the place found for the frame's top-left corner.
struct FrameToFit {
    QRect asked;
    QSize size;
    QPoint place;
};
// Places each frame as near the top-left corner of its rectangle as it can stand without
// leaving the area and without reaching over a frame that the layout put apart from it
// (before it along a row or a column of rectangles); a frame larger than its rectangle
// pushes the ones after it on, and those at the area's far edge push back. Where the area
// is too small for all of them, the first frames of a row or column overlap.
void FitFrames(std::vector<FrameToFit>& frames, const QRect& area);
// Gives the backing image the view's size (keeping what fits); deferred while a context is open.
void SyncImageToView(Window* w);
// All live windows, front to back.
std::vector<Window*>& WindowList();
bool IsOurWindow(const Window* w);
// The window whose frame or content is obj (or contains it), else nullptr.
Window* WindowOfObject(QObject* obj);
// Global rectangle of the content.
QRect ContentGlobalRect(const Window* w);
// The visible Qt modal window (dialog, sheet, alert) that blocks input to w, or nullptr.
QWidget* ModalBlocking(const Window* w);
// Moves w to the front of the list.
void BringToFrontOfList(Window* w);
// Posts an update event for w unless one is already queued.
void PostUpdate(Window* w);
// Repaints the screen copy of the port (after drawing into the image).
void FlushWindow(Window* w);
// Builds the menu bar (or the menu button's menu) of w from the installed menus (menus.cpp).
void AttachMenuBar(Window* w);
// Shows the full bar when it fits the window's width, else the one menu of menus.
void FitMenuBar(Window* w);
// The menu whose submenus are the menu bar's menus (compact bars and menu buttons).
QMenu* MenuOfMenus();
// The window currently used as the QuickDraw port.
Window* CurrentPort();

// A painter on a port's image in local pixels (v down). While a drawing context is open
// on the port its painter is borrowed, since an image takes one painter at a time.
class PortPainter {
  public:
    explicit PortPainter(Window* w, bool useClip = true);
    ~PortPainter();
    PortPainter(const PortPainter&) = delete;
    PortPainter& operator=(const PortPainter&) = delete;
    QPainter* operator->() { return p_; }
    QPainter* get() { return p_; }

  private:
    QPainter own_;
    QPainter* p_ = nullptr;
};

// [SECTION] Drawing contexts: toolbox/draw_internal.h

// [SECTION] Controls

struct Control {
    enum Kind { kPushButton, kScrollBar } kind = kPushButton;
    Window* window = nullptr;
    Rect bounds;
    QString title;
    int16_t value = 0, minimum = 0, maximum = 0, viewSize = 0;
    int16_t hilite = 0;
    bool visible = false;
    bool liveTracking = true;
    ControlActionProc action = nullptr;
};
void DrawOneControl(Control* c);
void DisposeControlsOf(Window* w);

// [SECTION] Shared state and helpers

// Input state seen by the event filter (real input) or set by the injection API.
struct InputState {
    bool down = false;
    QPoint global;
    uint16_t modifiers = 0;
};
InputState& RealInput();
// The mouse state the toolbox reports now (injected, scripted or real); advances a script.
InputState ReportedInput(bool advanceScript);
uint16_t ModifiersFromQt(Qt::KeyboardModifiers m);
// Lets Qt wait for input for a moment (at most ~10 ms) in loops that poll the real mouse;
// returns at once while the input is injected, so scripted tests run at full speed.
void IdleBriefly();
// Takes the first queued event a modal dialog handles: mouse and key events of any
// window (the dialog is modal) and updates and activates of its own window.
bool TakeDialogEvent(Window* dialogWindow, EventRecord* ev);
// Drops every queued event that concerns w (it is going away).
void ForgetEventsOf(Window* w);
// A key event in a dialog window (dialogs.cpp); true when the dialog took it.
bool DialogKey(struct Dialog* d, QKeyEvent* k);
// The window manager's close button on a dialog: a hit of its cancel item, else item 1.
void DialogCloseRequested(struct Dialog* d);
// A value of the resource file, read as the templates read it: a key that is missing, an
// index out of range or a value of another type than asked gives the fallback, so a
// template with a stray value is made with defaults rather than refused.
class ResourceValue {
  public:
    explicit ResourceValue(const nlohmann::json* v = nullptr) : v_(v) {}
    bool contains(const char* key) const;  // an object with that key
    ResourceValue value(const char* key) const;
    qsizetype size() const;  // the elements of an array; 0 for any other value
    bool isEmpty() const { return size() == 0; }
    ResourceValue operator[](qsizetype i) const;
    std::vector<ResourceValue> elements() const;
    int toInt(int fallback = 0) const;  // a whole number within int
    bool toBool(bool fallback = false) const;
    QString toString() const;  // "" for anything but a string

  private:
    const nlohmann::json* v_;
};
// Resource file (resources.cpp): the object for a type and id, or an empty optional.
std::optional<ResourceValue> FindResource(const char* type, int id);
// The application icon (app_icon.cpp); ToolboxInit gives it to every window.
QIcon AppIcon();

}  // namespace toolbox
