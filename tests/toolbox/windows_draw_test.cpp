// Windows (templates, placing, hit testing, updates) and drawing into their ports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/support/toolbox_env.h"
#include "toolbox/draw.h"
#include "toolbox/events.h"
#include "toolbox/internal.h"
#include "toolbox/windows.h"

using namespace toolbox;

namespace {

constexpr uint32_t kWhitePixel = 0xFFFFFFFF;
constexpr uint32_t kBlackPixel = 0xFF000000;

int Red(uint32_t p) { return (p >> 16) & 0xFF; }
int Green(uint32_t p) { return (p >> 8) & 0xFF; }
int Blue(uint32_t p) { return p & 0xFF; }

class WindowTest : public testing::Test {
  protected:
    void SetUp() override {
        testsupport::EnsureToolbox();
        FlushEvents(everyEvent, 0);
        w = NewWindow(Rect{100, 100, 300, 400}, nullptr, true, true, 7);  // 300 x 200
    }
    void TearDown() override {
        SetPort(nullptr);
        DisposeWindow(w);
        FlushEvents(everyEvent, 0);
    }
    // Number of non-white pixels in a local rectangle.
    int Painted(int left, int top, int right, int bottom) {
        int n = 0;
        for (int v = top; v < bottom; ++v)
            for (int h = left; h < right; ++h)
                n += GetPortPixel(w, int16_t(h), int16_t(v)) != kWhitePixel;
        return n;
    }
    WindowRef w = nullptr;
};

TEST_F(WindowTest, ContextDrawsWithTheOriginBottomLeftIntoTheBackingImage) {
    ContextRef ctx = nullptr;
    ASSERT_EQ(QDBeginCGContext(w, &ctx), 0);
    CGContextSetRGBFillColor(ctx, 1, 0, 0, 1);
    CGContextFillRect(ctx, CGRect{10, 20, 30, 40});  // y 20..60 up from the bottom
    CGContextSetRGBStrokeColor(ctx, 0, 0, 1, 1);
    CGContextSetLineWidth(ctx, 3);
    CGContextBeginPath(ctx);
    CGContextMoveToPoint(ctx, 100, 100);
    CGContextAddLineToPoint(ctx, 200, 100);
    CGContextStrokePath(ctx);
    CGContextFlush(ctx);
    ASSERT_EQ(QDEndCGContext(w, &ctx), 0);
    EXPECT_EQ(ctx, nullptr);

    // The port is 200 high: context y maps to local v = 200 - y.
    uint32_t inside = GetPortPixel(w, 25, 200 - 40);
    EXPECT_EQ(Red(inside), 255);
    EXPECT_EQ(Green(inside), 0);
    EXPECT_EQ(GetPortPixel(w, 25, 200 - 70), kWhitePixel);  // above the rect
    EXPECT_EQ(GetPortPixel(w, 5, 200 - 40), kWhitePixel);   // left of it
    uint32_t line = GetPortPixel(w, 150, 100);
    EXPECT_EQ(Blue(line), 255);
    EXPECT_EQ(Red(line), 0);
    EXPECT_EQ(GetPortPixel(w, 150, 96), kWhitePixel);
}

// Cells of a colour map at fractional positions: neighbours share their edge's pixel, so no
// light seam shows between them.
TEST_F(WindowTest, AdjacentFilledRectsAtFractionalEdgesLeaveNoSeam) {
    ContextRef ctx = nullptr;
    ASSERT_EQ(QDBeginCGContext(w, &ctx), 0);
    CGContextSetRGBFillColor(ctx, 0, 0, 0, 1);
    const float cell = 7.3f;  // edges land on exact halves, x + width a rounding error off
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            CGContextFillRect(ctx, CGRect{20.4f + cell * i, 30.6f + cell * j, cell, cell});
    CGContextFlush(ctx);
    ASSERT_EQ(QDEndCGContext(w, &ctx), 0);
    // Everything strictly inside the block is black, across every shared edge.
    for (int v = 200 - 102; v < 200 - 32; ++v)
        for (int h = 22; h < 92; ++h)
            ASSERT_EQ(GetPortPixel(w, int16_t(h), int16_t(v)), kBlackPixel) << h << "," << v;
    EXPECT_EQ(GetPortPixel(w, 18, 150), kWhitePixel);  // left of the block
}

TEST_F(WindowTest, EvenOddFillLeavesTheHoleOfARing) {
    ContextRef ctx = nullptr;
    ASSERT_EQ(QDBeginCGContext(w, &ctx), 0);
    CGContextSetRGBFillColor(ctx, 0, 0.5, 0, 1);
    CGContextBeginPath(ctx);
    CGContextAddArc(ctx, 150, 100, 40, 0, 2 * M_PI, 0);
    CGContextAddArc(ctx, 150, 100, 20, 0, 2 * M_PI, 0);
    CGContextEOFillPath(ctx);
    // Non-zero fill of the same two circles fills the centre too.
    CGContextBeginPath(ctx);
    CGContextAddArc(ctx, 40, 40, 30, 0, 2 * M_PI, 0);
    CGContextAddArc(ctx, 40, 40, 10, 0, 2 * M_PI, 0);
    CGContextFillPath(ctx);
    ASSERT_EQ(QDEndCGContext(w, &ctx), 0);
    EXPECT_EQ(GetPortPixel(w, 150, 100), kWhitePixel);      // the hole
    EXPECT_EQ(Green(GetPortPixel(w, 150 + 30, 100)), 128);  // the ring
    EXPECT_EQ(GetPortPixel(w, 150 + 45, 100), kWhitePixel);
    EXPECT_EQ(Green(GetPortPixel(w, 40, 160)), 128);
}

TEST_F(WindowTest, ManyDotsInOnePathAreAllFilled) {
    ContextRef ctx = nullptr;
    ASSERT_EQ(QDBeginCGContext(w, &ctx), 0);
    CGContextSetRGBFillColor(ctx, 1, 0, 0, 1);
    CGContextBeginPath(ctx);
    for (int i = 0; i < 40; ++i) {
        // The usual way to begin a dot: a move to the start of its circle.
        CGContextMoveToPoint(ctx, 10 + 7 * i + 2, 100);
        CGContextAddArc(ctx, 10 + 7 * i, 100, 2, 0, 2 * M_PI, 1);
    }
    CGContextFillPath(ctx);
    ASSERT_EQ(QDEndCGContext(w, &ctx), 0);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(Red(GetPortPixel(w, int16_t(10 + 7 * i), 100)), 255) << i;
    // Nothing between the dots, nothing joining them.
    for (int i = 0; i < 39; ++i)
        EXPECT_EQ(GetPortPixel(w, int16_t(10 + 7 * i + 4), 100), kWhitePixel) << i;
}

TEST_F(WindowTest, PartialArcsJoinTheCurrentPointAndRunInTheirDirection) {
    ContextRef ctx = nullptr;
    ASSERT_EQ(QDBeginCGContext(w, &ctx), 0);
    CGContextSetGrayFillColor(ctx, 0, 1);
    // Upper half disc (counter-clockwise from 0 to pi with y up), closed by its diameter.
    CGContextBeginPath(ctx);
    CGContextMoveToPoint(ctx, 150, 100);
    CGContextAddArc(ctx, 150, 100, 50, 0, M_PI, 0);
    CGContextClosePath(ctx);
    CGContextFillPath(ctx);
    ASSERT_EQ(QDEndCGContext(w, &ctx), 0);
    EXPECT_EQ(GetPortPixel(w, 150, 200 - 130), kBlackPixel);  // above the centre
    EXPECT_EQ(GetPortPixel(w, 150, 200 - 70), kWhitePixel);   // below it
}

TEST_F(WindowTest, TextIsUprightInTheFillColourAndMeasuredByTheSameFont) {
    ContextRef ctx = nullptr;
    ASSERT_EQ(QDBeginCGContext(w, &ctx), 0);
    CGContextSelectFont(ctx, "Helvetica", 14);
    CGContextSetRGBFillColor(ctx, 0, 0, 0, 1);
    const char* text = "Hello";
    double width = CGContextTextWidth(ctx, text, int(std::strlen(text)));
    CGContextShowTextAtPoint(ctx, 20, 50, text, int(std::strlen(text)));
    ASSERT_EQ(QDEndCGContext(w, &ctx), 0);
    EXPECT_GT(width, 25);
    EXPECT_LT(width, 45);
    // The ink lies above the baseline (v 150), within the measured width.
    int above = Painted(20, 150 - 14, 20 + int(width) + 1, 150);
    int below = Painted(20, 151, 20 + int(width) + 1, 160);
    int right = Painted(20 + int(width) + 2, 130, 80, 160);
    EXPECT_GT(above, 40);
    EXPECT_EQ(below, 0);  // "Hello" has no descenders: not drawn upside down
    EXPECT_EQ(right, 0);
}

TEST_F(WindowTest, ContextsOnAPortComeInPairs) {
    ContextRef a = nullptr, b = nullptr;
    EXPECT_NE(QDEndCGContext(w, &a), 0);  // nothing open
    ASSERT_EQ(QDBeginCGContext(w, &a), 0);
    EXPECT_NE(QDBeginCGContext(w, &b), 0);  // already open on this port
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(QDBeginCGContext(w, &a), 0);  // the slot is not empty
    ASSERT_EQ(QDEndCGContext(w, &a), 0);
    EXPECT_NE(QDEndCGContext(w, &a), 0);  // closed twice
}

TEST_F(WindowTest, QuickDrawTextAndPenDrawInLocalPixels) {
    SetPort(w);
    TextSize(12);
    FontInfo fi;
    GetFontInfo(&fi);
    EXPECT_GE(fi.ascent, 8);
    EXPECT_LE(fi.ascent, 14);
    EXPECT_GE(fi.descent, 1);
    unsigned char s[] =
        "\x03"
        "abc";
    int16_t width = StringWidth(s);
    EXPECT_GT(width, 12);
    MoveTo(10, 30);
    DrawString(s);
    EXPECT_GT(Painted(10, 30 - fi.ascent, 10 + width + 1, 31), 10);

    PenNormal();
    FrameRect(Rect{50, 50, 80, 100});
    EXPECT_EQ(GetPortPixel(w, 60, 50), kBlackPixel);  // top edge
    EXPECT_EQ(GetPortPixel(w, 99, 60), kBlackPixel);  // right edge
    EXPECT_EQ(GetPortPixel(w, 60, 60), kWhitePixel);  // inside
    EraseRect(Rect{0, 0, 200, 300});
    EXPECT_EQ(Painted(0, 0, 300, 200), 0);

    // An xor frame drawn twice leaves nothing behind (the zoom's rubber band).
    PenPat(1);
    PenSize(2, 1);
    PenMode(1);
    FrameRect(Rect{20, 20, 90, 140});
    EXPECT_GT(Painted(0, 0, 300, 200), 100);
    FrameRect(Rect{20, 20, 90, 140});
    EXPECT_EQ(Painted(0, 0, 300, 200), 0);
    PenNormal();
}

TEST_F(WindowTest, QuickDrawDrawsIntoAPortWhoseContextIsOpen) {
    ContextRef ctx = nullptr;
    ASSERT_EQ(QDBeginCGContext(w, &ctx), 0);
    SetPort(w);
    PaintRect(Rect{10, 10, 20, 20});
    CGContextSetGrayFillColor(ctx, 0, 1);
    CGContextFillRect(ctx, CGRect{100, 0, 10, 10});  // the context keeps its own coordinates
    ASSERT_EQ(QDEndCGContext(w, &ctx), 0);
    EXPECT_EQ(GetPortPixel(w, 15, 15), kBlackPixel);
    EXPECT_EQ(GetPortPixel(w, 105, 195), kBlackPixel);
}

TEST_F(WindowTest, ImageContextsDrawTheSameWay) {
    ContextRef ctx = CreateImageContext(50, 40, 2.0);
    ASSERT_NE(ctx, nullptr);
    CGContextSetRGBFillColor(ctx, 0, 0, 1, 1);
    CGContextFillRect(ctx, CGRect{0, 0, 10, 10});  // bottom-left corner
    EXPECT_EQ(Blue(ImageContextPixel(ctx, 5, 35)), 255);
    EXPECT_EQ(ImageContextPixel(ctx, 5, 5), kWhitePixel);
    ReleaseContext(ctx);
}

TEST_F(WindowTest, PlacingSizingAndHitTestingWorkInContentCoordinates) {
    Rect r;
    GetWindowPortBounds(w, &r);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 200);
    Point o = GetWindowContentOrigin(w);
    EXPECT_EQ(o.h, 100);
    EXPECT_EQ(o.v, 100);
    MoveWindow(w, 150, 120, false);
    o = GetWindowContentOrigin(w);
    EXPECT_EQ(o.h, 150);
    EXPECT_EQ(o.v, 120);

    WindowRef hit = nullptr;
    EXPECT_EQ(FindWindow(Point{130, 160}, &hit), inContent);
    EXPECT_EQ(hit, w);
    EXPECT_EQ(FindWindow(Point{5, 5}, &hit), inDesk);
    EXPECT_EQ(hit, nullptr);
    HideWindow(w);
    EXPECT_EQ(FindWindow(Point{130, 160}, &hit), inDesk);
    EXPECT_EQ(FrontWindow() == w, false);
    ShowWindow(w);

    SetWindowMinSize(w, 75, 50);
    SizeWindow(w, 10, 10, false);
    GetWindowPortBounds(w, &r);
    EXPECT_EQ(r.right, 75);
    EXPECT_EQ(r.bottom, 50);
    SizeWindow(w, 120, 90, false);
    GetWindowPortBounds(w, &r);
    EXPECT_EQ(r.right, 120);
    // The backing image follows the content: a pixel at the new bottom-right is readable.
    EXPECT_EQ(GetPortPixel(w, 119, 89), kWhitePixel);
}

TEST_F(WindowTest, FrontWindowFollowsSelectionAndFindWindowTakesTheFrontmost) {
    WindowRef b = NewWindow(Rect{150, 150, 250, 250}, nullptr, true, true, 8);
    EXPECT_EQ(FrontWindow(), b);
    WindowRef hit = nullptr;
    FindWindow(Point{200, 200}, &hit);  // both cover it
    EXPECT_EQ(hit, b);
    SelectWindow(w);
    EXPECT_EQ(FrontWindow(), w);
    FindWindow(Point{200, 200}, &hit);
    EXPECT_EQ(hit, w);
    EXPECT_EQ(GetWRefCon(b), 8);
    SetWRefCon(b, 100);
    EXPECT_EQ(GetWRefCon(b), 100);
    unsigned char t[256];
    unsigned char title[] =
        "\x08"
        "Controls";
    SetWTitle(b, title);
    GetWTitle(b, t);
    EXPECT_EQ(std::memcmp(t, title, 9), 0);
    DisposeWindow(b);
}

TEST_F(WindowTest, ShowingAndInvalidatingQueueOneUpdateEach) {
    WindowRef b = NewWindow(Rect{10, 10, 60, 60}, nullptr, false, true, 0);
    FlushEvents(everyEvent, 0);
    ShowWindow(b);
    InvalWindow(b);  // already pending: not queued twice
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(updateMask, &e));
    EXPECT_EQ(e.window, b);
    EXPECT_FALSE(GetNextEvent(updateMask, &e));
    InvalWindow(b);
    ASSERT_TRUE(GetNextEvent(updateMask, &e));
    DisposeWindow(b);
    // Events of a disposed window are dropped with it.
    InvalWindow(b);
    EXPECT_FALSE(GetNextEvent(updateMask, &e));
}

TEST_F(WindowTest, WindowsComeFromTheResourceTemplates) {
    WindowRef plot = GetNewCWindow(128);
    ASSERT_NE(plot, nullptr);
    EXPECT_FALSE(IsWindowVisible(plot));
    Rect r;
    GetWindowPortBounds(plot, &r);
    EXPECT_GT(r.right, 75);
    EXPECT_GT(r.bottom, 50);
    EXPECT_EQ(GetNewCWindow(999), nullptr);
    DisposeWindow(plot);
}

TEST(Screen, AvailableBoundsComeFromThePrimaryScreen) {
    testsupport::EnsureToolbox();
    Rect b;
    GetAvailableWindowPositioningBounds(&b);
    EXPECT_GT(b.right - b.left, 100);
    EXPECT_GT(b.bottom - b.top, 100);
}

}  // namespace

namespace toolbox {
namespace {

// A window placed by its frame: the content inside the window manager's extents (the top
// at least the given least top); with no frame the content fills the rectangle below it.
TEST(FrameTest, PlacingByFrameLeavesTheExtentsAroundTheContent) {
    testsupport::EnsureToolbox();
    WindowRef w = NewWindow(Rect{100, 100, 300, 400}, nullptr, true, true, 7);
    struct {
        FrameExtents wm;
        int16_t minTop;
        Rect content;  // top, left, bottom, right
    } cases[] = {
        {{0, 0, 0, 0}, 13, {113, 50, 400, 350}},  // the classic 13-pixel title bar
        {{2, 25, 3, 4}, 13, {125, 52, 396, 347}},
        {{2, 5, 3, 4}, 13, {113, 52, 396, 347}},
    };
    for (const auto& c : cases) {
        SimulateWindowFrames(&c.wm);
        PlaceWindowFrame(w, Rect{100, 50, 400, 350}, c.minTop);
        const Point o = GetWindowContentOrigin(w);
        Rect bounds;
        GetWindowPortBounds(w, &bounds);
        EXPECT_EQ(o.v, c.content.top);
        EXPECT_EQ(o.h, c.content.left);
        EXPECT_EQ(o.v + bounds.bottom, c.content.bottom);
        EXPECT_EQ(o.h + bounds.right, c.content.right);
        FrameExtents e;
        GetWindowFrameExtents(w, &e);
        Rect frame;
        GetWindowFrameBounds(w, &frame);
        EXPECT_EQ(frame.left, 50);
        EXPECT_EQ(frame.right, 350);
        EXPECT_EQ(frame.bottom, 400);
        EXPECT_EQ(frame.top, 100 + std::max<int>(c.minTop, c.wm.top) - e.top);
    }
    // A frame too small for the content's least size keeps the least size.
    PlaceWindowFrame(w, Rect{100, 50, 110, 60}, 13);
    Rect bounds;
    GetWindowPortBounds(w, &bounds);
    EXPECT_GE(bounds.right, 1);
    EXPECT_GE(bounds.bottom, 1);
    SimulateWindowFrames(nullptr);
    DisposeWindow(w);
}

// Frames larger than the rectangles their layout asked for (a taller title bar than
// guessed) are moved, never resized: apart where the layout put them apart, on the area.
TEST(FrameTest, FittingFramesMovesThemApartAndOntoTheArea) {
    const QRect area(0, 0, 1280, 800);
    auto fit = [&](std::vector<FrameToFit> frames) {
        FitFrames(frames, area);
        std::vector<QPoint> places;
        for (const FrameToFit& f : frames) places.push_back(f.place);
        return places;
    };
    auto frame = [](int l, int t, int r, int b, int w, int h) {
        return FrameToFit{QRect(QPoint(l, t), QPoint(r - 1, b - 1)), QSize(w, h), {}};
    };
    // A column of two and the strip beside it, each frame 13 pixels taller than asked and
    // 2 wider: the upper frame goes up into the margin, the lower one ends at the bottom,
    // the strip's frame stays on the screen.
    EXPECT_EQ(fit({frame(277, 10, 511, 544, 236, 547), frame(277, 560, 511, 795, 236, 248),
                   frame(1096, 10, 1280, 795, 186, 798)}),
              (std::vector<QPoint>{{277, 5}, {277, 552}, {1094, 2}}));
    // Frames that fit stand at their rectangles' corners, whatever their order.
    EXPECT_EQ(fit({frame(300, 400, 500, 600, 190, 190), frame(10, 10, 200, 300, 180, 280)}),
              (std::vector<QPoint>{{300, 400}, {10, 10}}));
    // Two the layout put on one place stay together; one pushed down pushes its follower.
    EXPECT_EQ(fit({frame(0, 0, 100, 100, 100, 120), frame(0, 0, 100, 100, 100, 120),
                   frame(0, 100, 100, 200, 100, 100), frame(0, 200, 100, 300, 100, 100)}),
              (std::vector<QPoint>{{0, 0}, {0, 0}, {0, 120}, {0, 220}}));
    // An area too small for the column: the frames at its start overlap, none leaves it.
    EXPECT_EQ(fit({frame(0, 0, 100, 400, 100, 450), frame(0, 400, 100, 800, 100, 450)}),
              (std::vector<QPoint>{{0, 0}, {0, 350}}));
}

}  // namespace
}  // namespace toolbox
