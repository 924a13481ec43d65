// The batched disc fill that draws the raster gives the picture of the one-by-one fills.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/support/toolbox_env.h"
#include "toolbox/draw.h"

namespace {

struct Picture {
    toolbox::ContextRef ctx;
    double ink = 0;  // summed darkness
};

TEST(DiscBatch, SamePictureAsSeparateCircleFills) {
    testsupport::EnsureToolbox();

    // The plot area's clip, with fractional sides: the batch must keep to it as the
    // one-by-one fills do, however many discs straddle its sides.
    const toolbox::CGRect clip = {10.3, 7.6, 90.2, 55.5};
    for (bool clipped : {false, true})
        for (double scale : {1.0, 2.0}) {
            for (double d : {1.0, 2.0, 5.5}) {
                SCOPED_TRACE(::testing::Message() << "scale " << scale << ", diameter " << d
                                                  << (clipped ? ", clipped" : ""));
                std::vector<float> xy;
                unsigned seed = 7;
                auto next = [&] {
                    seed = seed * 1103515245u + 12345u;
                    return (seed >> 8) % 10000 / 10000.0;
                };
                for (int k = 0; k < 300; ++k) {
                    xy.push_back(float(2 + 116 * next()));
                    xy.push_back(float(2 + 76 * next()));
                }
                toolbox::ContextRef batch = toolbox::CreateImageContext(120, 80, scale);
                toolbox::ContextRef single = toolbox::CreateImageContext(120, 80, scale);
                if (clipped)
                    for (toolbox::ContextRef c : {batch, single})
                        toolbox::CGContextClipToRect(c, clip);
                toolbox::CGContextFillDiscs(batch, xy.data(), 300, d, 0.2, 0.4, 0.9, 0.7);
                toolbox::CGContextSetRGBFillColor(single, 0.2, 0.4, 0.9, 0.7);
                for (int k = 0; k < 300; ++k) {
                    toolbox::CGContextBeginPath(single);
                    toolbox::CGContextMoveToPoint(single, xy[2 * k] + d / 2, xy[2 * k + 1]);
                    toolbox::CGContextAddArc(single, xy[2 * k], xy[2 * k + 1], d / 2, 0, 2 * M_PI,
                                             1);
                    toolbox::CGContextEOFillPath(single);
                }
                double inkA = 0, inkB = 0;
                int worst = 0, inkOutside = 0;
                for (int y = 0; y < 80; ++y)
                    for (int x = 0; x < 120; ++x) {
                        const uint32_t a = toolbox::ImageContextPixel(batch, x, y);
                        const uint32_t b = toolbox::ImageContextPixel(single, x, y);
                        // (x, y) in picture units, y up: wholly outside the clip's rectangle
                        const bool outside = x + 1 <= clip.x || x >= clip.x + clip.width ||
                                             80 - y <= clip.y || 80 - y - 1 >= clip.y + clip.height;
                        if (clipped && outside && (a & 0xffffff) != 0xffffff) ++inkOutside;
                        for (int sh : {0, 8, 16}) {
                            const int ca = (a >> sh) & 255, cb = (b >> sh) & 255;
                            inkA += 255 - ca;
                            inkB += 255 - cb;
                            worst = std::max(worst, std::abs(ca - cb));
                        }
                    }
                ASSERT_GT(inkB, 0);
                EXPECT_EQ(inkOutside, 0);
                EXPECT_NEAR(inkA / inkB, 1.0, 0.03);
                EXPECT_LE(worst, 48);  // centres are placed to a quarter of a device pixel
                toolbox::ReleaseContext(batch);
                toolbox::ReleaseContext(single);
            }
        }
}

// Discs whose centres lie outside the clip, up to a few pixels beyond its sides, leave the
// very pixels the one-by-one fills leave: those touching the clip are drawn through the
// clip, and those the batch skips as wholly beyond it would have left nothing.
TEST(DiscBatch, DiscsBeyondTheClipLeaveThePixelsOfSeparateFills) {
    testsupport::EnsureToolbox();
    const toolbox::CGRect clip = {20.3, 15.6, 60.2, 40.5};
    for (double scale : {1.0, 2.0})
        for (double d : {1.0, 2.0, 5.5}) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << ", diameter " << d);
            std::vector<float> xy;
            for (double off = 0.05; off < 8; off += 0.35) {
                const double along = 3 + 7 * off;  // spread along each side
                xy.insert(xy.end(), {float(clip.x - off), float(clip.y + along)});
                xy.insert(xy.end(), {float(clip.x + clip.width + off), float(clip.y + along)});
                xy.insert(xy.end(), {float(clip.x + along), float(clip.y - off)});
                xy.insert(xy.end(), {float(clip.x + along), float(clip.y + clip.height + off)});
            }
            const int n = static_cast<int>(xy.size() / 2);
            toolbox::ContextRef batch = toolbox::CreateImageContext(100, 70, scale);
            toolbox::ContextRef single = toolbox::CreateImageContext(100, 70, scale);
            for (toolbox::ContextRef c : {batch, single}) toolbox::CGContextClipToRect(c, clip);
            toolbox::CGContextFillDiscs(batch, xy.data(), n, d, 0.1, 0.1, 0.1, 1.0);
            toolbox::CGContextSetRGBFillColor(single, 0.1, 0.1, 0.1, 1.0);
            for (int k = 0; k < n; ++k) {
                toolbox::CGContextBeginPath(single);
                toolbox::CGContextMoveToPoint(single, xy[2 * k] + d / 2, xy[2 * k + 1]);
                toolbox::CGContextAddArc(single, xy[2 * k], xy[2 * k + 1], d / 2, 0, 2 * M_PI, 1);
                toolbox::CGContextEOFillPath(single);
            }
            int differing = 0, inked = 0;
            for (int y = 0; y < 70; ++y)
                for (int x = 0; x < 100; ++x) {
                    const uint32_t a = toolbox::ImageContextPixel(batch, x, y);
                    differing += a != toolbox::ImageContextPixel(single, x, y);
                    inked += (a & 0xffffff) != 0xffffff;
                }
            EXPECT_GT(inked, 0) << "some discs reach into the clip";
            EXPECT_EQ(differing, 0);
            toolbox::ReleaseContext(batch);
            toolbox::ReleaseContext(single);
        }
}

}  // namespace
