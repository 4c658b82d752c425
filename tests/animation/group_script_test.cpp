// The group script functions as scripts call them: the layer a group name
// places animations in, dropping the mapping, and pausing and resuming a group
// of animations and scenarios.
#include "animation_fixture.h"

#include "core/scenario.h"

#include <gtest/gtest.h>

namespace {

using animation_test::AnimationTest;

class GroupScriptTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        Data("strip.at", animation_test::At30Strip(4, false));
    }
    // The layer an animation of the template lands in, -1 when it enters none.
    int32_t PlacedLayer(const std::string& templateName) {
        engine.Lua("playAni('" + templateName + "', false, 0, true, 1, 1, 2, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'probe')");
        const CAnimation* probe = Game().FindAnimation("probe", false);
        const int32_t layer = probe ? probe->layer : -1;
        engine.Lua("killAniOne('probe')");
        return layer;
    }
};

TEST_F(GroupScriptTest, AGroupNameMapsToTheLayerItWasFirstGiven) {
    for (const char* t : {"HeroWalk", "Door", "HeroDoor"}) engine.Lua(std::string("createAni('") + t + "', 'strip.at', 1, 1, 2)");
    EXPECT_EQ(Call("setGroupLayer('Hero', 3)"), 1);
    EXPECT_EQ(Call("setGroupLayer('Hero', 5)"), 1);  // kept at 3
    EXPECT_EQ(Call("setGroupLayer('Door', 2)"), 1);
    EXPECT_EQ(Game().groupLayers.at("Hero"), 3);
    EXPECT_EQ(PlacedLayer("HeroWalk"), 3);
    // Both groups are in HeroDoor: the last in the names' order, Hero, decides.
    EXPECT_EQ(PlacedLayer("HeroDoor"), 3);
    EXPECT_EQ(PlacedLayer("Door"), 2);

    engine.Lua("playAni('HeroWalk', false, 0, true, 1, 1, 2, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'stays')");
    EXPECT_EQ(Call("killGroupLayer('ignored', 'Hero')"), 0);  // the last argument
    EXPECT_EQ(Game().groupLayers.count("Hero"), 0u);
    // Placed animations stay where they are; new ones of that group only find Door.
    ASSERT_NE(Game().FindAnimation("stays", false), nullptr);
    EXPECT_EQ(Game().FindAnimation("stays", false)->layer, 3);
    EXPECT_EQ(PlacedLayer("HeroWalk"), -1);
    EXPECT_EQ(PlacedLayer("HeroDoor"), 2);
    EXPECT_EQ(Call("killGroupLayer()"), 0);
    EXPECT_EQ(Game().groupLayers.size(), 2u);  // Cursor and Door
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(GroupScriptTest, SetGroupPauseStopsAGroupUntilItIsResumed) {
    Game().SetGroupLayer("", 1);
    engine.Lua(R"(
createAni('Hero', 'strip.at', 1, 4, 1, 0, 0, 0, 0, 0, 10)
createAni('Door', 'strip.at', 1, 4, 1, 0, 0, 0, 0, 0, 10)
playAni('Hero', false, 0, true, 1, 4, 1, 0, 0, 0, 0, 0, 10, 9999999, 0, '', '', 'hero')
playAni('Door', false, 0, true, 1, 4, 1, 0, 0, 0, 0, 0, 10, 9999999, 0, '', '', 'door')
function HeroThinks() thoughts = (thoughts or 0) + 1 end
playScn('HeroThinks')
)");
    CAnimation* hero = Game().FindAnimation("hero", false);
    CAnimation* door = Game().FindAnimation("door", false);
    engine.Clock().Set(animation_test::kStart + 150);
    EXPECT_EQ(Call("setGroupPause('Hero', true)"), -1);  // no result
    EXPECT_TRUE(hero->paused);
    EXPECT_FALSE(door->paused);
    EXPECT_TRUE(Game().scenarios.front()->groupPaused);

    PassAt(250);
    EXPECT_EQ(hero->currentFrame, 0);  // frozen where it was at its last pass
    EXPECT_EQ(door->currentFrame, 2);
    // Resumed 400 ms after the pause: its clock moves on by that much.
    engine.Clock().Set(animation_test::kStart + 550);
    Call("setGroupPause('Hero', false)");
    EXPECT_FALSE(hero->paused);
    EXPECT_FALSE(Game().scenarios.front()->groupPaused);
    PassAt(650);
    EXPECT_EQ(hero->currentFrame, 2);
    // Without the flag a group is resumed.
    Call("setGroupPause('#ALL', true)");
    EXPECT_TRUE(door->paused);
    Call("setGroupPause('#ALL')");
    EXPECT_FALSE(door->paused);
}

}  // namespace
