// One animation: what it takes from its template, its frame range, the layer
// grid it enters by group, the scale factors of each mode, the frame shapes of
// a handler animation, and what its construction and destruction report.
#include "animation_fixture.h"

#include "core/scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using animation_test::AnimationTest;

// Expected results of the by-y rows with A = B, where a non-zero distance divided by zero gives an
// infinity whose sign is that of the distance.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Expected when the cursor of the scale stands exactly at A = B, which divides 0 by 0. It equals
// nothing, not even itself, so it has to be compared through SameFloat.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Equal, or both not a number.
bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Layers and sub-layers grow only as far as they are used, so both indices are checked before they
// are followed; a layer that was never made counts as "not there".
bool InGrid(CGame& game, const CAnimation* a, size_t layer, size_t sub) {
    if (layer >= game.aniLayers.size() || sub >= game.aniLayers[layer].size()) return false;
    for (const CAnimation* slot : game.aniLayers[layer][sub])
        if (slot == a) return true;
    return false;
}

TEST_F(AnimationTest, ValuesLeftOpenComeFromTheTemplate) {
    AniTemplateDefaults d;
    d.firstFrame = 2;
    d.lastFrame = 6;
    d.subLayer = 3;
    d.startX = 10;
    d.startY = 20;
    d.endX = 13;
    d.endY = 24;
    d.speed = 50;
    d.fps = 25;
    d.stepFactor = 2;
    d.pivotX = 4;
    d.pivotY = 5;
    Template("hero", d);
    // Only the template's name is given, so each value expected below has to come from the
    // template or from a built-in default.
    CAnimation* a = Play({.templateName = "hero"});
    // Frames are 1-based in the template and 0-based in the animation: 2 to 6 becomes 1 to 5.
    // Without a start frame, the current and the restart frame both equal the first.
    EXPECT_EQ(a->firstFrame, 1);
    EXPECT_EQ(a->lastFrame, 5);
    EXPECT_EQ(a->restartFrame, 1);
    EXPECT_EQ(a->currentFrame, 1);
    EXPECT_EQ(a->direction, 1);
    EXPECT_EQ(a->subLayer, 3);
    EXPECT_EQ(a->x, 10);
    EXPECT_EQ(a->y, 20);
    EXPECT_EQ(a->endX, 13);
    EXPECT_EQ(a->endY, 24);
    // From (10, 20) to (13, 24) the path runs 3 across and 4 down, so its length is 5 and its
    // ratios are 3 / 5 and 4 / 5.
    EXPECT_EQ(a->pathLength, 5.0f);
    EXPECT_EQ(a->ratioX, 0.6f);
    EXPECT_EQ(a->ratioY, 0.8f);
    EXPECT_EQ(a->speed, 50.0f);
    // 1000 ms divided by 25 frames per second.
    EXPECT_EQ(a->msPerFrame, 40.0f);
    EXPECT_EQ(a->stepFactor, 2.0f);
    EXPECT_EQ(a->pivotX, 4);
    EXPECT_EQ(a->pivotY, 5);
    EXPECT_EQ(a->scaleMode, kScaleNone);
    EXPECT_EQ(a->scaleA, 1.0f);
    EXPECT_EQ(a->scaleB, 1.0f);
    // alphaGiven keeps an omitted alpha apart from an explicit one: both end up with a number in
    // alpha, 255 here and 0 in the second animation.
    EXPECT_FALSE(a->alphaGiven);
    EXPECT_EQ(a->alpha, 255);
    EXPECT_EQ(a->rotation, 0.0f);
    EXPECT_EQ(a->loops, kNotGiven);
    EXPECT_FALSE(a->visible);
    EXPECT_EQ(a->startTime, animation_test::kStart);

    // The zeros for pivotX and alpha are given values and must not be taken as left open. startY,
    // endY and pivotY stay open, so one animation mixes both sources.
    CAnimation* given = Play({.templateName = "hero", .firstFrame = 1, .lastFrame = 1, .startX = -5,
                              .endX = -8, .fps = 4, .pivotX = 0, .alpha = 0, .rotation = 90});
    EXPECT_EQ(given->lastFrame, 0);
    EXPECT_EQ(given->x, -5);
    // X runs from -5 to -8, hence -1; y still runs from the template's 20 to 24, hence 1.
    EXPECT_EQ(given->signX, -1);
    EXPECT_EQ(given->signY, 1);
    EXPECT_EQ(given->msPerFrame, 250.0f);
    EXPECT_EQ(given->pivotX, 0);
    EXPECT_EQ(given->pivotY, 5);
    EXPECT_TRUE(given->alphaGiven);
    EXPECT_EQ(given->alpha, 0);
    EXPECT_EQ(given->rotation, 90.0f);

    // A path from one corner of the 32-bit plane to the other: its length and
    // ratios without overflow.
    CAnimation* across = Play({.templateName = "hero", .startX = INT32_MIN, .startY = INT32_MIN,
                               .endX = INT32_MAX, .endY = INT32_MAX});
    // Each side is INT32_MAX - INT32_MIN = 4294967295, which no int32_t can hold, so the
    // difference has to be taken in a wider type. With equal sides the diagonal is one side times
    // the root of 2.
    EXPECT_FLOAT_EQ(across->pathLength, 4294967295.0f * std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(across->ratioX, 1.0f / std::sqrt(2.0f));
}

TEST_F(AnimationTest, TheFrameRangeSetsDirectionAndStart) {
    Template("clock");
    const struct {
        int32_t first, last, start;  // 1-based, start kNotGiven = none
        // Expected values, 0-based. A start frame replaces firstFrame and currentFrame, while
        // restartFrame keeps the range's own beginning: 1 to 5 from 4 gives firstFrame 3,
        // lastFrame 4 and restartFrame 0. Direction comes from the range: 5 to 1 from 2 runs
        // backwards, and a single frame counts as forwards.
        int32_t firstFrame, lastFrame, currentFrame, restartFrame, direction;
    } cases[] = {
        {5, 2, kNotGiven, 4, 1, 4, 4, -1},
        {3, 3, kNotGiven, 2, 2, 2, 2, 1},
        {1, 5, 4, 3, 4, 3, 0, 1},
        {5, 1, 2, 1, 0, 1, 4, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " from " << c.start);
        CAnimation* a = Play({.templateName = "clock", .firstFrame = c.first, .lastFrame = c.last,
                              .startFrame = c.start});
        EXPECT_EQ(a->firstFrame, c.firstFrame);
        EXPECT_EQ(a->lastFrame, c.lastFrame);
        EXPECT_EQ(a->currentFrame, c.currentFrame);
        EXPECT_EQ(a->restartFrame, c.restartFrame);
        EXPECT_EQ(a->direction, c.direction);
        delete a;
    }
}

// Both groups match the template's name. "AB" sorts after "A", so its layer 2 wins over layer 5,
// although 5 is the higher number.
TEST_F(AnimationTest, TheLastMatchingGroupInKeyOrderGivesTheLayer) {
    CGame& game = Game();
    game.SetGroupLayer("A", 5);
    game.SetGroupLayer("AB", 2);
    auto* t = new AniTemplate("AB_door", Data("strip.at", animation_test::At30Strip(2, false)), {});
    CAnimation* a = Play({.templateName = "AB_door", .subLayer = 3});
    EXPECT_EQ(a->layer, 2);
    EXPECT_TRUE(InGrid(game, a, 2, 3));
    EXPECT_FALSE(InGrid(game, a, 5, 3));
    // The grid grows just far enough for the highest index in use: layer 2 needs three layers and
    // sub-layer 3 needs four lists. The losing layer 5 would have needed six.
    EXPECT_EQ(game.aniLayers.size(), 3u);
    EXPECT_EQ(game.aniLayers[2].size(), 4u);

    // A GroupLayer beyond the layer's sub-layers grows it; those between stay empty.
    CAnimation* deep = Play({.templateName = "AB_door", .subLayer = 7});
    ASSERT_EQ(game.aniLayers[2].size(), 8u);
    for (size_t sub : {4u, 5u, 6u}) EXPECT_TRUE(game.aniLayers[2][sub].empty());
    EXPECT_TRUE(InGrid(game, deep, 2, 7));
    // Neither animation was given a name, so both answer to this search; the one in sub-layer 3 is
    // returned, not the one in 7.
    EXPECT_EQ(game.FindAnimation("", true), a);

    // Destruction takes them out of their slot lists, the others keep their order.
    CAnimation* second = Play({.templateName = "AB_door", .subLayer = 3});
    CAnimation* third = Play({.templateName = "AB_door", .subLayer = 3});
    // Removing the middle one of three shows that the list closes up instead of swapping its last
    // entry into the gap.
    delete second;
    EXPECT_EQ(game.aniLayers[2][3], (std::vector<CAnimation*>{a, third}));
    delete t;  // with its animations
    EXPECT_TRUE(game.aniLayers[2][3].empty());
    EXPECT_TRUE(game.aniLayers[2][7].empty());
}

TEST_F(AnimationTest, WithoutGroupOrGroupLayerItEntersNoSlotListAndGoesQuietly) {
    engine.CreateConsole();
    CGame& game = Game();
    new AniTemplate("door", Data("strip.at", animation_test::At30Strip(2, false)), {});
    auto* waiter = new Scenario("waiter", false, 1);
    // An animation takes the current scenario as its creator when it is constructed, so this must
    // be set before the Play calls whose wait flag is to reach the waiter.
    game.currentScenario = waiter;
    // Played before SetGroupLayer, when no group matches "door". The layer is settled at
    // construction, so the group that is added next does not move this animation into the grid.
    CAnimation* noGroup = Play({.name = "d1", .templateName = "door", .wait = true, .subLayer = 2});
    game.SetGroupLayer("door", 1);
    // The group now exists, so it is the sub-layer alone that keeps these two out: neither 0 nor
    // -1 earns a place here.
    CAnimation* subLayer0 = Play({.name = "d2", .templateName = "door", .subLayer = 0});
    CAnimation* negative = Play({.name = "d3", .templateName = "door", .subLayer = -1});
    game.currentScenario = nullptr;
    for (CAnimation* a : {noGroup, subLayer0, negative}) {
        EXPECT_FALSE(a->IsInGrid());
        EXPECT_EQ(game.FindAnimation(a->name, false), nullptr);
    }
    EXPECT_TRUE(game.aniLayers.empty());
    // Animations outside the grid are kept in this list instead, so that they can still be found
    // and freed.
    EXPECT_EQ(game.unplacedAnimations.size(), 3u);
    delete subLayer0;
    EXPECT_EQ(game.unplacedAnimations.size(), 2u);
    // Not advanced: it waits for ever, until its template or the shutdown takes it.
    PassAt(100000);
    EXPECT_TRUE(waiter->waiting);
    // Destroying d1 is what clears the waiter's flag, so the scenario has to live until after the
    // check and is deleted last.
    game.FreeAnimations();
    EXPECT_FALSE(waiter->waiting);
    EXPECT_TRUE(game.unplacedAnimations.empty());
    EXPECT_EQ(engine.ConsoleLog().find("not found in array"), std::string::npos) << engine.ConsoleLog();
    delete waiter;
}

TEST_F(AnimationTest, LayersAboveTheLimitAreReportedAndTakeNoSlot) {
    CGame& game = Game();
    new AniTemplate("far", Data("strip.at", animation_test::At30Strip(2, false)), {});
    game.SetGroupLayer("far", 2);
    // The sub-layer has to be refused before the lists are resized; growing first would ask for
    // two billion of them.
    CAnimation* deep = Play({.name = "deep", .templateName = "far", .subLayer = 2000000000});
    EXPECT_FALSE(deep->IsInGrid());
    EXPECT_TRUE(game.aniLayers.empty());  // nothing grew for it
    CAnimation* a = Play({.name = "near", .templateName = "far", .subLayer = 1});
    ASSERT_TRUE(a->IsInGrid());
    engine.CreateConsole();
    // The same limit holds when an animation is moved later. A refused move leaves it where it
    // was, in sub-layer 1, and the highest number allowed is the 4095 named in the message.
    engine.Lua("r = SetAniLayer('near', 2000000000)");
    EXPECT_EQ(engine.Number("r"), 0);
    EXPECT_EQ(a->subLayer, 1);
    EXPECT_NE(engine.ConsoleLog().find("SetAniLayer: GroupLayer 2000000000 of animation near is above 4095"),
              std::string::npos);
}

TEST_F(AnimationTest, AReportedConstructionStopsAndLeavesNothingBehind) {
    engine.CreateConsole();
    CGame& game = Game();
    AniTemplateDefaults d;
    d.subLayer = 1;
    // Gives the template a container without graphics, which only matters to an animation that is
    // to be visible.
    d.part = kPartWithoutGraphics;
    game.SetGroupLayer("", 1);
    new AniTemplate("shapes", Data("strip.at", animation_test::At30Strip(2, true)), d);
    auto* waiter = new Scenario("waiter", false, 1);
    game.currentScenario = waiter;

    // A failed construction still yields an object: IsComplete() tells of the failure, and the
    // caller must delete it. The unknown template is noticed before the creator is made to wait,
    // so the waiter stays free.
    auto* unknown = new CAnimation({.name = "u", .templateName = "nothing", .wait = true});
    EXPECT_FALSE(unknown->IsComplete());
    EXPECT_FALSE(waiter->waiting);
    EXPECT_NE(engine.ConsoleLog().find("CAnimation:: u CantFind AniTemplate: nothing\n"), std::string::npos);

    // Its creator's flag is already set when the missing graphics are found.
    auto* blind = new CAnimation({.name = "b", .templateName = "shapes", .wait = true, .visible = true});
    EXPECT_FALSE(blind->IsComplete());
    EXPECT_TRUE(waiter->waiting);
    EXPECT_NE(engine.ConsoleLog().find("CAnimation:: b AniTemplate: shapes has no graphics\n"), std::string::npos);
    game.currentScenario = nullptr;
    for (CAnimation* a : {unknown, blind}) {
        EXPECT_FALSE(a->IsInGrid());
        // Deleting the second one must undo the wait it had already begun, or its scenario would
        // hang. The first never began one, and deleting it must do no harm.
        delete a;
    }
    EXPECT_FALSE(waiter->waiting);
    // Neither object was entered in the grid or in the list of unplaced ones, so no pointer to
    // them remains after the delete.
    EXPECT_TRUE(game.unplacedAnimations.empty());
    EXPECT_TRUE(game.aniLayers.empty());

    // Invisible, it may use a container without graphics.
    CAnimation* hidden = Play({.templateName = "shapes", .visible = false});
    EXPECT_TRUE(hidden->IsInGrid());
    delete waiter;
}

TEST_F(AnimationTest, ScaleFactorsOfEveryMode) {
    Template("s");
    // By y the rows fit (y - B) / (A - B): with A = 100 and B = 300, y = 200 gives -100 / -200 =
    // 0.5 for both axes. By path the scale runs from B to A with the share travelled: (150, 200)
    // is 250 of 500, so 1 + (3 - 1) * 0.5 = 2. Fixed uses A for x and B for y, and an unknown mode
    // scales by 1 like none.
    const struct {
        const char* what;
        int32_t mode;
        float a, b;
        int32_t startX, startY, endX, endY;
        int32_t x, y;  // where it stands
        float sx, sy;
    } cases[] = {
        {"none", kScaleNone, 3, 4, 0, 0, 0, 0, 0, 0, 1, 1},
        {"unknown mode", 4, 3, 4, 0, 0, 0, 0, 0, 0, 1, 1},
        {"by y: 1 at the y of A", kScaleByY, 100, 300, 0, 0, 0, 0, 0, 100, 1, 1},
        {"by y: 0 at the y of B", kScaleByY, 100, 300, 0, 0, 0, 0, 0, 300, 0, 0},
        {"by y: half way", kScaleByY, 100, 300, 0, 0, 0, 0, 0, 200, 0.5f, 0.5f},
        {"fixed", kScaleFixed, 2, 0.5f, 0, 0, 0, 0, 0, 0, 2, 0.5f},
        {"by path: B at the start", kScaleByPath, 3, 1, 0, 0, 300, 400, 0, 0, 1, 1},
        {"by path: half way", kScaleByPath, 3, 1, 0, 0, 300, 400, 150, 200, 2, 2},
        {"by path: A at the end", kScaleByPath, 3, 1, 0, 0, 300, 400, 300, 400, 3, 3},
        // No path to travel: it stands at its start point, where the scale is B.
        {"by path, not moving", kScaleByPath, 3, 0.5f, 7, 7, 7, 7, 7, 7, 0.5f, 0.5f},
        // By y with A = B: a division by zero, as the float rules have it.
        {"by y, A = B, below them", kScaleByY, 100, 100, 0, 0, 0, 0, 0, 300, kInfinity, kInfinity},
        {"by y, A = B, above them", kScaleByY, 100, 100, 0, 0, 0, 0, 0, 0, -kInfinity, -kInfinity},
        {"by y, A = B, at their y", kScaleByY, 100, 100, 0, 0, 0, 0, 0, 100, kNaN, kNaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CAnimation* a = Play({.templateName = "s", .startX = c.startX, .startY = c.startY, .endX = c.endX,
                              .endY = c.endY, .scaleMode = c.mode, .scaleA = c.a, .scaleB = c.b});
        // The position is set by hand after construction: the path keeps the length worked out
        // from its start and end, while GetScale reads where the animation stands now.
        a->x = c.x;
        a->y = c.y;
        const ScaleFactors s = a->GetScale();
        EXPECT_TRUE(SameFloat(s.x, c.sx)) << s.x;
        EXPECT_TRUE(SameFloat(s.y, c.sy)) << s.y;
        delete a;
    }
}

TEST_F(AnimationTest, AHandlerAnimationPlacesTheContainersShapes) {
    Template("button");
    ImageContainer* container = Game().FindAniTemplate("button")->container;
    // One shape per frame. The checks below index up to frame 9, so a wrong count has to stop the
    // test here.
    ASSERT_EQ(container->shapes.size(), 10u);

    // Without a handler name an animation gets no shapes of its own.
    CAnimation* plain = Play({.templateName = "button"});
    EXPECT_TRUE(plain->frameShapes.empty());

    // Unscaled and unturned: copies of the container's shapes.
    CAnimation* copied = Play({.templateName = "button", .handlerName = "onButton", .rotation = 0.005f});
    ASSERT_EQ(copied->frameShapes.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        ASSERT_EQ(copied->frameShapes[i].solids.size(), 1u);
        EXPECT_EQ(copied->frameShapes[i].solids[0][1].x1, container->shapes[i].solids[0][1].x1);
        EXPECT_TRUE(copied->frameShapes[i].outline.empty());
    }

    // Turned by 90 degrees about the pivot less the frame's hotspot (frame 3: hotspot (3, 6)).
    CAnimation* turned = Play({.templateName = "button", .handlerName = "onButton", .pivotX = 4, .pivotY = 4,
                               .rotation = 90});
    ASSERT_EQ(turned->frameShapes.size(), 10u);
    CollisionShape expected;
    // The hotspot is subtracted from the pivot, so the turn is about (4 - 3, 4 - 6) = (1, -2). The
    // expected shape goes through the same Transform, which is why its corners can be compared
    // exactly.
    expected.Transform(container->shapes[3], 1, 1, 4 - 3, 4 - 6, 90);
    ASSERT_EQ(turned->frameShapes[3].solids.size(), 1u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(turned->frameShapes[3].solids[0][k].x1, expected.solids[0][k].x1);
        EXPECT_EQ(turned->frameShapes[3].solids[0][k].y1, expected.solids[0][k].y1);
    }
    // Makes sure the turn moved a corner at all; otherwise untransformed copies could go
    // unnoticed.
    EXPECT_NE(turned->frameShapes[3].solids[0][1].x1, container->shapes[3].solids[0][1].x1);

    // UpdateShape rebuilds the current frame's shape at the scale now in force.
    turned->scaleMode = kScaleFixed;
    turned->scaleA = turned->scaleB = 2;
    turned->currentFrame = 3;
    turned->UpdateShape();
    expected.Transform(container->shapes[3], 2, 2, 4 - 3, 4 - 6, 90);
    EXPECT_EQ(turned->frameShapes[3].solids[0][2].x1, expected.solids[0][2].x1);
    EXPECT_EQ(turned->frameShapes[3].solids[0][2].y1, expected.solids[0][2].y1);
    // A frame that is no index of the shapes changes nothing.
    for (int32_t frame : {-1, 10}) {
        turned->currentFrame = frame;
        turned->UpdateShape();
    }
    EXPECT_EQ(turned->frameShapes.size(), 10u);
}

TEST_F(AnimationTest, DestructionReleasesTheCreatorThatWaits) {
    Template("door");
    auto* waiter = new Scenario("waiter", false, 1);
    auto* other = new Scenario("other", false, 1);
    Game().currentScenario = waiter;
    CAnimation* waited = Play({.templateName = "door", .wait = true});
    // Has the same creator but does not make it wait, so deleting it below must leave the waiter's
    // flag set.
    CAnimation* notWaited = Play({.templateName = "door"});
    Game().currentScenario = other;
    other->waiting = true;
    CAnimation* orphan = Play({.templateName = "door", .wait = true});
    Game().currentScenario = nullptr;
    EXPECT_EQ(waited->creator, waiter);
    EXPECT_TRUE(waiter->waiting);
    delete notWaited;
    EXPECT_TRUE(waiter->waiting);
    delete waited;
    EXPECT_FALSE(waiter->waiting);

    // A scenario that goes leaves its animations alive and unlinked.
    delete other;
    EXPECT_EQ(orphan->creator, nullptr);
    delete orphan;
    delete waiter;
}

}  // namespace
