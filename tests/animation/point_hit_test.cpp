// The mouse point test against the draw pass: at every pixel of the screen the
// point test of a frame and the pixel the draw pass drew agree, whatever the
// scale, turn, pivot and hotspot; and placements that cannot be taken back
// are never hit.
#include "animation/button_check.h"

#include "animation_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace testing_support;
using animation_test::AnimationTest;

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;
constexpr uint32_t kOpaque = 0xFFFFFFFFu;

// One frame: the opaque 20 x 12 rectangle at (8, 8) of its texture, hotspot
// (2, 1), shaped by its whole rectangle.
class PointHitTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        OpenScreen(kWidth, kHeight);
        TestPicture texture = SolidPicture(32, 32, 0);
        FillRect(texture, 8, 8, 20, 12, kOpaque);
        AtFrame frame;
        frame.x = frame.y = 8;
        frame.width = 20;
        frame.height = 12;
        frame.hotspotX = 2;
        frame.hotspotY = 1;
        frame.polygons.push_back(RectanglePolygon(0, 0, 20, 12));
        AtFile file;
        file.frames.push_back(frame);
        file.textures.push_back(EncodePng(texture));
        Game().SetGroupLayer("", 1);
        AniTemplateDefaults d;
        d.subLayer = 1;
        new AniTemplate("block", Data("block.at", EncodeAt30(file)), d);
    }

    CAnimation* Block(int32_t scaleMode, float scaleA, float scaleB, int32_t pivotX, int32_t pivotY,
                      float rotation, int32_t x = 80, int32_t y = 60) {
        return Play({.templateName = "block", .loops = 0, .visible = true, .firstFrame = 1, .lastFrame = 1,
                     .subLayer = 1, .startX = x, .startY = y, .endX = x, .endY = y, .handlerName = "h",
                     .scaleMode = scaleMode, .scaleA = scaleA, .scaleB = scaleB, .pivotX = pivotX,
                     .pivotY = pivotY, .rotation = rotation});
    }
};

struct Placement {
    int32_t scaleMode;
    float scaleA, scaleB;
    int32_t pivotX, pivotY;
    float rotation;
};

TEST_F(PointHitTest, HitsExactlyThePixelsTheDrawPassDraws) {
    const Placement placements[] = {
        {0, 1.0f, 1.0f, 0, 0, 0.0f},        // as it is
        {0, 1.0f, 1.0f, 5, 3, 90.0f},       // turned about its pivot
        {2, 2.0f, 1.5f, 5, 3, 30.0f},       // scaled unevenly and turned
        {2, -1.5f, 2.5f, 12, 4, -130.0f},   // mirrored
    };
    for (const Placement& p : placements) {
        CAnimation* a = Block(p.scaleMode, p.scaleA, p.scaleB, p.pivotX, p.pivotY, p.rotation);
        const std::vector<uint32_t> pixels = CaptureScreen();
        // Pixels the filter drew only partly are the rim of the frame: either answer is fine there.
        int32_t drawn = 0, rim = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t pixel = pixels[static_cast<size_t>(y) * kWidth + x];
                const bool hit = button_check::PointHitsFrame(*a, 0, x, y);
                if (pixel == kOpaque) {
                    ++drawn;
                    EXPECT_TRUE(hit) << "drawn, not hit at " << x << ", " << y << " (rotation " << p.rotation << ")";
                } else if (pixel == 0) {
                    EXPECT_FALSE(hit) << "hit, not drawn at " << x << ", " << y << " (rotation " << p.rotation << ")";
                } else {
                    ++rim;
                }
            }
        const ScaleFactors s = a->GetScale();
        const float area = 240.0f * std::fabs(s.x * s.y);
        EXPECT_GT(drawn, area * 0.6f) << p.rotation;
        EXPECT_LT(rim, area * 0.6f) << p.rotation;
        delete a;
    }
}

// A scale of 0 (fixed, or by the y position at the y of scale B) leaves
// nothing to take the point back through; the y scale with A = B divides by
// zero. None of them is ever hit, not even at its position.
TEST_F(PointHitTest, APlacementThatCannotBeTakenBackIsNeverHit) {
    const Placement placements[] = {
        {2, 0.0f, 1.0f, 0, 0, 0.0f},
        {2, 1.0f, 0.0f, 5, 3, 45.0f},
        {1, 20.0f, 60.0f, 0, 0, 0.0f},  // at y 60: scale 0
        {1, 60.0f, 60.0f, 0, 0, 0.0f},  // at y 60: 0 / 0
        {1, 50.0f, 50.0f, 0, 0, 0.0f},  // 10 / 0
    };
    for (const Placement& p : placements) {
        CAnimation* a = Block(p.scaleMode, p.scaleA, p.scaleB, p.pivotX, p.pivotY, p.rotation);
        for (int32_t y = 50; y < 80; ++y)
            for (int32_t x = 70; x < 110; ++x)
                EXPECT_FALSE(button_check::PointHitsFrame(*a, 0, x, y))
                    << x << ", " << y << " (mode " << p.scaleMode << ", A " << p.scaleA << ", B " << p.scaleB << ")";
        delete a;
    }
}

}  // namespace
