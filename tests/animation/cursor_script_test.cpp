// setCursor, setCursorFrames and setCursorVisible: where the cursor goes in
// the grid and on the screen, what replaces it, and the cursor values of the game.
#include "animation_fixture.h"
#include "mouse_fixture.h"
#include "support/sheet_file_writer.h"

#include <gtest/gtest.h>

namespace {

using animation_test::AnimationTest;
using mouse_test::MouseGame;
using mouse_test::Move;

// The cursor lives in sub-layer 0 of layer 0. The result refers to the live list, so it shows
// later changes, and at() throws if that list was never made.
const std::vector<CAnimation*>& CursorSlots(CGame& game) { return game.aniLayers.at(0).at(0); }

TEST(SetCursor, PutsTheCursorAtTheMouseLessItsHotspot) {
    MouseGame game;
    // The long pause keeps the scenario running after setCursor, so that killScn still finds it to
    // kill.
    ASSERT_TRUE(game.Start(R"(
        createAni("Cursor_arrow", "mouse.at", 1, 3, 1)
        function place() setCursor("Cursor_arrow", 2, 1, 3, 5, 7) pause(1000000) end
    )"));
    CGame& g = game.engine.Game();
    // The mouse position has to reach the input device before setCursor runs, because the cursor
    // is placed from it: 100 - 5 = 95 and 100 - 7 = 93.
    game.Push(Move(100, 100));
    g.inputDevice->Update();
    // Made by a scenario, which then goes with its kill cascade: the cursor stays.
    game.engine.Lua("playScn('place', 0, 1, 'placer')");
    game.engine.RunFrames(1);
    game.engine.Lua("killScn('placer', 1)");
    game.engine.RunFrames(1);

    CAnimation* cursor = g.FindAnimation(kCursorName, true);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(CursorSlots(g), std::vector<CAnimation*>{cursor});
    EXPECT_EQ(cursor->x, 95);
    EXPECT_EQ(cursor->y, 93);
    // Without a creator the cursor is not among the scenario's animations, which is why the kill
    // cascade passes it by.
    EXPECT_EQ(cursor->creator, nullptr);
    EXPECT_TRUE(cursor->visible);
    EXPECT_EQ(cursor->firstFrame, 0);
    EXPECT_EQ(cursor->lastFrame, 2);
    EXPECT_EQ(cursor->xSheet, nullptr);
    // The hotspot is stored negated, ready to be added to the mouse position. The hit frame is
    // stored 0-based, so 2 becomes 1.
    EXPECT_EQ(g.cursorOffsetX, -5);
    EXPECT_EQ(g.cursorOffsetY, -7);
    EXPECT_EQ(g.cursorHitFrame, 1);
    EXPECT_EQ(g.cursorHitByShape, 0);
}

// The old cursor goes first; whatever else was moved into sub-layer 0 of
// layer 0 stays there, behind the new cursor.
TEST(SetCursor, ReplacesTheCursorAndKeepsTheRestOfItsSubLayer) {
    MouseGame game;
    game.Data("two.xs", testing_support::EncodeXSheet(2, 1, {1, 1}, {{1, 1}}));
    // The lodger enters sub-layer 0 after the first cursor, so the list starts as cursor, lodger.
    ASSERT_TRUE(game.Start(R"(
        createAni("Cursor_arrow", "mouse.at", 1, 3, 1)
        createXSheet("two", "two.xs")
        playAni("Cursor_arrow", false, 0, true, 1, 1, 4, 0, 0, 0, 0, 0, 1, 9999999, 0, "", "", "lodger")
        setCursor("Cursor_arrow", 1, 1, 1, 0, 0)
        SetAniLayer("lodger", 0)
    )"));
    CGame& g = game.engine.Game();
    CAnimation* lodger = g.FindAnimation("lodger", true);
    ASSERT_NE(lodger, nullptr);
    ASSERT_EQ(CursorSlots(g).size(), 2u);

    game.engine.Lua("r = setCursor('Cursor_arrow', 3, 2, 2, 0, 0, 'two', 1)");
    EXPECT_EQ(game.engine.Number("r"), 0);
    CAnimation* cursor = g.FindAnimation(kCursorName, true);
    ASSERT_NE(cursor, nullptr);
    // Appending the new cursor once the old one is gone would give lodger, cursor; it has to be
    // put in at the front.
    EXPECT_EQ(CursorSlots(g), (std::vector<CAnimation*>{cursor, lodger}));
    EXPECT_NE(cursor->xSheet, nullptr);
    EXPECT_EQ(g.cursorHitByShape, 1);
    EXPECT_EQ(g.cursorHitFrame, 2);
    game.engine.RunFrames(2);
    EXPECT_EQ(game.engine.ConsoleLog().find("not found"), std::string::npos) << game.engine.ConsoleLog();
}

class CursorScriptTest : public AnimationTest {
protected:
    // A cursor on the 10-frame strip, frames 2 to 5, hit frame 4, hotspot (1, 2).
    CAnimation* Cursor() {
        Template("Cursor_strip");
        // The checks are left to the callers: ASSERT macros need a function that returns void, so
        // this one can only EXPECT, and each caller tests the pointer before using it.
        EXPECT_EQ(Call("setCursor('Cursor_strip', 4, 2, 5, 1, 2)"), 0);
        return Game().FindAnimation(kCursorName, true);
    }
};

// Before setGraphics nothing halts: a cursor of an unknown template is not
// made, and the old one is gone all the same.
TEST_F(CursorScriptTest, AnUnknownTemplateLeavesNoCursor) {
    ASSERT_NE(Cursor(), nullptr);
    EXPECT_EQ(Call("setCursor('nothing', 1, 1, 1, 0, 0)"), 0);
    EXPECT_EQ(Game().FindAnimation(kCursorName, true), nullptr);
    // The list itself remains after its cursor has gone, so indexing it is valid here.
    EXPECT_TRUE(Game().aniLayers[0][0].empty());
    EXPECT_TRUE(Game().unplacedAnimations.empty());
    // A pass, the button check and drawing must all cope with there being no cursor.
    PassAt(100);
    Game().CheckButtons();
    Game().Draw();
}

TEST_F(CursorScriptTest, SetCursorFramesChangesWhatItIsGivenWithinTheFile) {
    struct Case {
        const char* call;
        int32_t hitFrame, firstFrame, lastFrame, offsetX, offsetY;
        int32_t currentFrame;  // from 3; the first frame, given or kept, when it is in the file
    };
    // The arguments are hit frame, first, last and hotspot, and each is judged alone. The file has
    // 10 frames, so in (1, 1, 99) the 99 is ignored and the last frame stays 4, while 1 and 1
    // become 0 and 0. In the last row all three frames are refused, yet the hotspot (0, 0) is
    // still taken.
    const Case cases[] = {
        {"setCursorFrames()", 3, 1, 4, -1, -2, 1},
        {"setCursorFrames(3)", 2, 1, 4, -1, -2, 1},
        {"setCursorFrames(1, 1, 99)", 0, 0, 4, -1, -2, 0},
        {"setCursorFrames(2, 3, 10, 6, 8)", 1, 2, 9, -6, -8, 2},
        {"setCursorFrames(0, 11, 0)", 3, 1, 4, -1, -2, 3},
        {"setCursorFrames(11, 0, -3, 0, 0)", 3, 1, 4, 0, 0, 3},
    };
    for (const Case& c : cases) {
        CAnimation* cursor = Cursor();
        ASSERT_NE(cursor, nullptr);
        // Frame 3 is no case's first frame, so a jump back to the first frame can be told from no
        // change. Only a first frame outside the file leaves it at 3.
        cursor->currentFrame = 3;
        EXPECT_EQ(Call(c.call), 0) << c.call;
        EXPECT_EQ(Game().cursorHitFrame, c.hitFrame) << c.call;
        EXPECT_EQ(cursor->firstFrame, c.firstFrame) << c.call;
        EXPECT_EQ(cursor->lastFrame, c.lastFrame) << c.call;
        EXPECT_EQ(cursor->currentFrame, c.currentFrame) << c.call;
        EXPECT_EQ(cursor->restartFrame, c.firstFrame) << c.call;
        EXPECT_EQ(Game().cursorOffsetX, c.offsetX) << c.call;
        EXPECT_EQ(Game().cursorOffsetY, c.offsetY) << c.call;
        // The template goes after each case because Cursor() makes one of the same name, and the
        // next case has to start from the same values.
        Call("killAniTemplate('Cursor_strip')");
    }
}

// The return value is 0 with or without a cursor, so only the game's values can show that nothing
// happened: a hit frame taken from 2 would read 1, an offset taken from 4 would read -4.
TEST_F(CursorScriptTest, WithoutACursorTheCursorFunctionsChangeNothing) {
    EXPECT_EQ(Call("setCursorFrames(2, 1, 1, 4, 4)"), 0);
    EXPECT_EQ(Call("setCursorVisible(1)"), 0);
    EXPECT_EQ(Game().cursorHitFrame, 0);
    EXPECT_EQ(Game().cursorOffsetX, 0);
}

TEST_F(CursorScriptTest, SetCursorVisibleTakesItsLastArgument) {
    CAnimation* cursor = Cursor();
    ASSERT_NE(cursor, nullptr);
    // With two arguments the second decides, and with none the cursor is hidden. The cursor starts
    // visible and the expected values alternate, so every call has to change something.
    const std::pair<const char*, bool> calls[] = {
        {"setCursorVisible(0)", false}, {"setCursorVisible(true)", true}, {"setCursorVisible(1, 0)", false},
        {"setCursorVisible(0, 1)", true}, {"setCursorVisible()", false},
    };
    for (const auto& [call, visible] : calls) {
        EXPECT_EQ(Call(call), 0) << call;
        EXPECT_EQ(cursor->visible, visible) << call;
    }
}

}  // namespace
