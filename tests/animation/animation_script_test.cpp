// The animation and template script functions as scripts call them: argument
// positions, presence by count, nil as 0, the flag rules, the range reports,
// the kill functions, and scenarios that wait for their animations.
#include "animation_fixture.h"

#include "support/provoked_collector.h"
#include "support/vt_file_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using animation_test::AnimationTest;

class AnimationScriptTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        Game().SetGroupLayer("", 1);
        Data("strip.at", animation_test::At30Strip(10, true));
    }
};

TEST_F(AnimationScriptTest, CreateAniPassesItsArgumentsInOrder) {
    EXPECT_EQ(Call("createAni('hero', 'STRIP.AT', 2, 6, 3, 10, 20, 30, 40, 50, 25, 2, 0, 0, 4, 5, 1)"), 0);
    AniTemplate* t = Game().FindAniTemplate("hero");
    ASSERT_NE(t, nullptr) << engine.ConsoleLog();
    EXPECT_EQ(t->path, "../data/strip.at");  // the file name is lower-cased
    EXPECT_EQ(t->firstFrame, 2);
    EXPECT_EQ(t->lastFrame, 6);
    EXPECT_EQ(t->subLayer, 3);
    EXPECT_EQ(t->startX, 10);
    EXPECT_EQ(t->startY, 20);
    EXPECT_EQ(t->endX, 30);
    EXPECT_EQ(t->endY, 40);
    EXPECT_EQ(t->speed, 50.0f);
    EXPECT_EQ(t->fps, 25.0f);
    EXPECT_EQ(t->stepFactor, 2.0f);
    EXPECT_EQ(t->pivotX, 4);
    EXPECT_EQ(t->pivotY, 5);
    EXPECT_EQ(t->loadedPart, kPartWithoutShapes);

    Call("createAni('short', 'strip.at', 1, 5, 2)");
    AniTemplate* s = Game().FindAniTemplate("short");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->fps, 1.0f);
    EXPECT_EQ(s->speed, 0.0f);
    EXPECT_EQ(s->loadedPart, kPartEverything);
    // A nil that is there reads 0, it does not take the default.
    Call("createAni('nilFps', 'strip.at', 1, 5, 2, 0, 0, 0, 0, 0, nil)");
    EXPECT_EQ(Game().FindAniTemplate("nilFps")->fps, 0.0f);

    // GroupLayer 0 is reported, and the template is made all the same.
    Call("createAni('flat', 'strip.at')");
    EXPECT_TRUE(Reported("GroupLayer cannot be 0 for AnimationTemplate flat \n"));
    EXPECT_NE(Game().FindAniTemplate("flat"), nullptr);
    // A file in no directory: reported, and no template.
    Call("createAni('ghost', 'ghost.at', 1, 1, 1)");
    EXPECT_TRUE(Reported("Can't load ani template ghost.at"));
    EXPECT_EQ(Game().FindAniTemplate("ghost"), nullptr);
}

TEST_F(AnimationScriptTest, PlayAniReadsItsArgumentsByPosition) {
    Call("createAni('t', 'strip.at', 2, 6, 3, 1, 2, 1, 2, 9, 25, 0, 0, 0, 4, 5)");
    // Only the template: invisible, 9999999 runs, the rest from the template.
    EXPECT_EQ(Call("playAni('t')"), 0);
    ASSERT_EQ(Game().aniLayers[1][3].size(), 1u);
    CAnimation* plain = Game().aniLayers[1][3][0];
    EXPECT_FALSE(plain->visible);
    EXPECT_EQ(plain->loops, 9999999);
    EXPECT_EQ(plain->firstFrame, 1);
    EXPECT_EQ(plain->speed, 9.0f);
    EXPECT_EQ(plain->msPerFrame, 40.0f);
    EXPECT_EQ(plain->name, "");
    EXPECT_TRUE(plain->handlerName.empty());

    // All 25, and a 26th that is ignored.
    Call("playAni('t', false, 3, true, 2, 4, 2, 10, 20, 30, 40, 5.5, 20, 3, 1.5, 'sheet', 'onClick', 'full', 2, 1.5,"
         " 0.5, 7, 8, 128, 45, 'extra')");
    CAnimation* full = Named("full");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->loops, 3);
    EXPECT_TRUE(full->visible);
    EXPECT_EQ(full->restartFrame, 1);
    EXPECT_EQ(full->lastFrame, 3);
    EXPECT_EQ(full->firstFrame, 2);  // the start frame 3
    EXPECT_EQ(full->subLayer, 2);
    EXPECT_EQ(full->x, 10);
    EXPECT_EQ(full->y, 20);
    EXPECT_EQ(full->endX, 30);
    EXPECT_EQ(full->endY, 40);
    EXPECT_EQ(full->speed, 5.5f);
    EXPECT_EQ(full->msPerFrame, 50.0f);
    EXPECT_EQ(full->stepFactor, 1.5f);
    EXPECT_EQ(full->handlerName, "onClick");
    EXPECT_EQ(full->frameShapes.size(), 10u);
    EXPECT_EQ(full->scaleMode, kScaleFixed);
    EXPECT_EQ(full->scaleA, 1.5f);
    EXPECT_EQ(full->scaleB, 0.5f);
    EXPECT_EQ(full->pivotX, 7);
    EXPECT_EQ(full->pivotY, 8);
    EXPECT_TRUE(full->alphaGiven);
    EXPECT_EQ(full->alpha, 128);
    EXPECT_EQ(full->rotation, 45.0f);

    const struct {
        const char* call;
        const char* handler;
        int32_t scaleMode;
        int32_t loops;
        bool visible;
    } cases[] = {
        // A handler given as a number, or as a text that reads as one, is no handler.
        {"playAni('t', 0, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 1, 9999999, 0, '', 5, 'n1')", "", kNotGiven, 1, true},
        {"playAni('t', 0, 1, 2, 1, 1, 2, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '12', 'n2')", "", kNotGiven, 1, false},
        // Flags: true or 1 only; a scale mode given as a boolean is 1 or 0.
        {"playAni('t', 0, 1, '1', 1, 1, 2, 0, 0, 0, 0, 0, 1, 9999999, 0, '', 'h', 'n3', true)", "h", kScaleByY, 1, true},
        {"playAni('t', 0, 1, 0, 1, 1, 2, 0, 0, 0, 0, 0, 1, 9999999, 0, '', 'h', 'n4', false)", "h", kScaleNone, 1, false},
        // Presence goes by count: a nil loops argument reads 0 (endless).
        {"playAni('t', nil, nil, nil, 1, 1, 2, 0, 0, 0, 0, 0, 1, 1, 0, 7, 'h', 'n5')", "h", kNotGiven, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Call(c.call);
        const std::string name = std::string("n") + c.call[std::string(c.call).rfind("'n") + 2];
        CAnimation* a = Named(name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->handlerName, c.handler);
        EXPECT_EQ(a->scaleMode, c.scaleMode == kNotGiven ? kScaleNone : c.scaleMode);
        EXPECT_EQ(a->loops, c.loops);
        EXPECT_EQ(a->visible, c.visible);
    }

    // GroupLayer 0 is reported; the animation, made all the same, enters no slot list.
    Call("playAni('t', 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'zero')");
    EXPECT_TRUE(Reported("GroupLayer cannot be 0 for animation zero \n"));
    EXPECT_EQ(Game().unplacedAnimations.size(), 1u);
    Call("playAni('nothing')");
    EXPECT_TRUE(Reported("CAnimation::  CantFind AniTemplate: nothing\n"));
}

TEST_F(AnimationScriptTest, AScenarioWaitsForItsAnimationsLastRunOrItsKill) {
    engine.onFrame = [this](int frame) { engine.Lua("frame = " + std::to_string(frame)); };
    engine.Lua(R"(
createAni('door', 'strip.at', 1, 2, 1, 0, 0, 0, 0, 0, 10)
createAni('gate', 'strip.at', 1, 2, 1)
function killsGate()
    pause(95)
    killAniOne('gate1')
    killedAt = frame
end
function waitsForGate()
    playAni('gate', true, 0, true, 1, 2, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'gate1')
    gateGone = frame
end
function opens()
    playAni('door', true, 1, true)
    opened = frame
end
playScn('killsGate', 0, 1)
playScn('waitsForGate', 0, 1)
playScn('opens', 0, 1)
)");
    engine.RunFrames(40);
    // Two frames at 10 fps from frame 0: the last run ends in frame 20, whose
    // scenario pass then resumes the scenario that waits.
    EXPECT_EQ(engine.Number("opened"), 20);
    // Killed by a scenario earlier in the list: released in the same pass.
    EXPECT_GE(engine.Number("killedAt"), 10);
    EXPECT_EQ(engine.Number("gateGone"), engine.Number("killedAt"));
    EXPECT_FALSE(Reported("error")) << engine.ConsoleLog();
}

TEST_F(AnimationScriptTest, KillFunctionsMatchTemplateNamesOrTheAnimationsOwnName) {
    for (const char* t : {"Door", "BigDoor", "Door2", "Window", "CmpDoor"})
        Call(std::string("createAni('") + t + "', 'strip.at', 1, 2, 1)");
    Game().FindAniTemplate("CmpDoor")->ownerComposeName = "intro";
    for (const char* t : {"Door", "BigDoor", "Door2", "Window", "CmpDoor", "Door"})
        Call(std::string("playAni('") + t + "', 0, 0, 1, 1, 2, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'a" + t + "')");
    auto& slots = Game().aniLayers[1][1];
    ASSERT_EQ(slots.size(), 6u);

    // Without an argument nothing is matched.
    EXPECT_EQ(Call("killAni()"), 0);
    EXPECT_EQ(slots.size(), 6u);
    // The last argument is the text; every template name containing it, but no composition's.
    EXPECT_EQ(Call("killAni('ignored', 'Door')"), 0);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0]->name, "aWindow");
    EXPECT_EQ(slots[1]->name, "aCmpDoor");

    // killAniOne and isAni go by the animation's own name and skip composition animations.
    EXPECT_EQ(Call("isAni('aWindow')"), 1);
    EXPECT_EQ(Call("isAni('Window')"), 0);
    EXPECT_EQ(Call("isAni('aCmpDoor')"), 0);
    EXPECT_EQ(Call("killAniOne('aCmpDoor')"), 0);
    EXPECT_EQ(Call("killAniOne('aWindow')"), 1);
    EXPECT_EQ(Call("killAniOne('aWindow')"), 0);
    EXPECT_EQ(Call("killAniOne()"), 0);
    EXPECT_EQ(slots.size(), 1u);

    // killAniTemplate: the templates and the animations made from them, never a composition's.
    Call("playAni('Door2', 0, 0, 1, 1, 2, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'again')");
    EXPECT_EQ(Call("killAniTemplate()"), 0);
    EXPECT_EQ(Game().aniTemplates.size(), 5u);
    EXPECT_EQ(Call("killAniTemplate('Door')"), 0);
    EXPECT_EQ(Game().aniTemplates.size(), 2u);
    EXPECT_NE(Game().FindAniTemplate("Window"), nullptr);
    EXPECT_NE(Game().FindAniTemplate("CmpDoor"), nullptr);
    EXPECT_EQ(Named("again"), nullptr);
    EXPECT_EQ(slots.size(), 1u);

    // The empty text is in every template name: everything but the
    // composition's animations goes, the cursor too.
    Call("playAni('Window', 0, 0, 1, 1, 2, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'w2')");
    ASSERT_EQ(slots.size(), 2u);
    PlaceCursor("Window");
    EXPECT_EQ(Call("killAni('')"), 0);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0]->name, "aCmpDoor");
    EXPECT_EQ(Named("w2"), nullptr);
    EXPECT_EQ(Game().FindAnimation(kCursorName, false), nullptr);
    EXPECT_TRUE(Game().aniLayers[0][0].empty());
    EXPECT_FALSE(Reported("error")) << engine.ConsoleLog();
}

TEST_F(AnimationScriptTest, SetAniFramesAndSetAniFrameCheckTheirRanges) {
    Call("createAni('t', 'strip.at', 1, 5, 1)");
    Call("playAni('t', 0, 0, 1, 1, 5, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'up')");
    Call("playAni('t', 0, 0, 1, 5, 1, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'down')");
    CAnimation* up = Named("up");
    const struct {
        int32_t first, last;
        bool accepted;
    } frames[] = {{1, 10, true}, {3, 3, true}, {10, 1, true}, {0, 5, false}, {1, 11, false}, {-1, 2, false}};
    for (const auto& c : frames) {
        SCOPED_TRACE(testing::Message() << c.first << " - " << c.last);
        Game().ClearConsole();
        up->firstFrame = up->lastFrame = up->currentFrame = 0;
        engine.Lua("result = setAniFrames('up', " + std::to_string(c.first) + ", " + std::to_string(c.last) + ")");
        if (c.accepted) {
            EXPECT_EQ(engine.Number("result"), 1);
            EXPECT_EQ(up->firstFrame, c.first - 1);
            EXPECT_EQ(up->restartFrame, c.first - 1);
            EXPECT_EQ(up->currentFrame, c.first - 1);
            EXPECT_EQ(up->lastFrame, c.last - 1);
            EXPECT_EQ(up->direction, 1);  // fixed at creation
        } else {
            EXPECT_TRUE(engine.IsNil("result"));
            EXPECT_TRUE(Reported("Set frames for <up> Frames range " + std::to_string(c.first) + "  - " +
                                 std::to_string(c.last) + " not enters in valid range 0-10"));
            EXPECT_EQ(up->lastFrame, 0);
        }
    }
    EXPECT_EQ(Call("setAniFrames('nobody', 1, 2)"), 0);

    // With the span 4 (frames 0 to 4) the offsets below 4 are taken, a negative one too.
    Call("setAniFrames('up', 1, 5)");
    const struct {
        const char* name;
        int32_t offset;
        bool accepted;
        int32_t frame;
    } offsets[] = {{"up", 0, true, 0}, {"up", 3, true, 3}, {"up", 4, false, 0}, {"up", -2, true, -2},
                   {"down", 1, true, 3}, {"down", 4, false, 0}};
    for (const auto& c : offsets) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.offset);
        Game().ClearConsole();
        engine.Lua(std::string("result = SetAniFrame('") + c.name + "', " + std::to_string(c.offset) + ")");
        if (c.accepted) {
            EXPECT_EQ(engine.Number("result"), 1);
            EXPECT_EQ(Named(c.name)->currentFrame, c.frame);
        } else {
            EXPECT_TRUE(engine.IsNil("result"));
            EXPECT_TRUE(Reported(std::string("Set frame for <") + c.name + "> Frame 4  not in valid range 0-4"));
        }
    }
    EXPECT_EQ(Call("SetAniFrame('nobody', 0)"), 0);
}

TEST_F(AnimationScriptTest, SettersChangeTheAnimationTheyFind) {
    Call("createAni('t', 'strip.at', 1, 5, 1)");
    Call("playAni('t', 0, 0, 1, 4, 5, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', 'onIt', 'a')");
    CAnimation* a = Named("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->currentFrame, 3);  // frame 3 of the strip has the hotspot (3, 6)

    // SetAniXY takes the frame's offset off, unless told to set the position itself.
    EXPECT_EQ(Call("SetAniXY('a', 100, 50)"), 1);
    EXPECT_EQ(a->x, 97);
    EXPECT_EQ(a->y, 44);
    for (const char* direct : {"true", "2", "-1"}) {
        Call(std::string("SetAniXY('a', 10, 20, ") + direct + ")");
        EXPECT_EQ(a->x, 10) << direct;
        EXPECT_EQ(a->y, 20) << direct;
    }
    Call("SetAniXY('a', 100, 50, false)");
    EXPECT_EQ(a->x, 97);
    // Without a frame there is no offset.
    a->currentFrame = -1;
    Call("SetAniXY('a', 100, 50, 0)");
    EXPECT_EQ(a->x, 100);
    EXPECT_EQ(Call("SetAniXY('nobody', 1, 2)"), 0);
    // Of a file of images, the current image's offset pair.
    const std::string picture = testing_support::EncodePng(testing_support::SolidPicture(4, 4, 0xFFFFFFFFu));
    Data("cells.vt", testing_support::EncodeVt20({}, {{1, 2, picture}, {5, 7, picture}}));
    Call("createAni('cells', 'cells.vt', 1, 2, 1)");
    Call("playAni('cells', 0, 0, 1, 2, 2, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'v')");
    Call("SetAniXY('v', 100, 50)");
    EXPECT_EQ(Named("v")->x, 95);
    EXPECT_EQ(Named("v")->y, 43);

    EXPECT_EQ(Call("setAniTrans('a', 77)"), 1);
    EXPECT_TRUE(a->alphaGiven);
    EXPECT_EQ(a->alpha, 77);
    EXPECT_EQ(Call("setAniRotation('a', 12.5)"), 1);
    EXPECT_EQ(a->rotation, 12.5f);
    EXPECT_EQ(Call("setAniVisible('a', 1)"), 0);
    EXPECT_TRUE(a->visible);
    Call("setAniVisible('a', 2)");
    EXPECT_FALSE(a->visible);
    EXPECT_EQ(Call("setAniTrans('nobody', 1)"), 0);
    EXPECT_EQ(Call("setAniRotation('nobody', 1)"), 0);

    // Clearing the handler resets the mouse state and keeps the frame shapes.
    a->mouseInside = true;
    a->buttonState[1] = 2;
    a->lastMouseX = 5;
    EXPECT_EQ(Call("setAniHandler('a', '')"), 1);
    EXPECT_FALSE(a->mouseInside);
    EXPECT_EQ(a->buttonState[1], -1);
    EXPECT_EQ(a->lastMouseX, -1);
    EXPECT_EQ(a->lastMouseY, -1);
    EXPECT_EQ(a->frameShapes.size(), 10u);
    EXPECT_EQ(Call("setAniHandler('a', 'again')"), 1);
    EXPECT_EQ(a->handlerName, "again");
    EXPECT_EQ(Call("setAniHandler('nobody', 'x')"), 0);
    // Its shapes go with it when it goes without a handler.
    Call("setAniHandler('a', '')");
    EXPECT_EQ(Call("killAniOne('a')"), 1);
}

// A handler name given as a number becomes its text, which may run the
// collector; a finalizer that kills the animation then must not leave
// setAniHandler writing into it.
TEST_F(AnimationScriptTest, SetAniHandlerSurvivesAFinalizerThatKillsItsAnimation) {
    engine.Lua(testing_support::ProvokedCollectorLua());
    Call("createAni('t', 'strip.at', 1, 5, 1)");
    Call("playAni('t', 0, 0, 1, 4, 5, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', 'onIt', 'a')");
    ASSERT_NE(Named("a"), nullptr);
    engine.Lua("provokeCollector(function() killAniOne('a') end) r = setAniHandler('a', 42) collectgarbage('stop')");
    EXPECT_EQ(Named("a"), nullptr);
    EXPECT_EQ(engine.Number("r"), 0);
}

TEST_F(AnimationScriptTest, SetAniScaleTakesTheGivenValuesInScaleModes1To3) {
    Call("createAni('t', 'strip.at', 1, 5, 1)");
    Call("playAni('t', 0, 0, 1, 1, 5, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', 'h', 'still')");
    Call("playAni('t', 0, 0, 1, 1, 5, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', 'h', 'fixed', 2, 1, 1)");
    CAnimation* still = Named("still");
    CAnimation* fixed = Named("fixed");
    EXPECT_EQ(Call("setAniScale('still', 0, 2, 3, 4, 5)"), -1);  // no result
    EXPECT_EQ(still->scaleA, 1.0f);
    EXPECT_EQ(still->pivotX, 0);

    Call("setAniScale('fixed', 0, 2, 3)");
    EXPECT_EQ(fixed->scaleA, 2.0f);
    EXPECT_EQ(fixed->scaleB, 3.0f);
    EXPECT_EQ(fixed->pivotX, 0);
    Call("setAniScale('fixed', 0, 9999999, 0.5, 4, 5)");
    EXPECT_EQ(fixed->scaleA, 2.0f);
    EXPECT_EQ(fixed->scaleB, 0.5f);
    EXPECT_EQ(fixed->pivotX, 4);
    EXPECT_EQ(fixed->pivotY, 5);
    // The current frame's shape is placed anew at that scale.
    CollisionShape expected;
    expected.Transform(fixed->Container()->shapes[0], 2, 0.5f, 4, 5, 0);
    EXPECT_EQ(fixed->frameShapes[0].solids[0][2].x1, expected.solids[0][2].x1);
    EXPECT_EQ(fixed->frameShapes[0].solids[0][2].y1, expected.solids[0][2].y1);
    EXPECT_EQ(Call("setAniScale('nobody', 0, 2)"), -1);
}

TEST_F(AnimationScriptTest, SetAniLayerMovesTheFirstOfThatNameToTheEndOfAnotherSubLayer) {
    Call("createAni('t', 'strip.at', 1, 5, 1)");
    for (const char* n : {"x", "y", "x"})
        Call(std::string("playAni('t', 0, 0, 1, 1, 5, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', '") + n + "')");
    Call("playAni('t', 0, 0, 1, 1, 5, 3, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'z')");
    auto& layer = Game().aniLayers[1];
    CAnimation* firstX = layer[1][0];
    EXPECT_EQ(Call("SetAniLayer('x', 3)"), 1);
    EXPECT_EQ(layer[1].size(), 2u);
    ASSERT_EQ(layer[3].size(), 2u);
    EXPECT_EQ(layer[3][1], firstX);
    EXPECT_EQ(firstX->subLayer, 3);
    EXPECT_EQ(Call("SetAniLayer('y', 6)"), 1);
    EXPECT_EQ(layer.size(), 7u);
    // A negative GroupLayer moves nothing.
    EXPECT_EQ(Call("SetAniLayer('z', -1)"), 0);
    EXPECT_EQ(layer[3][0]->name, "z");
    EXPECT_EQ(Call("SetAniLayer('nobody', 2)"), 0);
    // GroupLayer 0 is taken as any other: the end of sub-layer 0 of its layer.
    EXPECT_EQ(Call("SetAniLayer('z', 0)"), 1);
    EXPECT_EQ(layer[0], (std::vector<CAnimation*>{Named("z")}));
    EXPECT_EQ(Named("z")->subLayer, 0);
    EXPECT_EQ(Named("z")->layer, 1);
    EXPECT_TRUE(layer[3].size() == 1u && layer[3][0] == firstX);
    // In layer 0 it goes behind the cursor, which stays the cursor.
    Call("createAni('Cursor_t', 'strip.at', 1, 5, 1)");
    CAnimation* cursor = PlaceCursor("Cursor_t");
    Call("playAni('Cursor_t', 0, 0, 1, 1, 5, 2, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'pointer')");
    CAnimation* pointer = Named("pointer");
    ASSERT_NE(pointer, nullptr);
    ASSERT_EQ(pointer->layer, 0);
    EXPECT_EQ(Call("SetAniLayer('pointer', 0)"), 1);
    EXPECT_EQ(Game().aniLayers[0][0], (std::vector<CAnimation*>{cursor, pointer}));
    EXPECT_TRUE(Game().aniLayers[0][2].empty());
    EXPECT_EQ(Game().FindAnimation(kCursorName, true), cursor);
    EXPECT_EQ(Call("killAniOne('pointer')"), 1);
    EXPECT_EQ(Call("killAniOne('z')"), 1);
    EXPECT_TRUE(layer[0].empty());
    // Destruction finds it where it was moved.
    EXPECT_EQ(Call("killAniOne('y')"), 1);
    EXPECT_TRUE(layer[6].empty());
    EXPECT_FALSE(Reported("not found")) << engine.ConsoleLog();
}

}  // namespace
