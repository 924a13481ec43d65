// The event queue, masks and flushes, polling and the injected input state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "tests/support/toolbox_env.h"
#include "tests/toolbox/fixture.h"
#include "toolbox/app.h"
#include "toolbox/events.h"
#include "toolbox/internal.h"
#include "toolbox/windows.h"

using namespace toolbox;

namespace {

class EventsTest : public toolbox_test::CleanInputTest {
  protected:
    // Fills in only the kind and the message, which the queue tests use to tell events apart.
    static EventRecord Ev(uint16_t what, uint32_t message = 0) {
        EventRecord e;
        e.what = what;
        e.message = message;
        return e;
    }
};

TEST_F(EventsTest, QueuedEventsComeOutInOrderAndMasksSkipWithoutDropping) {
    PostEvent(Ev(keyDown, 'a'));
    PostEvent(Ev(mouseDown, 1));
    PostEvent(Ev(keyDown, 'b'));
    PostEvent(Ev(kMenuChoiceEvent, (134u << 16) | 1));
    EventRecord e;
    // Mouse events only: the mouse-down is taken from the middle; the keys stay queued.
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    // The queue now holds a, b and the menu choice, in that order.
    EXPECT_EQ(e.what, mouseDown);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0));
    EXPECT_EQ(e.message, uint32_t('a'));
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0));
    EXPECT_EQ(e.message, uint32_t('b'));
    ASSERT_TRUE(GetNextEvent(MaskOfKind(kMenuChoiceEvent), &e));
    EXPECT_EQ(e.message, (134u << 16) | 1);
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));
    // A call that finds nothing still writes the record, as a null event, so e does not keep the
    // menu choice.
    EXPECT_EQ(e.what, nullEvent);
}

TEST_F(EventsTest, FlushRemovesMaskedKindsUpToTheStopKind) {
    PostEvent(Ev(keyDown, 1));
    PostEvent(Ev(mouseDown, 2));
    PostEvent(Ev(updateEvt, 3));
    PostEvent(Ev(keyDown, 4));
    // The first mask says what to remove, the second where to stop. Events 1 and 2 go; key 4 stays
    // although its kind is in the first mask, because it lies behind update 3.
    FlushEvents(keyDownMask | mDownMask, updateMask);  // stops at the update
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.message, 3u);
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.message, 4u);

    // The classic all-events mask also removes the kinds above 15 and the quit request.
    PostEvent(Ev(kWindowCloseEvent));
    PostEvent(Ev(kHighLevelEvent, kQuitMessage));
    PostEvent(Ev(kMenuChoiceEvent, 5));
    // A stop mask of 0 lets the flush run to the end of the queue.
    FlushEvents(kEventMaskAll16, 0);
    EXPECT_EQ(PendingEventCount(), 0);
}

TEST_F(EventsTest, WaitNextEventTimesOutWithANullEventCarryingTheMouse) {
    InjectMouse(Point{40, 30}, true);
    InjectModifiers(shiftKey);
    EventRecord e;
    uint64_t t0 = UpTime();
    // Timeouts are in ticks of a sixtieth of a second, so 3 ticks are 50 ms.
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 3));  // 50 ms
    uint64_t waited = UpTime() - t0;
    // UpTime counts nanoseconds. The limit of 45 ms allows for rounding, and there is no upper
    // limit because a busy machine may wake the test late.
    EXPECT_GE(waited, 45'000'000u);
    EXPECT_EQ(e.what, nullEvent);
    // Point takes v before h, so the injected 40, 30 reads back as h 30 and v 40.
    EXPECT_EQ(e.where.h, 30);
    EXPECT_EQ(e.where.v, 40);
    EXPECT_TRUE(e.modifiers & shiftKey);
    // This bit works the other way round from the others: it is set while the button is up.
    EXPECT_FALSE(e.modifiers & btnState);  // the button is down
}

TEST_F(EventsTest, WaitNextEventWakesForAnEventPostedFromQt) {
    // The timer fires only if WaitNextEvent runs Qt's event loop while it waits, so a wait that
    // merely slept would time out.
    QTimer::singleShot(20, [] {
        EventRecord e;
        e.what = keyDown;
        e.message = 'z';
        PostEvent(e);
    });
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 600));  // would time out after 10 s
    EXPECT_EQ(e.message, uint32_t('z'));
}

TEST_F(EventsTest, ButtonAndMouseFollowInjectedInputAndTheCurrentPort) {
    Rect b{100, 200, 160, 300};
    WindowRef w = NewWindow(b, nullptr, true, false, 0);
    // GetMouse answers in the coordinates of the current port. The content starts at h 200, v 100,
    // so the global point h 215, v 110 becomes h 15, v 10.
    SetPort(w);
    InjectMouse(Point{110, 215}, true);
    EXPECT_TRUE(Button());
    EXPECT_TRUE(StillDown());
    Point p;
    GetMouse(&p);
    EXPECT_EQ(p.h, 15);
    EXPECT_EQ(p.v, 10);
    LocalToGlobal(&p);
    EXPECT_EQ(p.h, 215);
    EXPECT_EQ(p.v, 110);
    InjectMouse(Point{110, 215}, false);
    EXPECT_FALSE(Button());
    EXPECT_TRUE(GetCurrentModifiers() & btnState);
    // The port is dropped while its window still exists, so it is not left pointing at a disposed
    // one.
    SetPort(nullptr);
    DisposeWindow(w);
}

TEST_F(EventsTest, AMouseScriptAdvancesOnePollAtATimeAndKeepsItsLastSample) {
    // The third number is how many polls a sample lasts: two for the first, one for the second,
    // and the third stays for good.
    MouseSample s[] = {{Point{1, 1}, true, 2}, {Point{5, 9}, true, 1}, {Point{5, 9}, false, 1}};
    InjectMouseScript(s, 3);
    EXPECT_TRUE(Button());
    EXPECT_TRUE(Button());
    // Reading the position uses up no poll: the second sample lasts only one and is still there
    // for StillDown.
    EXPECT_EQ(GetGlobalMouse().h, 9);
    EXPECT_TRUE(StillDown());
    EXPECT_FALSE(Button());
    EXPECT_FALSE(Button());  // the last sample stays
}

TEST_F(EventsTest, RealMouseInputOnAWindowBecomesQueuedEvents) {
    Rect b{100, 100, 200, 300};
    WindowRef w = NewWindow(b, nullptr, true, false, 0);
    // Clears what making the window queued, so the events taken below come from the mouse input.
    FlushEvents(everyEvent, 0);
    // Global 150, 150 lies inside the window, so this finds the Qt widget that receives its mouse
    // input.
    QWidget* view = QApplication::widgetAt(150, 150);
    ASSERT_NE(view, nullptr);
    QPointF local(20, 30);
    QPointF global = view->mapToGlobal(local);
    // Qt names both the button that changed and those held after the change: left and left for the
    // press, left and none for the release. sendEvent delivers at once, without an event loop.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(view, &press);
    EXPECT_TRUE(Button());
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(view, &release);
    QMouseEvent right(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &right);

    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_EQ(e.where.h, int16_t(global.x()));
    EXPECT_EQ(e.where.v, int16_t(global.y()));
    EXPECT_EQ(e.window, w);
    // Ctrl arrives as the command key and Alt as the option key. The mask leaves out bits such as
    // btnState, which are not under test here.
    EXPECT_EQ(e.modifiers & (cmdKey | optionKey | shiftKey), cmdKey | optionKey);
    ASSERT_TRUE(GetNextEvent(mUpMask, &e));
    EXPECT_FALSE(Button());
    // A press of the right button becomes a context menu event of its own kind.
    ASSERT_TRUE(GetNextEvent(MaskOfKind(kContextMenuEvent), &e));
    EXPECT_EQ(e.window, w);
    DisposeWindow(w);
}

// A click whose press and release both arrive between two polls still counts once; a press
// already taken from the queue, or flushed with it, does not count again.
TEST_F(EventsTest, AQuickClickBetweenTwoPollsIsSeenOnceByButton) {
    Rect b{100, 100, 200, 300};
    WindowRef w = NewWindow(b, nullptr, true, false, 0);
    FlushEvents(everyEvent, 0);
    QWidget* view = QApplication::widgetAt(150, 150);
    ASSERT_NE(view, nullptr);
    QPointF local(20, 30);
    QPointF global = view->mapToGlobal(local);
    // Sends both halves of a click with no poll between them, so the button is already up when
    // Button is next called.
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    };
    click();
    EXPECT_TRUE(Button()) << "the press came and went before the poll";
    EXPECT_FALSE(Button()) << "and is seen only once";

    // Removes the first click's events, which Button left in the queue, so that GetNextEvent below
    // takes the press of the second click.
    FlushEvents(everyEvent, 0);
    click();
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_FALSE(Button()) << "the event loop took the press";

    click();
    FlushEvents(mDownMask | mUpMask, 0);
    EXPECT_FALSE(Button()) << "the press was flushed";
    DisposeWindow(w);
}

TEST_F(EventsTest, OnlyQtsBenignStartNoticesAreKeptOffStandardError) {
    testing::internal::CaptureStderr();
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
    qWarning("This plugin does not support propagateSizeHints()");
    // Shows that the capture works and that the filter lets other warnings through; without it the
    // two checks for absent text could pass on empty output.
    qWarning("a real problem");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos);
    EXPECT_EQ(err.find("propagateSizeHints"), std::string::npos);
    EXPECT_NE(err.find("a real problem"), std::string::npos);
}

TEST_F(EventsTest, TheWindowSystemsQuitBecomesTheQuitRequest) {
    QEvent quit(QEvent::Quit);
    // Sent directly to the application object, the event is handled before the call returns, so
    // the request is already queued for the next line.
    QApplication::sendEvent(qApp, &quit);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e));
    EXPECT_EQ(e.what, kHighLevelEvent);
    EXPECT_EQ(e.message, kQuitMessage);
}

TEST_F(EventsTest, TheQuitRequestCallsTheQuitHandlerOrEndsTheProcess) {
    static int calls = 0;
    // The handler is a plain function pointer, so the lambda cannot capture and the counter has to
    // be static.
    SetQuitHandler([] { ++calls; });
    EventRecord e;
    e.what = kHighLevelEvent;
    e.message = kQuitMessage;
    AEProcessAppleEvent(&e);
    EXPECT_EQ(calls, 1);
    e.message = 0;  // another high-level event: no handler for it
    AEProcessAppleEvent(&e);
    EXPECT_EQ(calls, 1);
    // With no handler left the quit request must end the process, which the next check needs.
    SetQuitHandler(nullptr);
    // The statement runs in a child process, so the exit does not end this test run. The record is
    // static because its address leaves the lambda.
    EXPECT_EXIT(AEProcessAppleEvent([] {
                    static EventRecord q;
                    q.what = kHighLevelEvent;
                    q.message = kQuitMessage;
                    return &q;
                }()),
                testing::ExitedWithCode(0), "");
}

TEST_F(EventsTest, ClocksAreMonotonicAndTicksAreSixtiethsOfASecond) {
    uint64_t a = UpTime();
    uint32_t t = TickCount();
    Delay(6);  // 100 ms
    // Delay(6) is 100 ms; the limit of 95 ms allows for rounding.
    EXPECT_GE(AbsoluteDeltaToNanoseconds(UpTime(), a), 95'000'000u);
    uint32_t dt = TickCount() - t;
    // Six ticks may count as five, depending on where in a tick the delay starts. The upper limit
    // of 30, half a second, leaves room for a busy machine.
    EXPECT_GE(dt, 5u);
    EXPECT_LE(dt, 30u);
    uint32_t before = TickCount();
    // Moves the tick count forward without waiting, which lets other tests pass a repeat delay at
    // once.
    AdvanceTickCount(100);
    EXPECT_GE(TickCount() - before, 100u);
}

}  // namespace

namespace {

// Window managers take Alt+click for moving windows: Super and Ctrl+Alt are the option
// key as well; Ctrl alone is the command key only.
TEST(OptionKey, AltSuperAndCtrlAltAllCountAsTheOptionKey) {
    using toolbox::ModifiersFromQt;
    EXPECT_TRUE(ModifiersFromQt(Qt::AltModifier) & toolbox::optionKey);
    EXPECT_TRUE(ModifiersFromQt(Qt::MetaModifier) & toolbox::optionKey);
    // Both bits are set, so code that tests only for the option key also accepts Ctrl+Alt.
    const uint16_t ctrlAlt = ModifiersFromQt(Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(ctrlAlt & toolbox::optionKey);
    EXPECT_TRUE(ctrlAlt & toolbox::cmdKey);
    // Ctrl must not set the option bit by itself, or each command click would count as an option
    // click too.
    EXPECT_FALSE(ModifiersFromQt(Qt::ControlModifier) & toolbox::optionKey);
    EXPECT_FALSE(ModifiersFromQt(Qt::ShiftModifier) & toolbox::optionKey);
}

}  // namespace
