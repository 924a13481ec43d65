// Windows, ports and QuickDraw-style port drawing.
//
// A toolbox window is a top-level Qt widget whose content is painted from a backing
// image (the window's port) at the screen's device pixel ratio, so the shell can draw at
// any moment and flush. Placing and sizing work in content coordinates: MoveWindow puts
// the content's top-left corner at a global point; SizeWindow sets the content size.
// Title bars, close boxes, resizing and zooming belong to the window manager; they reach
// the shell as events (toolbox/events.h).
#pragma once

#include <cstdint>
#include <string>

#include "toolbox/draw.h"
#include "toolbox/types.h"

namespace toolbox {

// Window part codes returned by FindWindow.
enum : int16_t {
    inDesk = 0,
    inMenuBar = 1,
    inSysWindow = 2,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8,
};

// Makes a window from window template id of the resource file, hidden, in front of all
// windows (behind is ignored: -1 means in front); nullptr if the template is missing.
WindowRef GetNewCWindow(int16_t id, WindowRef behind = nullptr);
// Makes a plain window with the given global content bounds (alert window and tests).
WindowRef NewWindow(const Rect& bounds, const unsigned char* title, bool visible, bool goAwayFlag,
                    long refCon);
// Makes the alert window: content bounds as given, framed as an alert (titled with the
// program's name, no minimise, maximise or close button, not resizable), modal above every
// other window (dialogs and sheets included, so its presses are never blocked), shown in
// front with the keyboard.
WindowRef NewAlertWindow(const Rect& bounds);
// Destroys a window made by NewWindow, NewAlertWindow or GetNewCWindow. After an alert the
// keyboard goes back to the modal dialog it covered.
void DisposeWindow(WindowRef w);

// Shows the window; a minimised one is restored.
void ShowWindow(WindowRef w);
void HideWindow(WindowRef w);
bool IsWindowVisible(WindowRef w);
// Shows the window (if hidden) and brings it to the front, activating it. While a modal
// dialog or sheet blocks the window, the dialog is raised and keeps the keyboard instead.
void SelectWindow(WindowRef w);
// The frontmost visible window of ours, or nullptr.
WindowRef FrontWindow();
// The next visible window of ours behind w (front to back), or nullptr.
WindowRef GetNextWindow(WindowRef w);
// Which of our windows (and which part of it) lies under a global point; inDesk and
// nullptr when none does.
int16_t FindWindow(Point global, WindowRef* w);

void SetWRefCon(WindowRef w, long refCon);
long GetWRefCon(WindowRef w);
// Title as a counted string.
void SetWTitle(WindowRef w, const unsigned char* title);
void GetWTitle(WindowRef w, unsigned char* title);
// Title from UTF-8 text, for titles beyond the counted strings' character set.
void SetWindowTitleText(WindowRef w, const char* utf8);

// Moves the content's top-left corner to global (h, v); front = also bring to front.
void MoveWindow(WindowRef w, int16_t h, int16_t v,
                bool front);  // ends a PlaceWindowFrame's following
// Sets the content size in pixels (at least the window's minimum size).
void SizeWindow(WindowRef w, int16_t width, int16_t height, bool update);
// Minimum content size the window manager may resize to.
void SetWindowMinSize(WindowRef w, int16_t width, int16_t height);
// The content rectangle in local coordinates: (0, 0, height, width).
void GetWindowPortBounds(WindowRef w, Rect* bounds);
// The content's top-left corner in global coordinates.
Point GetWindowContentOrigin(WindowRef w);
// The zoom: true while the window is zoomed out to the ideal content size.
bool IsWindowInStandardState(WindowRef w, int16_t idealWidth, int16_t idealHeight);
// Toggles between the user's size and place and the ideal content size (clipped to the
// screen). A maximise by the window manager is taken back first, so that the zoom, not
// the window manager, decides the size; the user's size is the one before it.
void ZoomWindowIdeal(WindowRef w, int16_t idealWidth, int16_t idealHeight);

// What the window manager's frame (title bar, borders) and the window's own menu bar add
// around the content, in pixels. Measured once the window manager has framed the window;
// before that, the window manager's part last measured on any of our windows (or a
// typical title bar and border when none has been framed yet; nothing on a platform
// without window decorations, such as the offscreen one).
struct FrameExtents {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
};
void GetWindowFrameExtents(WindowRef w, FrameExtents* extents);
// Places the window so that its frame fills the global rectangle frame: the content is
// frame less the extents, the top extent counted as at least minTop, and at least the
// window's minimum size. Before the window manager has framed the window the extents are
// a generous guess; once it has, the frame moves to the rectangle's top left. The content
// keeps its size: where the real frame is larger than the rectangle, the frames placed
// together are moved apart and onto the screen (FitFrames in toolbox/internal.h).
void PlaceWindowFrame(WindowRef w, const Rect& frame, int16_t minTop);
// The global rectangle of the window's frame as the window manager draws it (the content
// with its extents around it).
void GetWindowFrameBounds(WindowRef w, Rect* bounds);
// Minimised by the window manager. A minimised window stays visible in the shell's sense;
// ShowWindow and SelectWindow bring it back.
bool IsWindowCollapsed(WindowRef w);
// Asks the window manager to minimise the window (a session that was saved so).
void CollapseWindow(WindowRef w);
// Queues an update event for the window (its content must be redrawn by the shell).
void InvalWindow(WindowRef w);

// The current port (one window at a time; nullptr when none).
void SetPortWindowPort(WindowRef w);
void SetPort(PortRef port);
void GetPort(PortRef* port);
PortRef GetWindowPort(WindowRef w);
// Conversions between the current port's local coordinates and global coordinates.
void LocalToGlobal(Point* p);
void GlobalToLocal(Point* p);

// A drawing context on the window's port (toolbox/draw.h) into *ctx (which must be null);
// returns its status (0 ok).
int QDBeginCGContext(PortRef port, ContextRef* ctx);
// Closes the context in *ctx opened on port and sets *ctx to null; returns its status (0 ok).
int QDEndCGContext(PortRef port, ContextRef* ctx);

// Makes the window's drawing visible at once (pushes the backing image to the screen).
void QDFlushPortBuffer(PortRef port);

// QuickDraw text and pen drawing in the current port (local pixels, v downwards).
// Text is "Helvetica" at the port's text size (12 unless changed) in the port's colour.
void TextSize(int size);
void TextFont(int font);  // 0: the system font
int16_t StringWidth(const unsigned char* text);
// The port's font measures (FontInfo and the measures without a port: toolbox/draw.h).
void GetFontInfo(FontInfo* info);
void MoveTo(int16_t h, int16_t v);
void DrawString(const unsigned char* text);
void EraseRect(const Rect& r);  // fills with white
void FrameRect(const Rect& r);  // outlines with the pen
void PaintRect(const Rect& r);  // fills with the pen
// Outlines with the pen, corners rounded by ovalWidth x ovalHeight.
void FrameRoundRect(const Rect& r, int16_t ovalWidth, int16_t ovalHeight);
// Moves every side of r in by dh (left, right) and dv (top, bottom); negative grows it.
void InsetRect(Rect* r, int16_t dh, int16_t dv);
// Pen pattern: 0 black, 1 light grey. Pen mode: 0 copy, 1 xor.
void PenPat(int pattern);
void PenSize(int16_t width, int16_t height);
void PenMode(int mode);
// Pen back to black, 1 x 1, copy mode.
void PenNormal();
void ClipRect(const Rect& r);

// The busy cursor during runs (true shows it, false removes it); the arrow otherwise.
void QDDisplayWaitCursor(bool on);
void InitCursor();

// The primary screen's area available for windows, in global pixels (window frames are
// the placing code's to allow for: GetWindowFrameExtents).
void GetAvailableWindowPositioningBounds(Rect* bounds);

// Test support: the pixel colour at a local content point of a window's backing image,
// as 0xAARRGGBB, and the whole backing image written as a PNG file for looking at.
uint32_t GetPortPixel(WindowRef w, int16_t h, int16_t v);
// Test support on the offscreen platform (which draws no frames): every window reports
// these window-manager extents from now on (nullptr: none again).
void SimulateWindowFrames(const FrameExtents* extents);
bool SavePortImage(WindowRef w, const char* pngPath);

}  // namespace toolbox
