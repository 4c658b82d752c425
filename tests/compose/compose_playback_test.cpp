// Playing compositions: the element animations a play makes and where each
// frame places them (nested compositions following their parent), masks,
// jumps and ranges, what stopping takes away, and frame scripts that stop,
// kill, create or play compositions in the middle of a pass.
#include "compose_fixture.h"

#include "animation/animation.h"
#include "core/scenario.h"
#include "platform/gfx/matrix.h"

#include <cmath>

namespace compose_test {
namespace {

namespace gfx = platform::gfx;

CmpElementCell Cell(int32_t frame, float x, float y) {
    CmpElementCell c;
    c.frame = frame;
    c.x = x;
    c.y = y;
    return c;
}

// Two frames of 100 ms. Element 0 (id 1): the layer "arm" of figure.at
// (images 5 to 7); element 1 (id 2): the whole file, hidden in frame 1;
// element 2 (id 3): a nested composition with one whole-file element.
CmpFile Figure() {
    CmpFile file;
    file.frames = {{100, ""}, {100, ""}};
    CmpElementCell arm = Cell(2, 10, 20);
    arm.scaleX = 2.0f;
    arm.scaleY = 0.5f;
    arm.rotation = 30.0f;
    arm.pivotX = 3;
    arm.pivotY = 4;
    arm.alpha = 128;
    file.elements = {{.file = "figure.at", .layer = "arm", .id = 1, .cells = {arm, Cell(0, 11, 21)}},
                     {.file = "figure.at", .id = 2, .cells = {Cell(9, 5, 6), Cell(-1, 0, 0)}},
                     {.file = "puppet.cmp", .id = 3, .cells = {Cell(1, 100, 50), Cell(0, 0, 0)}}};
    return file;
}

CmpFile Puppet() {
    CmpFile file;
    file.frames = {{100, ""}, {100, ""}};
    file.elements = {{.file = "figure.at", .id = 0, .cells = {Cell(1, 1, 2), Cell(4, 7, 8)}}};
    return file;
}

gfx::Vector3 Through(float x, float y, const gfx::Matrix& m) { return gfx::TransformCoord({x, y, 0.0f}, m); }

class PlaybackTest : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        Data("puppet.cmp", WriteTextCmp(Puppet()));
        Data("figure.cmp", WriteTextCmp(Figure()));
        Game().SetGroupLayer("", 1);
    }
    CAnimation* Ani(const std::string& name) { return Game().FindAnimation(name, false); }
    // Frames run through the frame loop, 10 ms apart.
    void Frames(int count) { EXPECT_EQ(engine.RunFrames(count), count) << engine.ConsoleLog(); }
};

TEST_F(PlaybackTest, ElementsArePlacedFromTheirCellsInsideTheComposition) {
    CCompose* c = Register(Load("F", "figure.cmp"));
    ComposePlayValues v;
    v.startX = v.endX = 300;
    v.startY = v.endY = 200;
    v.layerBase = 4;
    v.scaleX = v.scaleY = 2.0f;
    v.rotation = 90.0f;
    v.pivotX = 10;
    v.pivotY = 5;
    c->Play(v, "onFigure");
    ASSERT_TRUE(c->playing) << engine.ConsoleLog();

    CAnimation* arm = Ani("F#ani_0");
    CAnimation* whole = Ani("F#ani_1");
    CAnimation* inner = Ani("F#3#ani_0");
    ASSERT_TRUE(arm && whole && inner);
    // A top-level composition puts each element on its own GroupLayer; its
    // nested composition puts all of its own on the parent element's.
    EXPECT_EQ(arm->subLayer, 1 + 4);
    EXPECT_EQ(whole->subLayer, 2 + 4);
    EXPECT_EQ(inner->subLayer, 3 + 4);
    for (CAnimation* a : {arm, whole, inner}) {
        EXPECT_EQ(a->handlerName, "onFigure");
        EXPECT_EQ(a->scaleMode, kScaleFixed);
    }
    EXPECT_EQ(arm->ownerComposeName, "F");
    EXPECT_EQ(inner->ownerComposeName, "F#3");

    // The cell: the layer's first image + the cell's frame, truncated
    // positions, the cell's scale, turn, pivot and alpha.
    EXPECT_TRUE(arm->visible);
    EXPECT_EQ(arm->currentFrame, 5 + 2);
    EXPECT_EQ(arm->x, 10);
    EXPECT_EQ(arm->y, 20);
    EXPECT_EQ(arm->pivotX, 3);
    EXPECT_EQ(arm->pivotY, 4);
    EXPECT_FLOAT_EQ(arm->scaleA, 2.0f);
    EXPECT_FLOAT_EQ(arm->scaleB, 0.5f);
    EXPECT_FLOAT_EQ(arm->rotation, 30.0f);
    EXPECT_EQ(arm->alpha, 128);
    EXPECT_EQ(whole->currentFrame, 9);

    // The composition's pivot lands on its position, and it turns and scales about it.
    const gfx::Vector3 pivot = Through(10, 5, arm->composeTransform);
    EXPECT_NEAR(pivot.x, 300.0f, 1e-3f);
    EXPECT_NEAR(pivot.y, 200.0f, 1e-3f);
    const gfx::Vector3 right = Through(11, 5, arm->composeTransform);
    EXPECT_NEAR(right.x, 300.0f, 1e-3f);
    EXPECT_NEAR(right.y, 202.0f, 1e-3f);
    const gfx::Vector3 back = Through(right.x, right.y, arm->composeInverse);
    EXPECT_NEAR(back.x, 11.0f, 1e-3f);
    EXPECT_NEAR(back.y, 5.0f, 1e-3f);

    // The puppet: its frame and placement from the parent's cell, inside the parent's placement.
    CCompose* puppet = FindCompose("F#3");
    ASSERT_NE(puppet, nullptr);
    EXPECT_FALSE(puppet->playing);
    EXPECT_EQ(puppet->currentFrame, 1);
    EXPECT_EQ(puppet->x, 100);
    EXPECT_EQ(inner->currentFrame, 4);
    EXPECT_EQ(inner->x, 7);
    const gfx::Vector3 puppetOrigin = Through(0, 0, inner->composeTransform);
    const gfx::Vector3 expected = Through(100, 50, arm->composeTransform);
    EXPECT_NEAR(puppetOrigin.x, expected.x, 1e-3f);
    EXPECT_NEAR(puppetOrigin.y, expected.y, 1e-3f);

    // Frame 1: the hidden cell hides the whole-file element; the puppet follows.
    Game().frameTime += 100;
    Game().ProcessComposes();
    EXPECT_EQ(c->currentFrame, 1);
    EXPECT_FALSE(whole->visible);
    EXPECT_EQ(whole->currentFrame, -1);
    EXPECT_EQ(arm->currentFrame, 5);
    EXPECT_EQ(inner->currentFrame, 1);

    // A mask: "0" hides its element, anything else shows it, and elements
    // beyond it stay shown; a hidden nested element hides the puppet's.
    c->SetMask("1x0");
    EXPECT_TRUE(arm->visible);
    EXPECT_FALSE(c->elements[2].shown);
    c->UpdateElements(gfx::Identity());
    EXPECT_FALSE(inner->visible);
    EXPECT_FALSE(puppet->elements[0].shown);
    c->ResetMask();
    EXPECT_TRUE(puppet->elements[0].shown);

    // Stopping takes every element animation away, the puppet's too.
    c->Stop();
    EXPECT_EQ(Ani("F#ani_0"), nullptr);
    EXPECT_EQ(Ani("F#3#ani_0"), nullptr);
    for (const auto& layer : Game().aniLayers)
        for (const auto& slots : layer) EXPECT_TRUE(slots.empty());
    // Placing a stopped composition places nothing and reports nothing.
    c->x = 7;
    c->UpdateElements(gfx::Identity());
    EXPECT_FALSE(Game().halted);
}

TEST_F(PlaybackTest, APuppetPlayedByItsOwnNameKeepsOneAnimationPerElement) {
    CCompose* c = Register(Load("F", "figure.cmp"));
    c->Play({}, "");
    CCompose* puppet = FindCompose("F#3");
    ASSERT_NE(puppet, nullptr);
    // Its own play puts it on GroupLayer 0, among the animations that enter no slot list.
    puppet->Play({}, "");
    int named = 0;
    for (const auto& layer : Game().aniLayers)
        for (const auto& slots : layer)
            for (const CAnimation* a : slots) named += a->name == "F#3#ani_0" ? 1 : 0;
    for (const CAnimation* a : Game().unplacedAnimations) named += a->name == "F#3#ani_0" ? 1 : 0;
    EXPECT_EQ(named, 1);
    c->Stop();
    EXPECT_TRUE(Game().unplacedAnimations.empty());
    for (const auto& layer : Game().aniLayers)
        for (const auto& slots : layer) EXPECT_TRUE(slots.empty());
}

TEST_F(PlaybackTest, JumpsRangesAndBadFramesAreReported) {
    CCompose* c = Register(Load("F", "figure.cmp"));
    ComposePlayValues v;
    // Frames the composition does not have are refused, and nothing plays.
    for (int32_t first : {0, 3}) {
        v.firstFrame = first;
        c->Play(v, "");
        EXPECT_FALSE(c->playing);
    }
    EXPECT_TRUE(Reported("CCompose::Play error: Frame -1 of F not in range [0... 1]!"));
    EXPECT_TRUE(Reported("CCompose::Play error: Frame 2 of F not in range [0... 1]!"));
    EXPECT_EQ(Ani("F#ani_0"), nullptr);
    v.firstFrame = kComposeDefault;
    c->Play(v, "");
    c->Play(v, "");
    EXPECT_TRUE(Reported("CCompose F already played\n"));

    c->SetFrames(0, kComposeDefault, kComposeDefault);
    EXPECT_TRUE(Reported("CCompose::SetFrames error: Frame -1 not in range [0... 1]!\n"));
    c->SetFrameTime(3, 10);
    EXPECT_TRUE(Reported("Atempt To set FPS for wrong frame 2 out of range 0 1"));
    c->SetFrameTime(2, 10);
    EXPECT_EQ(c->frames[1].time, 10);

    // The animation of an element goes (its creator's kill cascade, say):
    // the next placement says so, by the animation's name.
    delete Ani("F#ani_1");
    c->UpdateElements(gfx::Identity());
    EXPECT_TRUE(Reported("Compose F cant find his ani F#ani_1 . Maybe somebody already killed it."));
    c->Stop();

    // A layer element whose cell shows an image beyond the file.
    c->elementCells[0].frame = 5;  // 5 + 5 > the 10 frames' last
    c->Play(v, "");
    EXPECT_TRUE(Reported("CurrentFrame 10 out of range."));
}

TEST_F(PlaybackTest, FrameScriptsMayStopKillCreateAndPlayCompositionsInThePass) {
    // A: its frame 1 kills B (after it in the list) and makes and plays D;
    // B would write `b`; C, frame 1, kills itself; E, frame 1, stops itself
    // and is played again; F's start frame kills F in the sound pass.
    auto timeline = [](const std::string& second, const std::string& first = "") {
        CmpFile file;
        file.frames = {{100, first}, {20, second}, {100, ""}};
        file.elements = {{.file = "figure.at", .id = 1, .cells = {Cell(0, 0, 0), Cell(1, 0, 0), Cell(2, 0, 0)}}};
        return WriteTextCmp(file);
    };
    Data("a.cmp", timeline("killCmp('B') createCmp('D', 'd.cmp') playCmp('D', 0, 0, 0, 0, 1, 3, 1, 1)"));
    Data("b.cmp", timeline("b = currentFrameOfB"));
    Data("c.cmp", timeline("killCmp('C') c = 1"));
    Data("d.cmp", timeline("d = 1"));
    Data("e.cmp", timeline("stopCmp('E') playCmp('E', 0, 0, 0, 0, 1, 3, 1, 0) e = (e or 0) + 1"));
    Data("f.cmp", timeline("", "killCmp('F') f = 1"));
    engine.Lua(R"(
        for _, n in ipairs({'A', 'B', 'C', 'E', 'F'}) do
            createCmp(n, string.lower(n) .. '.cmp')
            playCmp(n, 0, 0, 0, 0, 1, 3, 1, 0)
        end
    )");
    Frames(12);
    EXPECT_EQ(FindCompose("B"), nullptr);
    EXPECT_EQ(FindCompose("C"), nullptr);
    EXPECT_EQ(FindCompose("F"), nullptr);
    EXPECT_TRUE(engine.IsNil("b"));
    EXPECT_EQ(engine.Number("c"), 1);
    EXPECT_EQ(engine.Number("f"), 1);
    // D was made and played by A's script; E's replay started afresh.
    ASSERT_NE(FindCompose("D"), nullptr);
    EXPECT_TRUE(FindCompose("D")->playing);
    EXPECT_TRUE(FindCompose("E")->playing);
    EXPECT_GE(engine.Number("e"), 1);
    EXPECT_FALSE(Game().halted) << engine.ConsoleLog();
}

TEST_F(PlaybackTest, KillingAComposeOrItsPlayerReleasesWaitingScenarios) {
    Data("short.cmp", WriteTextCmp(Puppet()));
    engine.Lua(R"(
        createCmp('S', 'short.cmp')
        function waiter() playCmp('S', 0, 0, 0, 0, 1, 2, 1, 0, true) released = 1 end
        playScn('waiter', 0, 1)
    )");
    Frames(3);
    EXPECT_TRUE(engine.IsNil("released"));
    EXPECT_TRUE(FindCompose("S")->playing);
    engine.Lua("killCmp('S')");
    Frames(2);
    EXPECT_EQ(engine.Number("released"), 1);
}

}  // namespace
}  // namespace compose_test
