// What the draw pass puts on the screen, read back through the device's
// capture: the order over group layers, sub-layers and slots with the cursor
// on top, the placement of frames by hotspot and pivot, the scale modes,
// rotation, alpha, image files, a composition's transform, and frames whose
// texture is missing.
#include "animation_fixture.h"

#include "devices/graphic_device.h"

#include <gtest/gtest.h>


namespace {

using namespace testing_support;
using namespace animation_test;

constexpr int32_t kScreenWidth = 96;
constexpr int32_t kScreenHeight = 48;

// Frames of the atlas: 8 x 8 squares of red, green and blue at hotspot (0, 0),
// a white one at hotspot (2, 3), and a red one whose texture the file lacks.
constexpr int32_t kRedFrame = 1, kGreenFrame = 2, kBlueFrame = 3, kWhiteFrame = 4, kMissingFrame = 5;

class DrawnFramesTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        OpenScreen(kScreenWidth, kScreenHeight);
        TestPicture atlas = SolidPicture(32, 8, 0);
        const uint32_t colours[4] = {kRed, kGreen, kBlue, kWhite};
        AtFile file;
        for (int32_t i = 0; i < 5; ++i) {
            AtFrame frame;
            frame.texture = i < 4 ? 0 : 3;
            frame.x = 8 * (i % 4);
            frame.width = frame.height = 8;
            if (i == 3) {
                frame.hotspotX = 2;
                frame.hotspotY = 3;
            }
            if (i < 4) FillRect(atlas, 8 * i, 0, 8, 8, colours[i]);
            file.frames.push_back(frame);
        }
        file.textures = {EncodePng(atlas)};
        Data("squares.at", EncodeAt30(file));
        Game().SetGroupLayer("low", 1);
        Game().SetGroupLayer("high", 2);
        AniTemplateDefaults d;
        d.subLayer = 1;
        for (const char* name : {"low", "high", "Cursor_square"}) new AniTemplate(name, "squares.at", d);
    }

    // An animation showing one frame (1-based) at (x, y).
    CAnimation* Show(const std::string& templateName, int32_t frame, int32_t x, int32_t y, int32_t subLayer = 1) {
        return Play({.templateName = templateName, .loops = 0, .visible = true, .firstFrame = frame,
                     .lastFrame = frame, .subLayer = subLayer, .startX = x, .startY = y, .endX = x, .endY = y});
    }
};

TEST_F(DrawnFramesTest, LayersThenSubLayersThenSlotsAndTheCursorOnTop) {
    // At x 0: a higher group layer wins over a higher sub-layer of a lower one.
    Show("high", kRedFrame, 0, 0, 1);
    Show("low", kGreenFrame, 0, 0, 5);
    // At x 16: within one sub-layer the later slot wins.
    Show("low", kGreenFrame, 16, 0);
    Show("low", kBlueFrame, 16, 0);
    // At x 32: a higher sub-layer wins although it entered first.
    Show("low", kRedFrame, 32, 0, 3);
    Show("low", kGreenFrame, 32, 0, 2);
    // At x 48: the cursor, drawn again above everything.
    Show("high", kRedFrame, 48, 0, 4);
    CAnimation* cursor = Show("Cursor_square", kBlueFrame, 48, 0, 0);
    auto& grid = Game().aniLayers;
    grid[0].resize(1);
    grid[0][0].push_back(cursor);
    cursor->layer = 0;
    cursor->MarkPlacedInGrid();
    // At x 64: hidden, or showing no frame: not drawn.
    Show("high", kRedFrame, 64, 0)->visible = false;
    Show("high", kRedFrame, 64, 0)->currentFrame = -1;

    Capture();
    EXPECT_EQ(At(4, 4), kRed);
    EXPECT_EQ(At(20, 4), kBlue);
    EXPECT_EQ(At(36, 4), kRed);
    EXPECT_EQ(At(52, 4), kBlue);
    EXPECT_EQ(At(68, 4), kNothing);
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(DrawnFramesTest, ThePivotLandsAtThePositionAndTheFrameScalesAndTurnsAboutIt) {
    struct Probe {
        int32_t x, y;
        uint32_t colour;
    };
    struct Case {
        const char* what;
        AnimationParams params;
        std::vector<Probe> probes;
    };
    const auto white = [](AnimationParams p) {
        p.templateName = "low";
        p.loops = 0;
        p.visible = true;
        p.firstFrame = p.lastFrame = kWhiteFrame;
        return p;
    };
    const Case cases[] = {
        // The hotspot (2, 3) is part of the frame: pivot (0, 0) at (10, 10) puts the rectangle at (12, 13).
        {"plain", white({.startX = 10, .startY = 10, .endX = 10, .endY = 10}),
         {{12, 13, kWhite}, {19, 20, kWhite}, {11, 13, kNothing}, {12, 12, kNothing}, {20, 20, kNothing}}},
        // The pivot at the hotspot: the rectangle's corner at the position.
        {"pivot at the hotspot", white({.startX = 10, .startY = 10, .endX = 10, .endY = 10, .pivotX = 2, .pivotY = 3}),
         {{10, 10, kWhite}, {17, 17, kWhite}, {9, 10, kNothing}, {18, 17, kNothing}}},
        {"fixed scale 2 about the corner",
         white({.startX = 10, .startY = 10, .endX = 10, .endY = 10, .scaleMode = kScaleFixed, .scaleA = 2, .scaleB = 2,
                .pivotX = 2, .pivotY = 3}),
         {{10, 10, kWhite}, {25, 25, kWhite}, {26, 25, kNothing}, {25, 26, kNothing}}},
        // Scale by the path on an animation that does not move: its start scale B.
        {"scale by the path, standing still",
         white({.startX = 10, .startY = 10, .endX = 10, .endY = 10, .scaleMode = kScaleByPath, .scaleA = 3,
                .scaleB = 0.5f, .pivotX = 2, .pivotY = 3}),
         {{10, 10, kWhite}, {13, 13, kWhite}, {14, 13, kNothing}, {13, 14, kNothing}}},
        {"scale mode 4 draws nothing",
         white({.startX = 10, .startY = 10, .endX = 10, .endY = 10, .scaleMode = 4, .pivotX = 2, .pivotY = 3}),
         {{10, 10, kNothing}, {14, 14, kNothing}}},
        // 90 degrees about the corner: the frame turns clockwise, to the left of the pivot.
        {"turned", white({.startX = 30, .startY = 10, .endX = 30, .endY = 10, .pivotX = 2, .pivotY = 3,
                          .rotation = 90}),
         {{29, 10, kWhite}, {23, 17, kWhite}, {30, 10, kNothing}, {29, 18, kNothing}}},
        {"alpha 0", white({.startX = 10, .startY = 10, .endX = 10, .endY = 10, .pivotX = 2, .pivotY = 3, .alpha = 0}),
         {{10, 10, kNothing}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAnimation* a = Play(c.params);
        Capture();
        for (const Probe& p : c.probes) EXPECT_EQ(At(p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
        delete a;
    }
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(DrawnFramesTest, ACompositionsAnimationIsPlacedByItsTransform) {
    CAnimation* a = Show("low", kGreenFrame, 4, 4);
    a->ownerComposeName = "intro";
    a->composeTransform = platform::gfx::Translation(20, 10, 0);
    Capture();
    EXPECT_EQ(At(24, 14), kGreen);
    EXPECT_EQ(At(31, 21), kGreen);
    EXPECT_EQ(At(4, 4), kNothing);
    EXPECT_EQ(At(32, 21), kNothing);
    // Scale mode 4 is drawn unscaled through the transform.
    a->scaleMode = 4;
    Capture();
    EXPECT_EQ(At(24, 14), kGreen);
}

// A composition's animation is placed as the same animation on its own, then
// moved by the composition's transform: with the identity transform every
// pixel lands where the animation alone draws it, whatever its scale, turn,
// pivot and hotspot, pivots beyond the whole numbers of a float included.
TEST_F(DrawnFramesTest, ACompositionsAnimationIsPlacedAsTheAnimationAlone) {
    const auto white = [](AnimationParams p) {
        p.templateName = "low";
        p.loops = 0;
        p.visible = true;
        p.firstFrame = p.lastFrame = kWhiteFrame;
        p.endX = p.startX;
        p.endY = p.startY;
        return p;
    };
    const AnimationParams cases[] = {
        white({.startX = 10, .startY = 10}),
        white({.startX = 20, .startY = 20, .pivotX = 5, .pivotY = 7, .rotation = 45}),
        white({.startX = 30, .startY = 20, .scaleMode = kScaleFixed, .scaleA = 2, .scaleB = 3, .pivotX = 4,
               .pivotY = 1, .rotation = 30}),
        white({.startX = 40, .startY = 25, .scaleMode = kScaleByPath, .scaleA = 3, .scaleB = 0.5f, .pivotX = -6,
               .pivotY = 9, .rotation = -100}),
        // 16777217 is no float: the pivot's distance to the hotspot is taken exactly.
        white({.startX = 16777226, .startY = 10, .pivotX = 16777217, .pivotY = 3}),
    };
    for (const AnimationParams& p : cases) {
        SCOPED_TRACE(testing::Message() << "pivot " << p.pivotX << ", turned " << p.rotation);
        CAnimation* a = Play(p);
        Capture();
        const std::vector<uint32_t> alone = pixels_;
        bool drawn = false;
        for (uint32_t pixel : alone) drawn = drawn || pixel == kWhite;
        ASSERT_TRUE(drawn);
        a->ownerComposeName = "intro";
        a->composeTransform = platform::gfx::Identity();
        Capture();
        EXPECT_EQ(pixels_, alone);
        delete a;
    }
}

TEST_F(DrawnFramesTest, AFrameWhoseTextureTheFileLacksDrawsNothing) {
    Show("low", kMissingFrame, 0, 0);
    Show("low", kBlueFrame, 20, 0);
    Capture();
    EXPECT_EQ(At(4, 4), kNothing);
    EXPECT_EQ(At(24, 4), kBlue);
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(DrawnFramesTest, ImageFilesDrawOneImageAFrame) {
    TestPicture strip = SolidPicture(16, 8, kRed);
    FillRect(strip, 8, 0, 8, 8, kGreen);
    ASSERT_TRUE(WritePlainImage(engine.GameDir() + "/data/strip.png", strip));
    AniTemplateDefaults d;
    d.subLayer = 1;
    d.frameWidth = 8;
    d.frameHeight = 8;
    new AniTemplate("low_picture", "strip.png", d);
    Show("low_picture", 2, 4, 4);
    Play({.templateName = "low_picture", .loops = 0, .visible = true, .firstFrame = 1, .lastFrame = 1,
          .startX = 40, .startY = 4, .endX = 40, .endY = 4, .scaleMode = kScaleFixed, .scaleA = 2, .scaleB = 2});
    Capture();
    EXPECT_EQ(At(4, 4), kGreen);
    EXPECT_EQ(At(11, 11), kGreen);
    EXPECT_EQ(At(12, 4), kNothing);
    EXPECT_EQ(At(55, 19), kRed);
    EXPECT_EQ(At(56, 4), kNothing);
}

}  // namespace
