// The animation pass: frames by time, runs and loops, movement in float with
// its truncations, stepped movement, speed 0, the skipped animations, deletion
// during the walk and the cursor at the mouse.
#include "animation_fixture.h"

#include "animation/animation_pass.h"
#include "core/scenario.h"
#include "devices/input_device.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using animation_test::AnimationTest;

using AnimationPassTest = AnimationTest;

// What one pass at a time shows: the frame, or -2 once the animation is gone.
constexpr int32_t kGone = -2;

struct FrameRow {
    uint32_t ms;
    int32_t frame;
    int32_t loops;
};

TEST_F(AnimationPassTest, FramesFollowTheClockAndRunsCountTheLoops) {
    Template("door");
    struct Case {
        const char* what;
        int32_t first, last;  // 1-based
        int32_t loops;
        float fps;
        std::vector<FrameRow> rows;
    };
    const Case cases[] = {
        {"fps 10, frames 1 to 5, two loops",
         1, 5, 2, 10,
         {{0, 0, 2}, {99, 0, 2}, {100, 1, 2}, {250, 2, 2}, {499, 4, 2},
          // the run ends: frame 4 stays, one loop less, the clock restarts here
          {500, 4, 1}, {599, 0, 1}, {600, 1, 1}, {999, 4, 1},
          // the last run ends: gone
          {1000, kGone, 0}}},
        {"frames 5 down to 1", 5, 1, 1, 10, {{0, 4, 1}, {100, 3, 1}, {200, 2, 1}, {300, 1, 1}, {499, 0, 1}, {500, kGone, 0}}},
        // a late pass ends the run and keeps the frame shown before it
        {"endless", 1, 3, 0, 10, {{0, 0, 0}, {299, 2, 0}, {300, 2, 0}, {400, 1, 0}, {10000, 1, 0}, {10200, 2, 0}}},
        // An endless frame time: no whole frame ever passes, so the one run never ends.
        {"fps 0", 1, 5, 1, 0, {{0, 0, 1}, {100, 0, 1}, {1000000, 0, 1}, {0x7FFFFFFF, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game().frameTime = animation_test::kStart;
        AnimationParams p;
        p.templateName = "door";
        p.loops = c.loops;
        p.fps = c.fps;
        p.firstFrame = c.first;
        p.lastFrame = c.last;
        CAnimation* a = Play(p);
        for (const FrameRow& row : c.rows) {
            SCOPED_TRACE(row.ms);
            PassAt(row.ms);
            if (row.frame == kGone) {
                EXPECT_FALSE(Alive(a));
                break;
            }
            ASSERT_TRUE(Alive(a));
            EXPECT_EQ(a->currentFrame, row.frame);
            EXPECT_EQ(a->loops, row.loops);
        }
        if (Alive(a)) delete a;
    }
}

// A step number that a row does not check.
constexpr int32_t kAnyStep = -1;

struct MoveRow {
    uint32_t ms;
    int32_t x, y;  // kGone in x: destroyed by this pass
    int32_t step = kAnyStep;
};

TEST_F(AnimationPassTest, MovementRunsInFloatAndEndsShortOfTheEndPoint) {
    Template("walker");
    struct Case {
        const char* what;
        int32_t startX, startY, endX, endY;
        float speed, stepFactor;
        int32_t loops;
        int32_t scaleMode;
        float scaleA;
        std::vector<MoveRow> rows;
        float fps = 10;
    };
    const Case cases[] = {
        {"(0,0) to (300,400) at 100 px/s", 0, 0, 300, 400, 100, 0, 1, kScaleNone, 1,
         {{0, 0, 0}, {1000, 60, 80}, {2500, 150, 200}, {4999, 299, 399}, {5000, kGone, 0}}},
        {"three movement runs", 0, 0, 300, 400, 100, 0, 3, kScaleNone, 1,
         {{1000, 60, 80}, {5000, 0, 0}, {6000, 60, 80}, {10000, 0, 0}, {14999, 299, 399}, {15000, kGone, 0}}},
        // 24/74 is 0.32432431 in float: 37 px along the path give 11, not 12, across.
        {"ratios in float", 0, 0, 24, 70, 74, 0, 1, kScaleNone, 1, {{500, 11, 35}}},
        {"towards smaller coordinates", 300, 400, 0, 0, 100, 0, 1, kScaleNone, 1, {{1000, 240, 320}}},
        {"scale mode 2 runs at |scaleA| times the speed", 0, 0, 300, 400, 100, 0, 1, kScaleFixed, -2,
         {{1000, 120, 160}, {2500, kGone, 0}}},
        // stepped: 100 ms a frame x 2 = a step of 200 ms, each to where the continuous movement is.
        {"stepped movement", 0, 0, 300, 400, 100, 2, 1, kScaleNone, 1,
         {{100, 0, 0, 0}, {199, 0, 0, 0}, {200, 12, 16, 1}, {399, 12, 16, 1}, {450, 27, 36, 2}, {500, 27, 36, 2}}},
        // 1 ms a frame x 0.5 is a step shorter than 1 ms: it is taken as 1 ms.
        {"a step below 1 ms", 0, 0, 300, 400, 100, 0.5f, 1, kScaleNone, 1,
         {{0, 0, 0, 0}, {1, 0, 0, 1}, {1000, 60, 80, 1000}, {2510, 150, 200, 2510}}, 1000},
        // At fps 0 a frame lasts for ever: the movement goes by its speed alone,
        // and a stepped one has the shortest step.
        {"fps 0", 0, 0, 300, 400, 100, 0, 1, kScaleNone, 1, {{1000, 60, 80}, {4999, 299, 399}, {5000, kGone, 0}}, 0},
        {"fps 0, stepped", 0, 0, 300, 400, 100, 2, 1, kScaleNone, 1, {{1000, 60, 80, 1000}, {2500, 150, 200, 2500}},
         0},
        // Scale mode 1 with A = B divides by zero: the speed factor is
        // infinite, the distance not a number: the run ends at once.
        {"scale mode 1 with A = B", 0, 0, 300, 400, 100, 0, 1, kScaleByY, 1, {{0, kGone, 0}}},
        // A distance past the int32 range is still a distance: beyond the
        // path it ends the run, along a path that long it goes on.
        {"a speed that passes the int32 range", 0, 0, 300, 400, 1e12f, 0, 1, kScaleNone, 1, {{0, 0, 0}, {1, kGone, 0}}},
        {"an infinite speed", 0, 0, 300, 400, std::numeric_limits<float>::infinity(), 0, 1, kScaleNone, 1,
         {{0, kGone, 0}}},
        {"a path longer than an int32 distance", 0, 0, 0, 2000000000, 1e6f, 0, 1, kScaleNone, 1,
         {{1000, 0, 1000000}, {3000, 0, 3000000}, {100000, 0, 100000000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game().frameTime = animation_test::kStart;
        AnimationParams p;
        p.templateName = "walker";
        p.loops = c.loops;
        p.fps = c.fps;
        p.startX = c.startX;
        p.startY = c.startY;
        p.endX = c.endX;
        p.endY = c.endY;
        p.speed = c.speed;
        p.stepFactor = c.stepFactor;
        p.scaleMode = c.scaleMode;
        p.scaleA = c.scaleA;
        p.scaleB = 1;
        CAnimation* a = Play(p);
        for (const MoveRow& row : c.rows) {
            SCOPED_TRACE(row.ms);
            PassAt(row.ms);
            if (row.x == kGone) {
                EXPECT_FALSE(Alive(a));
                break;
            }
            ASSERT_TRUE(Alive(a));
            EXPECT_EQ(a->x, row.x);
            EXPECT_EQ(a->y, row.y);
            if (row.step != kAnyStep) {
                EXPECT_EQ(a->currentStep, row.step);
            }
        }
        if (Alive(a)) delete a;
    }
}

TEST_F(AnimationPassTest, AMovingAnimationCyclesItsFramesWhileItMoves) {
    Template("bird");
    AnimationParams p;
    p.templateName = "bird";
    p.loops = 1;
    p.fps = 10;
    p.firstFrame = 1;
    p.lastFrame = 4;
    p.endX = 1000;
    p.speed = 10;
    p.startX = p.startY = p.endY = 0;
    CAnimation* a = Play(p);
    std::vector<int32_t> shown;
    for (uint32_t ms = 0; ms <= 1000; ms += 100) {
        PassAt(ms);
        shown.push_back(a->currentFrame);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}));
    EXPECT_EQ(a->loops, 1);
}

TEST_F(AnimationPassTest, WithoutSpeedOrPathTheFramesCountTheRuns) {
    Template("lamp");
    struct Case {
        const char* what;
        int32_t endX;
        float speed;
        int32_t loops;
        uint32_t passMs;
        bool alive;
        int32_t frame;
    };
    const Case cases[] = {
        // start = end: not moving; frames 0..4 at 10 fps as for any still animation
        {"start point is the end point", 0, 100, 1, 300, true, 3},
        // speed 0 with a path: the movement ends at every pass
        {"speed 0, one loop: gone in its first pass", 50, 0, 1, 0, false, 0},
        {"speed 0, endless: the first frame forever", 50, 0, 0, 300, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game().frameTime = animation_test::kStart;
        AnimationParams p;
        p.templateName = "lamp";
        p.loops = c.loops;
        p.fps = 10;
        p.startX = p.startY = p.endY = 0;
        p.endX = c.endX;
        p.speed = c.speed;
        CAnimation* a = Play(p);
        // Every pass up to passMs, 100 ms apart.
        for (uint32_t ms = 0; ms <= c.passMs && Alive(a); ms += 100) PassAt(ms);
        EXPECT_EQ(Alive(a), c.alive);
        if (!Alive(a)) continue;
        EXPECT_EQ(a->currentFrame, c.frame);
        EXPECT_EQ(a->x, 0);
        delete a;
    }
}

TEST_F(AnimationPassTest, PausedAndCompositionAnimationsStandStill) {
    Template("scene");
    AnimationParams p;
    p.templateName = "scene";
    p.loops = 0;
    p.fps = 10;
    p.startX = p.startY = p.endY = 0;
    p.endX = 500;
    p.speed = 100;
    CAnimation* paused = Play(p);
    CAnimation* owned = Play(p);
    owned->ownerComposeName = "intro";
    Game().SetGroupPause("scene", true);
    PassAt(300);
    for (CAnimation* a : {paused, owned}) {
        EXPECT_EQ(a->currentFrame, 0);
        EXPECT_EQ(a->x, 0);
    }
    delete owned;

    // Resumed 500 ms after the pause began: it goes on where it stopped.
    engine.Clock().Set(Game().frameTime + 500);
    Game().SetGroupPause("scene", false);
    const uint32_t pausedFor = engine.Clock().Value() - animation_test::kStart;
    PassAt(pausedFor + 200);
    EXPECT_EQ(paused->currentFrame, 2);
    EXPECT_EQ(paused->x, 20);
}

// Group pause reads the clock, not frameTime: pauses at the clock values
// given (ms after kStart), one resume, then a pass. A matching animation is
// frozen meanwhile and then goes on as if the time since its first pause had
// not passed.
TEST_F(AnimationPassTest, GroupPauseMatchesTemplateNamesAndKeepsTheFirstPauseTime) {
    Template("scene");
    Template("other");
    struct Case {
        const char* group;
        std::vector<uint32_t> pauses;
        uint32_t resume;
        bool scenePaused, otherPaused;
    };
    const Case cases[] = {
        {"#ALL", {100}, 600, true, true},
        {"", {100}, 600, true, true},  // the empty text is in every name
        {"cen", {100}, 600, true, false},
        {"#al", {100}, 600, false, false},  // only the exact text means every group
        {"scene", {100, 300}, 600, true, false},  // the second pause keeps the first time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        Game().frameTime = animation_test::kStart;
        AnimationParams p{.loops = 0, .firstFrame = 1, .lastFrame = 10, .fps = 10};
        p.templateName = "scene";
        CAnimation* scene = Play(p);
        p.templateName = "other";
        CAnimation* other = Play(p);
        for (uint32_t ms : c.pauses) {
            engine.Clock().Set(animation_test::kStart + ms);
            Game().SetGroupPause(c.group, true);
        }
        const uint32_t firstPause = animation_test::kStart + c.pauses.front();
        PassAt(250);
        for (auto [a, paused] : {std::pair{scene, c.scenePaused}, std::pair{other, c.otherPaused}}) {
            SCOPED_TRACE(a->aniTemplate->name);
            EXPECT_EQ(a->paused, paused);
            EXPECT_EQ(a->pauseTime, paused ? firstPause : 0u);
            EXPECT_EQ(a->currentFrame, paused ? 0 : 2);  // a paused one is not advanced
        }

        engine.Clock().Set(animation_test::kStart + c.resume);
        Game().SetGroupPause(c.group, false);
        PassAt(c.resume + 140);
        for (auto [a, paused] : {std::pair{scene, c.scenePaused}, std::pair{other, c.otherPaused}}) {
            SCOPED_TRACE(a->aniTemplate->name);
            EXPECT_FALSE(a->paused);
            EXPECT_EQ(a->pauseTime, 0u);
            const uint32_t lost = paused ? c.resume - c.pauses.front() : 0;
            EXPECT_EQ(a->startTime, animation_test::kStart + lost);
            // 740 ms after the start, less the time it was paused, at 100 ms a frame.
            EXPECT_EQ(a->currentFrame, static_cast<int32_t>((c.resume + 140 - lost) / 100));
        }
        delete scene;
        delete other;
    }
}

TEST_F(AnimationPassTest, AnimationsEndingInTheSamePassAreAllDestroyed) {
    Template("spark");
    AnimationParams p;
    p.templateName = "spark";
    p.loops = 1;
    p.fps = 10;
    p.firstFrame = p.lastFrame = 1;
    CAnimation* a = Play(p);
    CAnimation* b = Play(p);
    p.loops = 0;
    CAnimation* keeper = Play(p);
    CAnimation* c = Play({.templateName = "spark", .loops = 1, .firstFrame = 1, .lastFrame = 1, .fps = 10});
    PassAt(100);
    EXPECT_FALSE(Alive(a));
    EXPECT_FALSE(Alive(b));
    EXPECT_FALSE(Alive(c));
    EXPECT_TRUE(Alive(keeper));
}

TEST_F(AnimationPassTest, TheLastRunReleasesTheScenarioThatWaits) {
    Template("door");
    auto* waiter = new Scenario("waiter", false, 1);
    Game().currentScenario = waiter;
    CAnimation* a =
        Play({.templateName = "door", .wait = true, .loops = 1, .firstFrame = 1, .lastFrame = 2, .fps = 10});
    Game().currentScenario = nullptr;
    EXPECT_TRUE(waiter->waiting);
    PassAt(199);
    EXPECT_TRUE(waiter->waiting);
    PassAt(200);
    EXPECT_FALSE(Alive(a));
    EXPECT_FALSE(waiter->waiting);
    delete waiter;
}

// A movement too fast for an int32 distance ends, and releases the scenario
// that waits for it; with more loops each pass ends one run.
TEST_F(AnimationPassTest, AMovementPastTheInt32RangeEndsAndReleasesItsWaiter) {
    Template("door");
    auto* waiter = new Scenario("waiter", false, 1);
    Game().currentScenario = waiter;
    CAnimation* a = Play({.templateName = "door", .wait = true, .loops = 1, .startX = 0, .startY = 0, .endX = 300,
                          .endY = 400, .speed = 1e12f});
    CAnimation* looping =
        Play({.templateName = "door", .loops = 3, .startX = 0, .startY = 0, .endX = 300, .endY = 400, .speed = 1e12f});
    Game().currentScenario = nullptr;
    PassAt(5);
    EXPECT_FALSE(Alive(a));
    EXPECT_FALSE(waiter->waiting);
    ASSERT_TRUE(Alive(looping));
    EXPECT_EQ(looping->loops, 2);
    PassAt(10);
    PassAt(15);
    EXPECT_FALSE(Alive(looping));
    delete waiter;
}

TEST_F(AnimationPassTest, ARunBegunAtAStartFrameGoesOnFromItThenRestartsAtTheFirstFrame) {
    Template("wheel");
    // The frames shown, passes 10 ms apart, each change once.
    const auto framesShown = [this](CAnimation* a) {
        std::vector<int32_t> shown;
        for (uint32_t ms = 0; ms <= 1000; ms += 10) {
            PassAt(ms);
            if (shown.empty() || shown.back() != a->currentFrame) shown.push_back(a->currentFrame);
        }
        return shown;
    };
    AnimationParams p{.templateName = "wheel", .loops = 0, .firstFrame = 1, .lastFrame = 5, .fps = 10,
                      .startFrame = 4};
    const std::vector<int32_t> expected{3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3};
    CAnimation* still = Play(p);
    EXPECT_EQ(framesShown(still), expected);
    delete still;

    p.startX = p.startY = p.endY = 0;
    p.endX = 1000;
    p.speed = 10;
    Game().frameTime = animation_test::kStart;
    CAnimation* moving = Play(p);
    EXPECT_EQ(framesShown(moving), expected);
    delete moving;
}

// An input device whose mouse stands where the test puts it.
class StillMouse final : public VInputDevice {
public:
    bool Init() override { return true; }
    void Release() override {}
    bool IsDown(int32_t) override { return false; }
    int32_t HitCount(int32_t) override { return 0; }
    void GetMouseXY(int32_t& x, int32_t& y) override {
        x = mouseX;
        y = mouseY;
    }
    void GetMouseSpeed(int32_t& x, int32_t& y) override { x = y = 0; }
    bool IsMouseDown(int32_t) override { return false; }
    int32_t MouseHitCount(int32_t) override { return 0; }
    void Update() override {}
    void SetMouseMargins(int32_t x, int32_t y) override {
        marginX = x;
        marginY = y;
    }
    int32_t mouseX = 0, mouseY = 0;
    int32_t marginX = 0, marginY = 0;
};

TEST_F(AnimationPassTest, TheCursorFollowsTheMouseByItsOffset) {
    Template("Cursor_arrow");
    auto* mouse = new StillMouse;
    mouse->mouseX = 100;
    mouse->mouseY = 50;
    delete Game().inputDevice;
    Game().inputDevice = mouse;

    // No cursor yet: the input device is not asked.
    PassAt(0);
    EXPECT_EQ(mouse->marginX, 0);

    CAnimation* cursor = PlaceCursor("Cursor_arrow");
    Game().cursorOffsetX = Game().cursorOffsetY = -8;
    PassAt(10);
    EXPECT_EQ(cursor->x, 92);
    EXPECT_EQ(cursor->y, 42);
    EXPECT_EQ(mouse->marginX, 8);
    EXPECT_EQ(mouse->marginY, 8);
    EXPECT_EQ(Game().FindAnimation(kCursorName, true), cursor);
}

}  // namespace
