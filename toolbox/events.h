// Events, polling and time.
//
// Qt input on our windows is turned into EventRecords in one queue (an application-wide
// event filter). The shell is a polling program: it asks for the next event and the
// toolbox processes Qt events until one of ours is queued. Button() and GetMouse()
// answer from the latest input state, which tests may set directly (injection API below).
#pragma once

#include <cstdint>

#include "toolbox/clock.h"
#include "toolbox/types.h"

namespace toolbox {

// Event kinds (EventRecord::what). 0 to 23 keep their classic numbers.
enum : uint16_t {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,    // window: the window to repaint
    activateEvt = 8,  // window: the window (de)activated; modifiers & activeFlag says which
    osEvt = 15,
    kHighLevelEvent = 23,  // message: kQuitMessage for the quit request
    // Our own kinds for what the window manager and Qt menus do on Linux.
    kMenuChoiceEvent = 24,      // message: (menu << 16) | item, from a menu or a key equivalent
    kWindowCloseEvent = 25,     // window: the window manager's close button was used
    kWindowResizeEvent = 26,    // window: resized by the window manager (content already resized)
    kWindowZoomEvent = 27,      // window: maximise/restore asked by the window manager
    kContextMenuEvent = 28,     // window, where: right click (the shell pops up a menu)
    kWheelEvent = 29,           // window, where: message = wheel delta in 1/8 degree (signed)
    kMiddleButtonEvent = 30,    // window, where: the middle button was pressed on the content
    kWindowCollapseEvent = 31,  // window: minimised (message 1) or restored (0) by the WM
};

// Event masks for FlushEvents / WaitNextEvent / GetNextEvent: bit (1 << kind).
enum : uint32_t {
    mDownMask = 1u << mouseDown,
    mUpMask = 1u << mouseUp,
    keyDownMask = 1u << keyDown,
    keyUpMask = 1u << keyUp,
    autoKeyMask = 1u << autoKey,
    updateMask = 1u << updateEvt,
    activMask = 1u << activateEvt,
    highLevelEventMask = 0x0400,
    everyEvent = 0xFFFFFFFFu,
};
// The classic "all events" of FlushEvents; here it also covers the kinds above 15.
inline constexpr uint32_t kEventMaskAll16 = 0xFFFF;
// The mask bit of an event kind (the quit request's kind has the classic high-level bit).
uint32_t MaskOfKind(uint16_t kind);

// Modifier bits (EventRecord::modifiers).
enum : uint16_t {
    activeFlag = 0x0001,
    btnState = 0x0080,  // set when the mouse button is UP (classic convention)
    cmdKey = 0x0100,    // Ctrl on Linux
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,   // Alt, or Super (window managers often take Alt+click), on Linux
    controlKey = 0x1000,  // Meta/Super on Linux (it sets optionKey as well)
};

inline constexpr uint32_t kQuitMessage = 0x71756974;  // 'quit'

struct EventRecord {
    uint16_t what = nullEvent;
    uint32_t message = 0;  // key: character code in the low 8 bits; menu choice; wheel delta
    uint32_t when = 0;     // TickCount() at the event
    Point where;           // global mouse position at the event
    uint16_t modifiers = 0;
    WindowRef window =
        nullptr;  // the window an update/activate/close/resize/zoom/mouse event concerns
};

// Processes Qt events until an event of ours matching mask is queued, or sleepTicks
// (1/60 s) have passed; fills event and returns true, or returns false on timeout
// (event then is a null event with the current mouse state).
bool WaitNextEvent(uint32_t mask, EventRecord* event, uint32_t sleepTicks);
// Processes pending Qt events without blocking; takes the next queued event matching
// mask into event and returns true, else fills a null event (current mouse and
// modifiers) and returns false.
bool GetNextEvent(uint32_t mask, EventRecord* event);
// Takes the first queued event of window w whose kind is in mask, without processing Qt
// events (the caller's poll does that); false when there is none.
bool TakeWindowEvent(WindowRef w, uint32_t mask, EventRecord* event);
// Processes pending Qt events without blocking (cheap enough for every simulation step).
void ProcessPendingEvents();
// Removes queued events whose kind is in mask, up to the first event whose kind is in stopMask.
void FlushEvents(uint32_t mask, uint32_t stopMask);
// Puts an event at the end of the queue (used by the toolbox itself and by tests).
void PostEvent(const EventRecord& event);
// Number of events queued (after processing pending Qt events).
int PendingEventCount();

// True while the mouse button is down, and once for a press that came and went before
// anything looked (a quick click between two polls). Lets Qt process pending events first
// (without blocking, at most once a millisecond, so a poll at every simulation step costs
// ~30 ns). Taking or flushing the press's mouse-down event also uses the press up.
bool Button();
// True while the middle button is down (its press arrives as kMiddleButtonEvent; the
// queue's mouse-down and Button are the left button's). Processes pending Qt events first.
bool MiddleButton();
// Lets the button be held while a run polls it: StillDown is Button without processing events.
bool StillDown();
// The mouse position in the current port's local coordinates (global if no port is current).
void GetMouse(Point* where);
// The mouse position in global coordinates.
Point GetGlobalMouse();
// The keyboard modifiers now (same bits as EventRecord::modifiers).
uint16_t GetCurrentModifiers();

// Ticks (1/60 s) since the toolbox started.
uint32_t TickCount();
// UpTime, the monotonic clock: toolbox/clock.h.
// Waits the given ticks while processing Qt events.
void Delay(uint32_t ticks);

// Injection API for tests: the mouse state that Button/GetMouse report until cleared,
// and a clock offset for TickCount.
void InjectMouse(Point global, bool down);
void InjectModifiers(uint16_t modifiers);
void ClearInjectedInput();  // back to the real input state
// Posts a mouse-down (then, if click, a mouse-up) at a global point, stamped with `when`
// (TickCount() when 0), and sets the injected mouse state accordingly.
void InjectClick(Point global, uint16_t modifiers = 0, uint32_t when = 0, bool release = true);
// Posts a key-down with character c (low 8 bits of the message) to the front window.
void InjectKey(char c, uint16_t modifiers = 0);
// A scripted mouse: each sample is what Button/StillDown report for `polls` calls (at
// least 1) before the next sample; the last sample stays once the script has run out.
// This drives loops that poll the button (tracking, alerts) from a test.
struct MouseSample {
    Point global;
    bool down = false;
    int polls = 1;
};
void InjectMouseScript(const MouseSample* samples, int count);
// The middle button state that MiddleButton reports until cleared.
void InjectMiddleButton(bool down);
void ClearInjectedMiddleButton();
// Moves TickCount forward (double-click timing in tests).
void AdvanceTickCount(uint32_t ticks);

}  // namespace toolbox
