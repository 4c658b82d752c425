// playStreamAni as scripts call it: its sixteen arguments by position with
// their defaults, the GroupLayer report, a caller that waits going on in the
// next scenario pass, and the game owning what it made until its creator's
// kill cascade or shutdown.
#include "animation_fixture.h"

#include "devices/graphic_device.h"
#include "devices/texture_loader.h"
#include "platform/gfx/texture.h"
#include "resources/stream_animation.h"
#include "support/plain_image_writer.h"
#include "support/stream_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using animation_test::AnimationTest;
using namespace testing_support;

constexpr uint32_t kFrame0 = 0xFF102030u;
constexpr uint32_t kFrame1 = 0xFF405060u;

// The top-left texel of a sequence's texture (0 without one).
uint32_t TopLeft(const CStreamAnimation::Sequence& sequence) {
    uint32_t value = 0;
    if (sequence.texture && sequence.texture->texture)
        sequence.texture->texture->Level(0)->ReadArgb(platform::gfx::Rect{0, 0, 1, 1}, &value, 1);
    return value;
}

class StreamAnimationScriptTest : public AnimationTest {
protected:
    explicit StreamAnimationScriptTest(bool openDevice = true) : openDevice_(openDevice) {}

    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        if (openDevice_) {
            ASSERT_TRUE(Game().graphicDevice->Init(64, 48, false, false, "stream", nullptr, nullptr));
        }
        Data("frames.dat",
             EncodeStreamData({EncodePng(SolidPicture(2, 2, kFrame0)), EncodePng(SolidPicture(4, 2, kFrame1))}));
        Data("door.txt", StreamDescription("frames.dat;", 2, 2, {0, 1, 1, 0}));
    }
    std::string Log() const { return engine.ConsoleLog(); }
    CStreamAnimation* Named(const std::string& name) {
        for (CStreamAnimation* a : Game().streamAnimations)
            if (a->name == name) return a;
        return nullptr;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (CStreamAnimation* a : Game().streamAnimations) names.push_back(a->name);
        return names;
    }

private:
    bool openDevice_;
};

TEST_F(StreamAnimationScriptTest, ArgumentsArePassedInTheirOrder) {
    EXPECT_EQ(Call("playStreamAni('door', 'door.txt', false, 3, true, 10, 5, 2, 11, 12, 13, 14, 50, 25, 1, 0.5)"), 0);
    CStreamAnimation* a = Named("door");
    ASSERT_NE(a, nullptr) << Log();
    EXPECT_FALSE(a->wait);
    EXPECT_EQ(a->loops, 3);
    EXPECT_TRUE(a->visible);
    EXPECT_EQ(a->firstFrame, 10);
    EXPECT_EQ(a->lastFrame, 5);
    EXPECT_EQ(a->forward, 0);
    EXPECT_EQ(a->startX, 11);
    EXPECT_EQ(a->startY, 12);
    EXPECT_EQ(a->endX, 13);
    EXPECT_EQ(a->endY, 14);
    EXPECT_EQ(a->speed, 50.0f);
    EXPECT_EQ(a->msPerFrame, 40.0f);
    EXPECT_EQ(a->currentFrame, 1);
    EXPECT_EQ(a->stepFactor, 0.5f);
    ASSERT_EQ(a->sequences.size(), 2u);
    // Lists {0, 1} and {1, 0}: entry 1 of each.
    EXPECT_EQ(a->sequences[0].position, 1);
    EXPECT_EQ(TopLeft(a->sequences[0]), kFrame1);
    EXPECT_EQ(TopLeft(a->sequences[1]), kFrame0);

    // Not given: 9999999 everywhere but the start frame, which is the first entry.
    EXPECT_EQ(Call("playStreamAni('plain', 'door.txt')"), 0);
    CStreamAnimation* plain = Named("plain");
    ASSERT_NE(plain, nullptr) << Log();
    EXPECT_FALSE(plain->wait);
    EXPECT_FALSE(plain->visible);
    EXPECT_EQ(plain->loops, 9999999);
    EXPECT_EQ(plain->firstFrame, 9999999);
    EXPECT_EQ(plain->lastFrame, 9999999);
    EXPECT_EQ(plain->x, 9999999);
    EXPECT_EQ(plain->endY, 9999999);
    EXPECT_EQ(plain->speed, 9999999.0f);
    EXPECT_EQ(plain->msPerFrame, 1000.0f / 9999999.0f);
    EXPECT_EQ(plain->stepFactor, 9999999.0f);
    EXPECT_EQ(plain->currentFrame, 0);
    EXPECT_EQ(plain->sequences[1].position, 0);
    EXPECT_EQ(TopLeft(plain->sequences[0]), kFrame0);
    EXPECT_EQ(TopLeft(plain->sequences[1]), kFrame1);
    // 9999999 given as the start frame means the same; a nil that is there reads as 0.
    Call("playStreamAni('given', 'door.txt', false, 1, true, 1, 1, 1, 0, 0, 0, 0, 0, 1, 9999999)");
    Call("playStreamAni('nil', 'door.txt', false, 1, true, 1, 1, 1, 0, 0, 0, 0, 0, 1, nil)");
    for (const char* name : {"given", "nil"}) {
        ASSERT_NE(Named(name), nullptr) << name << Log();
        EXPECT_EQ(Named(name)->currentFrame, 0) << name;
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(StreamAnimationScriptTest, GroupLayer0IsReportedAndTheAnimationMadeAllTheSame) {
    EXPECT_EQ(Call("playStreamAni('zero', 'door.txt', false, 1, true, 1, 1, 0)"), 0);
    EXPECT_NE(Log().find("GroupLayer cannot be 0 for animation zero \n"), std::string::npos) << Log();
    EXPECT_NE(Named("zero"), nullptr);
    // Without arguments there is no GroupLayer to test, and no description.
    Game().ClearConsole();
    EXPECT_EQ(Call("playStreamAni()"), 0);
    EXPECT_EQ(Log().find("GroupLayer"), std::string::npos) << Log();
    EXPECT_NE(Log().find("CStreamAnimation::  Cant Find CStreamAnimation: \n"), std::string::npos) << Log();
    EXPECT_EQ(Game().streamAnimations.size(), 1u);
}

TEST_F(StreamAnimationScriptTest, AWaitingCallerGoesOnInTheNextScenarioPass) {
    engine.onFrame = [this](int frame) { engine.Lua("frame = " + std::to_string(frame)); };
    engine.Lua(R"(
function waits()
    calledAt = frame
    playStreamAni('door', 'door.txt', true, 1, true, 1, 1, 1)
    resumedAt = frame
end
function doesNotWait()
    playStreamAni('other', 'door.txt', false, 1, true, 1, 1, 1)
    wentOnAt = frame
end
playScn('waits', 0, 1)
playScn('doesNotWait', 0, 1)
)");
    engine.RunFrames(4);
    EXPECT_EQ(engine.Number("calledAt"), 0);
    EXPECT_EQ(engine.Number("resumedAt"), 1);
    EXPECT_EQ(engine.Number("wentOnAt"), 0);
    // Each call made one animation, and both scenarios ran to their ends.
    EXPECT_EQ(Names(), (std::vector<std::string>{"door", "other"}));
    EXPECT_TRUE(Game().scenarios.empty());
    EXPECT_EQ(Log(), "");
}

TEST_F(StreamAnimationScriptTest, TheGameOwnsThemUntilTheirCreatorsKillCascadeOrShutdown) {
    engine.Lua(R"(
function makerA() playStreamAni('fromA', 'door.txt', false, 1, true, 1, 1, 1) pause(100000) end
function makerB() playStreamAni('fromB', 'door.txt', false, 1, true, 1, 1, 1) pause(100000) end
function passer() playStreamAni('passing', 'door.txt', false, 1, true, 1, 1, 1) end
function killer() pause(15) killScn('makerA', true) killScnOne('b') end
playScn('makerA', 0, 1)
playScn('makerB', 0, 1, 'b')
playScn('passer', 0, 1)
playScn('killer', 0, 1)
playStreamAni('fromStart', 'door.txt', false, 1, true, 1, 1, 1)
)");
    ASSERT_EQ(Game().streamAnimations.size(), 1u);
    EXPECT_EQ(Game().streamAnimations[0]->creator, nullptr);
    engine.RunFrames(1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"fromStart", "fromA", "fromB", "passing"}));
    // The passer's run is over: what it made no longer points at it.
    EXPECT_EQ(Named("passing")->creator, nullptr);
    EXPECT_NE(Named("fromA")->creator, nullptr);

    engine.RunFrames(3);
    // makerA went with its cascade, and what it made with it; makerB went
    // without one, and what it made stays, no longer linked to it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"fromStart", "fromB", "passing"}));
    EXPECT_EQ(Named("fromB")->creator, nullptr);
    EXPECT_EQ(Log(), "");
    // Shutdown frees the rest (the sanitizer build checks that nothing leaks).
    engine.Shutdown();
}

class StreamAnimationScriptWithoutDeviceTest : public StreamAnimationScriptTest {
protected:
    StreamAnimationScriptWithoutDeviceTest() : StreamAnimationScriptTest(false) {}
};

TEST_F(StreamAnimationScriptWithoutDeviceTest, BeforeSetGraphicsNoTextureCanBeMade) {
    EXPECT_EQ(Call("playStreamAni('door', 'door.txt', false, 1, true, 1, 1, 1)"), 0);
    EXPECT_NE(Log().find("CStreamAnimation:: door Cant Create Texture\n"), std::string::npos) << Log();
    EXPECT_TRUE(Game().streamAnimations.empty());
}

}  // namespace
