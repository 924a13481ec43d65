// The point readout and the rubber-band zoom, driven by scripted mouse states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "fixture.h"
#include "shell/plot/drawing.h"
#include "shell/plot/frame.h"
#include "shell/plot/plot_record.h"
#include "shell/windows/readout.h"
#include "shell/windows/windows.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace shell::testing {
namespace {

using toolbox::Point;
using toolbox::Rect;

// Takes plain ints so callers can pass sums; the casts are needed because braces refuse to narrow
// a non-constant int. The order is top, left, bottom, right, so the vertical value leads in both
// pairs.
Rect R(int top, int left, int bottom, int right) {
    return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

struct Strip {
    Rect whole, labels, xBox, yBox;
    int baseline;
};

// Works out where the readout is drawn, one text line tall. The port is set first because
// GetFontInfo measures the font of the current port. The baseline lies one ascent below the band's
// top in both places: with ascent 12 and descent 3 in a window 300 high, the lower band starts at
// 285 and its baseline is 297.
Strip StripOf(toolbox::WindowRef w, bool atTop, int width, int height) {
    toolbox::SetPortWindowPort(w);
    toolbox::FontInfo fi;
    toolbox::GetFontInfo(&fi);
    const int band = fi.ascent + fi.descent;
    const int top = atTop ? 0 : height - band;
    return Strip{R(top, 0, top + band, width), R(top, 10, top + band, 28),
                 R(top, 30, top + band, 109), R(top, 130, top + band, 209),
                 atTop ? fi.ascent : height - fi.descent};
}

// Counts pixels whose mean of red, green and blue is under 128, so pale antialiased edges do not
// count: 0x7F7F7F is ink, 0x808080 is not. It works on a saved copy, so pixels taken inside a
// script step can be judged after the loop has ended.
int Ink(const std::vector<uint32_t>& pixels) {
    return int(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
        return (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3 < 128;
    }));
}

struct StripCase {
    const char* name;
    double yOrigin;   // 0: x axis in the lower half; 10: in the upper half
    bool stripAtTop;  // the strip lies at the edge away from the x axis
    bool endWithEscape;
    const char* shot;
};

using ReadoutTest = PlotWindowTest;

// FindPoint keeps control until it is ended, so the script's steps move the mouse and copy pixels
// while it runs, and the checks follow its return. The empty steps separate an injected mouse
// state from the look at its effect.
TEST_F(ReadoutTest, ShowsTheValuesUnderTheMouseOnlyOverThePlot) {
    const StripCase cases[] = {
        {"x axis low, ended by a click", 0, true, false, "/readout_strip.png"},
        {"x axis high, ended by Escape", 10, false, true, nullptr},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetAxes(0, 10, 0, c.yOrigin, 2);
        const Strip s = StripOf(window, c.stripAtTop, kWidth, kHeight);
        const Point outside = Global(kWidth + 5, 167);  // just right of the content
        // The counts start at -1 so that a step that never ran fails the checks below: -1 is
        // neither above 0 nor equal to 0.
        int labelInk = -1, xInkBefore = -1, yInkBefore = -1;
        std::vector<uint32_t> xShown, yShown;
        bool keptOutside = false;
        Script({
            [&] { toolbox::InjectMouse(outside, false); },
            {},
            [&] {
                labelInk = DarkPixels(s.labels);
                xInkBefore = DarkPixels(s.xBox);
                yInkBefore = DarkPixels(s.yBox);
                // The x range of 10 covers 400 pixels and the y range 300, so h 241 is one pixel,
                // or 0.025, right of the middle.
                toolbox::InjectMouse(Global(241, 167), false);  // data (5.025, 5)
            },
            {},
            [&] {
                xShown = Pixels(s.xBox);
                yShown = Pixels(s.yBox);
                if (c.shot)
                    toolbox::SavePortImage(window,
                                           (PIRIFORM_BINARY_DIR + std::string(c.shot)).c_str());
                toolbox::InjectMouse(outside, false);
            },
            {},
            [&] {
                keptOutside = Pixels(s.xBox) == xShown && Pixels(s.yBox) == yShown;
                if (c.endWithEscape)
                    toolbox::InjectKey(27);
                else
                    toolbox::InjectClick(outside);
            },
        });

        FindPoint(kPlot);

        EXPECT_GT(labelInk, 0) << "\"x = \" is drawn at once";
        EXPECT_EQ(xInkBefore, 0) << "no number before the mouse is over the plot";
        EXPECT_EQ(yInkBefore, 0);
        EXPECT_GT(Ink(xShown), 0);
        EXPECT_GT(Ink(yShown), 0);
        EXPECT_TRUE(keptOutside) << "the last values stay while the mouse is outside";
        EXPECT_EQ(Clicks(DrainEventKinds()), 0) << "the ending click does nothing else";

        // The strip is gone: the port shows what a fresh repaint shows.
        const std::vector<uint32_t> after = Pixels(s.whole);
        ReDrawWindow(kPlot);
        EXPECT_EQ(Pixels(s.whole), after);

        // The numbers shown were the "%.4G" text of the data under the mouse.
        toolbox::SetPortWindowPort(window);
        // Draws the expected numbers at the boxes' left edges on the strip's baseline, then
        // compares whole boxes pixel by pixel. This paints over the window, so it must follow the
        // check that the strip is gone.
        toolbox::EraseRect(s.xBox);
        DrawNums(30, s.baseline, ValueOfx(kPlot, 241));  // (5.025, 5) with the least margins
        toolbox::EraseRect(s.yBox);
        DrawNums(130, s.baseline, ValueOfy(kPlot, 167));
        EXPECT_EQ(Pixels(s.xBox), xShown);
        EXPECT_EQ(Pixels(s.yBox), yShown);
    }
}

// Compares with exact equality, even for doubles: the record has to come back as it was, and
// limits recomputed with a rounding error would fail. memcmp covers the full size of the members
// it is given, so bytes after the end of a title's text count too.
void ExpectSameRecord(const PlotRecord& a, const PlotRecord& b) {
    EXPECT_EQ(std::memcmp(&a.plotRect, &b.plotRect, sizeof a.plotRect), 0);
    EXPECT_EQ(std::memcmp(&a.plotCGRect, &b.plotCGRect, sizeof a.plotCGRect), 0);
    EXPECT_EQ(std::memcmp(a.title, b.title, sizeof a.title), 0);
    EXPECT_EQ(std::memcmp(a.xLabel, b.xLabel, sizeof a.xLabel), 0);
    EXPECT_EQ(std::memcmp(a.yLabel, b.yLabel, sizeof a.yLabel), 0);
    EXPECT_EQ(a.textSize, b.textSize);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.timeAxis, b.timeAxis);
    EXPECT_EQ(a.numberOfTables, b.numberOfTables);
    EXPECT_EQ(a.originV, b.originV);
    EXPECT_EQ(a.originCGY, b.originCGY);
    EXPECT_EQ(a.originH, b.originH);
    EXPECT_EQ(a.originCGX, b.originCGX);
    EXPECT_EQ(a.xOrigin, b.xOrigin);
    EXPECT_EQ(a.yOrigin, b.yOrigin);
    EXPECT_EQ(a.leftLimit, b.leftLimit);
    EXPECT_EQ(a.rightLimit, b.rightLimit);
    EXPECT_EQ(a.xScale, b.xScale);
    EXPECT_EQ(a.bottomLimit, b.bottomLimit);
    EXPECT_EQ(a.topLimit, b.topLimit);
    EXPECT_EQ(a.yScale, b.yScale);
    EXPECT_EQ(a.xTickSpacing, b.xTickSpacing);
    EXPECT_EQ(a.yTickSpacing, b.yTickSpacing);
    // lastDrawTime is not compared: the restoring repaint stamps it.
    EXPECT_EQ(a.redrawFrame, b.redrawFrame);
    EXPECT_EQ(a.tableCapacity, b.tableCapacity);
    EXPECT_EQ(a.tableCount, b.tableCount);
    EXPECT_EQ(a.tableDrawn, b.tableDrawn);
    EXPECT_EQ(a.tableTotal, b.tableTotal);
    EXPECT_EQ(a.tableHold, b.tableHold);
    EXPECT_EQ(a.tableX, b.tableX);
    EXPECT_EQ(a.tableY, b.tableY);
    EXPECT_EQ(a.tableKind, b.tableKind);
    EXPECT_EQ(a.tableItemSize, b.tableItemSize);
    EXPECT_EQ(a.tableColor, b.tableColor);
    EXPECT_EQ(std::memcmp(&a.backColor, &b.backColor, sizeof a.backColor), 0);
    EXPECT_EQ(std::memcmp(&a.foreColor, &b.foreColor, sizeof a.foreColor), 0);
}

struct ZoomCase {
    const char* name;
    Point press, release;  // local (h, v) below given as {v, h}
    // False when the press ends the zoom before any band or readout; the limits are then not
    // checked.
    bool readout;
    double left, right, bottom, top;  // limits shown during the readout
    const char* shot;
};

// ZoomIn handles the press, the drag, the release and the readout in one call and restores the
// record before it returns, so the zoomed limits can be seen only from a script step. A drag left
// and up leaves the limits at 0 to 10 but still runs the readout.
TEST_F(ReadoutTest, ZoomShowsTheDraggedRectangleThenPutsTheRecordBack) {
    PlotRecords& plots = AppPlotRecords();
    const ZoomCase cases[] = {
        // (140, 77) is data (2.5, 8); (340, 257) is (7.5, 2).
        {"drag right and down", {77, 140}, {257, 340}, true, 2.5, 7.5, 2, 8, "/zoomed_view.png"},
        {"drag left and up", {257, 340}, {77, 140}, true, 0, 10, 0, 10, nullptr},
        {"press outside the window",
         {100, int16_t(kWidth + 20)},
         {257, 340},
         false,
         0,
         10,
         0,
         10,
         nullptr},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetAxes(0, 10, 0, 0, 2);
        plots.pData[kPlot].xTickSpacing = 1;  // every field must come back, not only the limits
        SetWindowData(kPlot);
        ReDrawWindow(kPlot);
        // Copied after SetWindowData and ReDrawWindow, so whatever they write into the record is
        // already part of the expected state.
        const PlotRecord before = plots.pData[kPlot];
        const Strip strip = StripOf(window, true, kWidth, kHeight);

        // On the way the band passes a corner beyond the release point; its outline
        // there must not stay behind.
        const Point far{int16_t(std::max(c.press.v, c.release.v) + 40),
                        int16_t(std::max(c.press.h, c.release.h) + 60)};
        const int top = std::min(c.press.v, c.release.v) + 5;
        // In the first case far is h 400, v 297 and top is 82, so this strip spans h 398 to 400
        // and v 82 to 292. It stops short of the corners to stay clear of the band's horizontal
        // sides.
        const Rect farEdge = R(top, far.h - 2, far.v - 5, far.h);  // the band's right side
        const std::vector<uint32_t> farEdgeBefore = Pixels(farEdge);
        const int right = std::max(c.press.h, c.release.h);
        // The same two-pixel strip for the band as it stands at the release: h 338 to 340, v 82 to
        // 252 in the first two cases.
        const Rect lastEdge = R(top, right - 2, std::max(c.press.v, c.release.v) - 5, right);
        const std::vector<uint32_t> lastEdgeBefore = Pixels(lastEdge);
        bool lastBandGone = false;
        int bandInk = -1;
        bool bandGone = false;
        double shown[4] = {-1, -1, -1, -1};
        int readoutLabels = -1;
        Script({
            [&] { toolbox::InjectMouse(Global(c.press.h, c.press.v), true); },
            [&] { toolbox::InjectMouse(Global(far.h, far.v), true); },
            [&] {
                // Any change from the saved pixels counts as the band, whatever its colour.
                bandInk = int(Pixels(farEdge) != farEdgeBefore);
                if (c.shot) toolbox::SavePortImage(window, PIRIFORM_BINARY_DIR "/zoom_band.png");
                toolbox::InjectMouse(Global(c.release.h, c.release.v), true);
            },
            [&] {
                bandGone = Pixels(farEdge) == farEdgeBefore;
                toolbox::InjectMouse(Global(c.release.h, c.release.v), false);
            },
            {},
            [&] {
                const PlotRecord& r = plots.pData[kPlot];
                shown[0] = r.leftLimit, shown[1] = r.rightLimit;
                shown[2] = r.bottomLimit, shown[3] = r.topLimit;
                readoutLabels = DarkPixels(strip.labels);
                lastBandGone = Pixels(lastEdge) == lastEdgeBefore;
                toolbox::InjectMouse(Global(240, 167), false);
            },
            {},
            [&] {
                if (c.shot)
                    toolbox::SavePortImage(window,
                                           (PIRIFORM_BINARY_DIR + std::string(c.shot)).c_str());
                toolbox::InjectClick(Global(240, 167));
            },
        });

        ZoomIn(kPlot);

        ExpectSameRecord(plots.pData[kPlot], before);
        // With a single pass the later steps have not run, so the band and readout variables still
        // hold their starting values and cannot be checked.
        if (!c.readout) {
            EXPECT_EQ(passes(), 1) << "a press outside ends the zoom at once";
            continue;
        }
        EXPECT_EQ(bandInk, 1) << "the band is drawn while dragging";
        EXPECT_TRUE(bandGone) << "an earlier outline does not stay behind";
        EXPECT_GT(readoutLabels, 0) << "the readout runs";
        // Only an unzoomed view can be compared with the earlier pixels; after a zoom the
        // repainted plot may differ there without any band.
        if (shown[0] == before.leftLimit) {
            EXPECT_TRUE(lastBandGone) << "unzoomed, the band is gone";
        }
        EXPECT_DOUBLE_EQ(shown[0], c.left);
        EXPECT_DOUBLE_EQ(shown[1], c.right);
        EXPECT_DOUBLE_EQ(shown[2], c.bottom);
        EXPECT_DOUBLE_EQ(shown[3], c.top);
        EXPECT_EQ(Clicks(DrainEventKinds()), 0);
    }
}

TEST_F(ReadoutTest, EscapeWhileWaitingForThePressLeavesThePlotAlone) {
    PlotRecords& plots = AppPlotRecords();
    const PlotRecord before = plots.pData[kPlot];
    Script({[] { toolbox::InjectKey(27); }});
    ZoomIn(kPlot);
    ExpectSameRecord(plots.pData[kPlot], before);
    // An upper bound is enough: it shows that Escape ended the wait instead of leaving ZoomIn
    // looping.
    EXPECT_LE(passes(), 3);
}

}  // namespace
}  // namespace shell::testing

namespace shell::testing {
namespace {

// EXPECT_EXIT runs the call in a child process, so the exit does not end the test program, and
// matches the text against what the child wrote to stderr.
TEST(ReadoutGuard, ReadoutAndZoomRefuseABadPlotNumber) {
    EXPECT_EXIT(FindPoint(9), ::testing::ExitedWithCode(1), "Bad reference to plot");
    EXPECT_EXIT(ZoomIn(-1), ::testing::ExitedWithCode(1), "Bad reference to plot");
}

}  // namespace
}  // namespace shell::testing
