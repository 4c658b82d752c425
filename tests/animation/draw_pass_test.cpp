// The draw pass: which animations it draws, the reports of frames outside the
// file, and frame records that name textures the file does not have.
#include "animation_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using animation_test::AnimationTest;

// Every test starts with a running game, a console that collects the draw pass's reports, and a
// group mapping made before any animation is played, since an animation whose template matches no
// group enters no layer.
class DrawPassTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        Game().SetGroupLayer("", 1);
    }
};

TEST_F(DrawPassTest, AFrameOutsideTheFileIsReported) {
    Template("strip");
    CAnimation* a = Play({.templateName = "strip", .visible = true});
    // currentFrame counts from 0, so the strip's ten frames are 0 to 9 and 10 is the first one
    // past the end. -1 means no frame and is passed over silently, unlike other negative values.
    const struct {
        int32_t frame;
        bool reported;
    } cases[] = {{0, false}, {9, false}, {10, true}, {-5, true}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        // The log accumulates, so an earlier case's report must not count for this one.
        Game().ClearConsole();
        a->currentFrame = c.frame;
        Game().Draw();
        // The range is printed from 1 but the frame from 0, so frame 10 reads "frame # 10 out of
        // range 1 - 10 >= 10!".
        const std::string message = "AT Error Single Ani <strip> frame # " + std::to_string(c.frame) +
                                    " out of range 1 - 10 >= " + std::to_string(c.frame) +
                                    "! Check file ../data/strip.at \n";
        EXPECT_EQ(Reported(message), c.reported) << engine.ConsoleLog();
    }

    // Hidden animations are not drawn, so their frames are not looked at.
    a->currentFrame = 10;
    a->visible = false;
    Game().ClearConsole();
    Game().Draw();
    EXPECT_FALSE(Reported("Error")) << engine.ConsoleLog();
}

TEST_F(DrawPassTest, TheCursorsTopCopyIsDrawnWhateverItsFrame) {
    Template("Cursor_arrow");
    CAnimation* cursor = Play({.name = kCursorName, .templateName = "Cursor_arrow", .visible = true, .subLayer = 0});
    auto& grid = Game().aniLayers;
    grid.resize(1);
    grid[0].resize(1);
    // The cursor is put into layer 0 by hand, so its own layer and placed mark are set to agree
    // with the grid.
    grid[0][0].push_back(cursor);
    cursor->layer = 0;
    cursor->MarkPlacedInGrid();
    cursor->currentFrame = -1;
    Game().Draw();
    // Skipped at the bottom of layer 0, but the copy on top reaches the range test.
    EXPECT_TRUE(Reported("AT Error Single Ani <Cursor_arrow> frame # -1 out of range")) << engine.ConsoleLog();
}

TEST_F(DrawPassTest, FrameRecordsNamingMissingTexturesDrawNothing) {
    AtFile file;
    // The file has one texture, so only index 0 exists; the others lie just past it, far past it,
    // below zero and at the int32_t maximum.
    for (int32_t texture : {0, 1, 7, -3, 2147483647}) {
        AtFrame frame;
        frame.texture = texture;
        frame.width = frame.height = 8;
        file.frames.push_back(frame);
    }
    file.textures = {EncodePng(SolidPicture(8, 8, 0xFFFFFFFFu))};
    AniTemplateDefaults d;
    d.subLayer = 1;
    d.firstFrame = 1;
    d.lastFrame = 5;
    new AniTemplate("odd", Data("odd.at", EncodeAt30(file)), d);
    CAnimation* a = Play({.templateName = "odd", .visible = true});
    // The scaled twin takes the same records through scaled drawing too.
    CAnimation* scaled = Play({.templateName = "odd", .visible = true, .scaleMode = kScaleFixed, .scaleA = 2});
    for (int32_t frame = 0; frame < 5; ++frame) {
        a->currentFrame = scaled->currentFrame = frame;
        Game().Draw();
    }
    EXPECT_FALSE(Reported("Error")) << engine.ConsoleLog();
}

}  // namespace
