// Events, polling, time and the application object.
//
// Index:
//   [SECTION] Clock
//   [SECTION] Input state and injection
//   [SECTION] The queue
//   [SECTION] The event filter (Qt input -> EventRecords)
//   [SECTION] Polling and waiting
//   [SECTION] Application start-up, quit, exit
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "toolbox/app.h"
#include "toolbox/events.h"
#include "toolbox/internal.h"
#include "toolbox/windows.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace toolbox {

// [SECTION] Clock

namespace {
// Added to the clock after conversion to ticks, so it shifts TickCount() alone. Delay and
// WaitNextEvent measure with UpTime() and do not get shorter when it grows.
int64_t tickOffset = 0;  // test support: AdvanceTickCount
uint64_t lastProcessNs = 0;
constexpr uint64_t kPollIntervalNs = 1'000'000;  // Button() lets Qt run at most once a millisecond
}  // namespace

// A tick is a sixtieth of a second. The multiplication comes before the division to keep part
// seconds: 2,500,000,000 ns gives 150 ticks, where dividing first would give 120. The result wraps
// at 32 bits.
uint32_t TickCount() { return uint32_t(int64_t(UpTime() * 60 / 1'000'000'000ull) + tickOffset); }

void AdvanceTickCount(uint32_t ticks) { tickOffset += ticks; }

// [SECTION] Input state and injection

namespace {
InputState realInput;
// A real press not yet seen by Button() nor taken from the queue: a click shorter than the
// time between two polls is still a click.
bool unseenPress = false;
// While set, injectedInput stands in for realInput as a whole, Button() ignores unseenPress and
// IdleBriefly() returns without waiting.
bool injected = false;
InputState injectedInput;
// Independent of injected: the modifiers set here also replace those of real input.
bool injectedModifiersSet = false;
uint16_t injectedModifiers = 0;
bool middleDown = false;
bool middleInjected = false;
bool injectedMiddleDown = false;
std::vector<MouseSample> script;
// Index of the sample being reported; equal to script.size() once the script has run out.
size_t scriptPos = 0;
int scriptPollsLeft = 0;
}  // namespace

InputState& RealInput() { return realInput; }

// The one place where real, injected and scripted input become a single state. Button() and
// StillDown() pass true and use up a scripted poll; the position, modifier and null-event readers
// pass false, so they can look without moving the script on.
InputState ReportedInput(bool advanceScript) {
    // Qt drops the release over a window that a modal window blocks before any filter sees
    // it (the button let go just after an alert closed): its own button state still follows.
    if (!injected && realInput.down && qApp && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        realInput.down = false;
    InputState s = injected ? injectedInput : realInput;
    if (injected && scriptPos < script.size()) {
        const MouseSample& m = script[scriptPos];
        s.down = m.down;
        s.global = QPoint(m.global.h, m.global.v);
        // The sample is reported first and the step taken afterwards. With polls = 3 the counter
        // goes 3, 2, 1, 0, so three advancing calls see the sample and the fourth sees the next
        // one. A count below 1 is treated as 1.
        if (advanceScript && --scriptPollsLeft <= 0) {
            injectedInput.down = m.down;  // the last sample stays once the script ends
            injectedInput.global = s.global;
            if (++scriptPos < script.size()) scriptPollsLeft = std::max(1, script[scriptPos].polls);
        }
    }
    if (injectedModifiersSet) s.modifiers = injectedModifiers;
    // btnState means the button is up, so it is set when down is false. It is settled last and
    // overrides whatever the injected modifiers hold in that bit.
    if (!s.down)
        s.modifiers |= btnState;
    else
        s.modifiers &= uint16_t(~btnState);
    return s;
}

// Drops a script still running; otherwise its samples would go on overriding the state set here.
void InjectMouse(Point global, bool down) {
    injected = true;
    script.clear();
    scriptPos = 0;
    injectedInput.down = down;
    injectedInput.global = QPoint(global.h, global.v);
}

void InjectModifiers(uint16_t modifiers) {
    injectedModifiersSet = true;
    injectedModifiers = modifiers;
}

// Copies the samples, so the caller's array may go away. A negative count is taken as 0, and an
// empty script leaves the last injected state in force.
void InjectMouseScript(const MouseSample* samples, int count) {
    injected = true;
    script.assign(samples, samples + std::max(0, count));
    scriptPos = 0;
    scriptPollsLeft = script.empty() ? 0 : std::max(1, script[0].polls);
}

void InjectMiddleButton(bool down) {
    middleInjected = true;
    injectedMiddleDown = down;
}

void ClearInjectedMiddleButton() { middleInjected = false; }

// Leaves the middle button alone, which has its own ClearInjectedMiddleButton().
void ClearInjectedInput() {
    injected = false;
    injectedModifiersSet = false;
    script.clear();
    scriptPos = 0;
}

// The Ctrl modifier of Qt becomes the command key, so Ctrl+Shift gives cmdKey | shiftKey.
uint16_t ModifiersFromQt(Qt::KeyboardModifiers m) {
    uint16_t r = 0;
    if (m & Qt::ControlModifier) r |= cmdKey;
    if (m & Qt::AltModifier) r |= optionKey;
    if (m & Qt::ShiftModifier) r |= shiftKey;
    // Window managers commonly take Alt+click for moving windows: Super (and Ctrl+Alt,
    // which already carries Alt) also count as the option key.
    if (m & Qt::MetaModifier) r |= controlKey | optionKey;
    return r;
}

// [SECTION] The queue

namespace {
// Oldest event at the front. The Take functions search from there and leave events that do not
// match in their order.
std::deque<EventRecord> queue;
}

// Kinds of 32 and above, other than the high-level one, get 0 and match no mask; shifting by that
// much would be undefined.
uint32_t MaskOfKind(uint16_t kind) {
    if (kind == kHighLevelEvent) return highLevelEventMask;
    return kind < 32 ? (1u << kind) : 0;
}

namespace {
// The classic all-events mask also covers the kinds this toolbox adds above 15.
uint32_t Widen(uint32_t mask) { return (mask & 0xFFFF) == 0xFFFF ? everyEvent : mask; }

// Takes the oldest event the mask allows, even when others wait ahead of it.
bool TakeEvent(uint32_t mask, EventRecord* ev) {
    mask = Widen(mask);
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (MaskOfKind(it->what) & mask) {
            *ev = *it;
            // The erase invalidates the iterator, so the steps below read the copy in ev.
            queue.erase(it);
            if (ev->what == mouseDown) unseenPress = false;
            // IsOurWindow comes first because the record holds a bare pointer, which must be known
            // to be a live window before it is written through.
            if (ev->what == updateEvt && IsOurWindow(ev->window)) ev->window->updatePending = false;
            return true;
        }
    }
    return false;
}

// Lets a caller without an event still learn the time, mouse position and modifiers. Point takes
// the vertical coordinate first, hence y before x.
void FillNullEvent(EventRecord* ev) {
    InputState s = ReportedInput(false);
    *ev = EventRecord{};
    ev->what = nullEvent;
    ev->when = TickCount();
    ev->where = Point{int16_t(s.global.y()), int16_t(s.global.x())};
    ev->modifiers = s.modifiers;
}
}  // namespace

void PostEvent(const EventRecord& event) { queue.push_back(event); }

void FlushEvents(uint32_t mask, uint32_t stopMask) {
    mask = Widen(mask);
    stopMask = Widen(stopMask);
    if (mask & mDownMask) unseenPress = false;  // also a press that queued no event (dialogs)
    for (auto it = queue.begin(); it != queue.end();) {
        uint32_t m = MaskOfKind(it->what);
        // Tested before the removal mask, so an event in both masks stops the flush and stays.
        // With mouse-down, key-down, mouse-up queued, flushing mouse events with key-down as the
        // stop removes just the first. A stopMask of 0 goes through the whole queue.
        if (m & stopMask) break;
        if (m & mask) {
            if (it->what == updateEvt && IsOurWindow(it->window)) it->window->updatePending = false;
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
}

// Mouse and key events are taken whichever window they name, while updates and activations must
// belong to the dialog. Other kinds, such as wheel events or a quit request, stay queued.
// dialogWindow must be a live window, as its flag is written without a check.
bool TakeDialogEvent(Window* dialogWindow, EventRecord* ev) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        bool take = false;
        switch (it->what) {
        case mouseDown:
        case mouseUp:
        case keyDown:
        case keyUp:
        case autoKey: take = true; break;
        case updateEvt:
        case activateEvt: take = it->window == dialogWindow; break;
        default: break;
        }
        if (!take) continue;
        *ev = *it;
        queue.erase(it);
        if (ev->what == updateEvt) dialogWindow->updatePending = false;
        return true;
    }
    return false;
}

bool TakeWindowEvent(WindowRef w, uint32_t mask, EventRecord* ev) {
    mask = Widen(mask);
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->window != w || !(MaskOfKind(it->what) & mask)) continue;
        *ev = *it;
        queue.erase(it);
        if (ev->what == updateEvt && IsOurWindow(w)) w->updatePending = false;
        return true;
    }
    return false;
}

// Compares the pointer without following it. Dropping these records keeps the queue from handing
// out a window that is gone.
void ForgetEventsOf(Window* w) {
    for (auto it = queue.begin(); it != queue.end();)
        it = (it->window == w) ? queue.erase(it) : it + 1;
}

// Runs Qt first, so input still waiting there is counted too.
int PendingEventCount() {
    ProcessPendingEvents();
    return int(queue.size());
}

// [SECTION] The event filter

namespace {

// Gives the character code for a key, or 0 for one without, which Key() then leaves to Qt. Named
// keys come first because their codes, such as 28 to 31 for the arrows, cannot be had from the
// text.
uint32_t CharCodeOf(const QKeyEvent* k) {
    switch (k->key()) {
    case Qt::Key_Return: return 13;
    case Qt::Key_Enter: return 3;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Delete: return 127;
    case Qt::Key_Left: return 28;
    case Qt::Key_Right: return 29;
    case Qt::Key_Up: return 30;
    case Qt::Key_Down: return 31;
    default: break;
    }
    int key = k->key();
    // With Ctrl held the text is usually a control character, which the test for 32 and above
    // would refuse, so the letter is built from the key: Ctrl+C gives 'c', Ctrl+Shift+C gives 'C'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z && (k->modifiers() & Qt::ControlModifier))
        return uint32_t(((k->modifiers() & Qt::ShiftModifier) ? 'A' : 'a') + (key - Qt::Key_A));
    QString t = k->text();
    if (!t.isEmpty()) {
        char16_t c = t.at(0).unicode();
        if (c >= 32 && c < 256) return c;
    }
    // Last resort for keys without usable text. Key codes of letters are the capitals, so a letter
    // arriving this way is upper case.
    if (key >= 0x20 && key < 0x7F) return uint32_t(key);
    return 0;
}

// Installed on the application object, so it sees events before their receivers do. It keeps
// realInput current and queues EventRecords; returning true ends Qt's own handling of the event,
// false lets it go on.
class EventFilter : public QObject {
  public:
    bool eventFilter(QObject* obj, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Quit:
            // The window system's quit: the same request as the Quit command.
            PostQuitRequest();
            return true;
        case QEvent::MouseButtonPress:
        // Qt sends this in place of the second press of a quick pair, so it must count as a press
        // or that click would be lost.
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: return Mouse(obj, static_cast<QMouseEvent*>(e));
        case QEvent::Wheel: return Wheel(obj, static_cast<QWheelEvent*>(e));
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return Key(obj, static_cast<QKeyEvent*>(e));
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: Activate(obj, e->type() == QEvent::WindowActivate); break;
        default: break;
        }
        return false;
    }

  private:
    // Does two jobs: it updates realInput for each of the toolbox's windows, dialogs included, and
    // then queues a record only for the content view of an ordinary window.
    static bool Mouse(QObject* obj, QMouseEvent* m) {
        bool press =
            m->type() == QEvent::MouseButtonPress || m->type() == QEvent::MouseButtonDblClick;
        // Comes before the widget and window tests, so the state follows the button wherever in
        // the application the event lands. A move names no button and changes nothing.
        if (m->button() == Qt::MiddleButton) middleDown = press;
        if (!obj->isWidgetType()) return false;
        Window* w = WindowOfObject(obj);
        if (!w) return false;
        QPoint g = m->globalPosition().toPoint();
        realInput.global = g;
        realInput.modifiers = ModifiersFromQt(m->modifiers());
        if (press && m->button() == Qt::LeftButton) realInput.down = unseenPress = true;
        if (m->type() == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton)
            realInput.down = false;
        auto* view = dynamic_cast<ContentView*>(obj);
        if (!view || w->dialog) return false;  // dialog items are Qt widgets of their own
        // Moves update the position above but queue nothing; callers follow the mouse by polling.
        if (m->type() == QEvent::MouseMove) return false;
        EventRecord ev;
        ev.when = TickCount();
        ev.where = Point{int16_t(g.y()), int16_t(g.x())};
        // Relies on realInput.down having been updated above: a left press gets btnState clear,
        // its release gets it set.
        ev.modifiers = realInput.modifiers | (realInput.down ? 0 : btnState);
        ev.window = w;
        if (press && m->button() == Qt::RightButton) {
            ev.what = kContextMenuEvent;
        } else if (press && m->button() == Qt::MiddleButton) {
            ev.what = kMiddleButtonEvent;  // posted once, at the content view
            ev.modifiers = realInput.modifiers;
        } else if (m->button() == Qt::LeftButton) {
            ev.what = press ? mouseDown : mouseUp;
        } else {
            // Releases of the right and middle buttons end here too, so those buttons yield one
            // record per click.
            return false;
        }
        PostEvent(ev);
        return true;
    }

    static bool Wheel(QObject* obj, QWheelEvent* wh) {
        auto* view = dynamic_cast<ContentView*>(obj);
        if (!view || view->win->dialog) return false;
        EventRecord ev;
        ev.what = kWheelEvent;
        // The signed delta is kept as its 32-bit pattern: -120 is stored as 0xFFFFFF88, and a
        // reader must cast back to int32_t to get the direction.
        ev.message = uint32_t(int32_t(wh->angleDelta().y()));
        ev.when = TickCount();
        QPoint g = wh->globalPosition().toPoint();
        ev.where = Point{int16_t(g.y()), int16_t(g.x())};
        ev.modifiers = ModifiersFromQt(wh->modifiers());
        ev.window = view->win;
        PostEvent(ev);
        return true;
    }

    static bool Key(QObject* obj, QKeyEvent* k) {
        if (!obj->isWidgetType()) return false;
        Window* w = WindowOfObject(obj);
        realInput.modifiers = ModifiersFromQt(k->modifiers());
        if (!w) return false;
        if (w->dialog) return DialogKey(w->dialog, k);
        // Key events reach every widget up the parent chain; take each once, at its target.
        if (obj != QApplication::focusWidget() && obj != w->frame && obj != w->view) return false;
        uint32_t c = CharCodeOf(k);
        if (c == 0) return false;
        EventRecord ev;
        // The release test comes first, so a release produced by auto-repeat is still keyUp.
        ev.what = k->type() == QEvent::KeyRelease ? keyUp : (k->isAutoRepeat() ? autoKey : keyDown);
        // Character in the low byte, low byte of the native key code in the next: 0x61 with key
        // code 0x41 gives 0x4161. CharCodeOf stays below 256, so the two do not overlap.
        ev.message = c | ((uint32_t(k->nativeVirtualKey()) & 0xFF) << 8);
        ev.when = TickCount();
        ev.where = Point{int16_t(realInput.global.y()), int16_t(realInput.global.x())};
        ev.modifiers = realInput.modifiers | (realInput.down ? 0 : btnState);
        ev.window = w;
        PostEvent(ev);
        return true;
    }

    static void Activate(QObject* obj, bool active) {
        auto* frame = dynamic_cast<FrameWidget*>(obj);
        if (!frame) return;
        Window* w = frame->win;
        // Done for dialogs and alerts as well, to keep the window list in step with the screen,
        // though they get no activate event.
        if (active) BringToFrontOfList(w);
        if (w->dialog || w->isAlert) return;
        EventRecord ev;
        ev.what = activateEvt;
        ev.when = TickCount();
        ev.modifiers = active ? activeFlag : 0;
        ev.window = w;
        PostEvent(ev);
    }
};

EventFilter* filter = nullptr;
// Its timeout is an event like any other, which is what ends a processEvents call that waits for
// more events.
QTimer* wakeTimer = nullptr;

}  // namespace

// [SECTION] Polling and waiting

void ProcessPendingEvents() {
    if (!qApp) return;
    // Noted before the events run, so a Button() called from a handler within the next millisecond
    // does not enter Qt again.
    lastProcessNs = UpTime();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The record is filled either way: false comes with a null event.
bool GetNextEvent(uint32_t mask, EventRecord* event) {
    ProcessPendingEvents();
    if (TakeEvent(mask, event)) return true;
    FillNullEvent(event);
    return false;
}

// An event the mask does not admit wakes the loop but stays queued, and the wait goes on for the
// time left. With sleepTicks = 0 the queue is looked at once, without waiting.
bool WaitNextEvent(uint32_t mask, EventRecord* event, uint32_t sleepTicks) {
    const uint64_t sleepNs = uint64_t(sleepTicks) * 1'000'000'000ull / 60;
    const uint64_t deadline = UpTime() + sleepNs;
    for (;;) {
        ProcessPendingEvents();
        if (TakeEvent(mask, event)) return true;
        uint64_t now = UpTime();
        if (now >= deadline || !qApp) break;
        // Rounded up by one: 16,666,666 ns gives 17 ms. Without it the last part of a millisecond
        // would become timers of 0 ms and a busy loop.
        uint64_t ms = (deadline - now) / 1'000'000 + 1;
        // The cap keeps the value within an int for very long sleeps; if the timer fires before
        // the deadline, the loop starts it again.
        wakeTimer->start(int(std::min<uint64_t>(ms, 1u << 30)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // A timer left running would cut a later wait short.
        wakeTimer->stop();
    }
    FillNullEvent(event);
    return false;
}

void IdleBriefly() {
    if (injected || !qApp) return;
    wakeTimer->start(10);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    wakeTimer->stop();
}

bool MiddleButton() {
    ProcessPendingEvents();
    return middleInjected ? injectedMiddleDown : middleDown;
}

bool Button() {
    if (UpTime() - lastProcessNs >= kPollIntervalNs) ProcessPendingEvents();
    // A press that came and went between two calls is reported as down once; the flag is cleared
    // next, so the following call says up. ReportedInput stands first so that its script step is
    // taken on each call.
    const bool down = ReportedInput(true).down || (unseenPress && !injected);
    unseenPress = false;
    return down;
}

// Does not run Qt itself, unlike Button(), but uses up a scripted poll in the same way.
bool StillDown() { return ReportedInput(true).down; }

Point GetGlobalMouse() {
    QPoint g = ReportedInput(false).global;
    return Point{int16_t(g.y()), int16_t(g.x())};
}

void GetMouse(Point* where) {
    *where = GetGlobalMouse();
    GlobalToLocal(where);
}

uint16_t GetCurrentModifiers() { return ReportedInput(false).modifiers; }

// Qt keeps running during the wait, so windows repaint and new input is queued for later. Without
// an application object it returns at once.
void Delay(uint32_t ticks) {
    const uint64_t end = UpTime() + uint64_t(ticks) * 1'000'000'000ull / 60;
    for (;;) {
        ProcessPendingEvents();
        uint64_t now = UpTime();
        if (now >= end || !qApp) return;
        wakeTimer->start(int((end - now) / 1'000'000 + 1));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        wakeTimer->stop();
    }
}

// Queues the click and sets the polled state to match, so code that takes events and code that
// calls Button() agree. The window is looked up now, not when the event is taken. A when of 0
// means the current tick, and without release the button stays down until the next injection.
void InjectClick(Point global, uint16_t modifiers, uint32_t when, bool release) {
    EventRecord ev;
    ev.what = mouseDown;
    ev.when = when ? when : TickCount();
    ev.where = global;
    ev.modifiers = modifiers;
    WindowRef w = nullptr;
    FindWindow(global, &w);
    ev.window = w;
    PostEvent(ev);
    if (release) {
        ev.what = mouseUp;
        ev.modifiers = modifiers | btnState;
        PostEvent(ev);
    }
    InjectMouse(global, !release);
}

void InjectKey(char c, uint16_t modifiers) {
    EventRecord ev;
    ev.what = keyDown;
    // The cast keeps a character above 127 from being sign-extended: 0xE9 stays 0xE9 instead of
    // 0xFFFFFFE9.
    ev.message = uint8_t(c);
    ev.when = TickCount();
    ev.modifiers = modifiers | btnState;
    ev.window = FrontWindow();
    PostEvent(ev);
}

// [SECTION] Application start-up, quit, exit

namespace {
QuitHandler quitHandler = nullptr;
}

void ToolboxInit(int* argc, char** argv) {
    // A program starts either the toolbox or the pictures alone (StartPictures), never both.
    if (QCoreApplication::instance()) return;
    // The application object must exist before the filter and the timer below are made.
    StartQt(argc, argv, [](int& c, char** v) { new QApplication(c, v); });
    // Closing the last window must not end the program; that is left to the quit request.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle("Fusion");  // the same look on every desktop
    // Every window carries the icon; the desktop entry's name ties the windows to the
    // entry on desktops that match them by it (Wayland).
    QApplication::setWindowIcon(AppIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("piriform"));
    filter = new EventFilter;
    qApp->installEventFilter(filter);
    wakeTimer = new QTimer;
    wakeTimer->setSingleShot(true);
    QObject::connect(wakeTimer, &QTimer::timeout, [] {});
}

// False also when the running application object is not a QApplication, as windows need one.
bool ToolboxStarted() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Looks at the environment alone, so it can be asked before Qt starts. A variable that is set but
// empty counts as present.
bool DisplayAvailable() {
    return std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") ||
           std::getenv("WAYLAND_DISPLAY");
}

bool DisplayCanShowWindows() {
    if (!ToolboxStarted()) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && !platform.startsWith(QLatin1String("minimal"));
}

void SetQuitHandler(QuitHandler handler) { quitHandler = handler; }

// The receiving end of PostQuitRequest() for a request that waited in the queue. Other events are
// ignored.
void AEProcessAppleEvent(const EventRecord* event) {
    if (!event || event->what != kHighLevelEvent || event->message != kQuitMessage) return;
    if (quitHandler)
        quitHandler();
    else
        ExitToShell(0);
}

void PostQuitRequest() {
    // Quit ends the process at once, also in the middle of a run (when the event loop
    // is not taking events); without a handler the request waits in the queue.
    if (quitHandler) {
        // If the handler returns, the request counts as dealt with and no event is queued.
        quitHandler();
        return;
    }
    EventRecord ev;
    ev.what = kHighLevelEvent;
    ev.message = kQuitMessage;
    ev.when = TickCount();
    PostEvent(ev);
}

void SetFrontProcess() {
    if (WindowRef w = FrontWindow()) SelectWindow(w);
}

void ExitToShell(int status) {
    // _Exit need not write out buffered output, so it is flushed here first.
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();  // _Exit skips the check that exit() would run
#endif
    std::_Exit(status);  // at once: nothing is torn down
}

}  // namespace toolbox
