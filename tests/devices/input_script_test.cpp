// The input script functions in a running game: what a scenario sees frame by
// frame when keys and the mouse are injected, and the end of a halted game on Return.
#include "devices/fake_graphic_device.h"
#include "platform/input/input.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

namespace {

using testing_support::EngineFixture;
using testing_support::OpenInputOnFakeGraphics;

constexpr uint8_t kScanReturn = 0x1C;

// Starts the game with an input device opened on a fake 800 x 600 window.
void StartWithInput(EngineFixture& engine, const std::string& startup) {
    platform::input::ClearSimulations();
    engine.Game().Init();
    ASSERT_TRUE(OpenInputOnFakeGraphics(engine.Game(), 800, 600));
    engine.WriteStartup(startup);
    ASSERT_TRUE(engine.Game().InitScript());
}

TEST(InputScript, ScenariosSeeTheSnapshotOfThePreviousFrame) {
    EngineFixture engine;
    // One line per frame of what the functions answer (tostring shows the types:
    // booleans print as true/false).
    StartWithInput(engine, R"(
        trace = ""
        function probe()
            local x, y = mouseXY()
            local sx, sy = mouseXYSpeed()
            trace = trace .. string.format("%s %s %s %s %s %s | %s %s %s | %d %d %d %d\n",
                tostring(keyHit(50)), tostring(keyDown(50)),
                tostring(keyHit(15)), tostring(mouseHit(15)),
                tostring(keyDown(15)), tostring(mouseDown(15)),
                tostring(mouseHit(3)), tostring(mouseDown(3)), tostring(keyDown(95)),
                x, y, sx, sy)
        end
        playScn("probe", 0, 0)
    )");
    engine.onFrame = [](int frame) {
        using namespace platform::input;
        if (frame == 0) {
            InjectKey(kScanReturn, true);  // and held from now on
            InjectMouseButton(0, true);
            InjectMouseButton(0, false);
            InjectMouseMotion(3, 0);
            InjectMouseMotion(4, 0);
        }
        if (frame == 2) {
            InjectMouseButton(0, true);  // held into frame 3
            InjectMouseMotion(0, 5);
        }
    };
    engine.RunFrames(5);
    EXPECT_EQ(engine.String("trace"),
              "0 false 0 0 false false | 0 false false | 0 0 0 0\n"
              "1 true 1 1 false false | 0 false false | 14 0 8 0\n"
              "0 true 0 0 false false | 0 false false | 14 0 0 0\n"
              "0 true 1 1 true true | 0 false false | 14 10 0 10\n"
              "0 true 0 0 true true | 0 false false | 14 10 0 0\n");
}

TEST(InputScript, WithoutAnInputDeviceNothingIsPressed) {
    EngineFixture engine;
    engine.Game().Init();
    engine.Game().inputDevice->Release();
    delete engine.Game().inputDevice;
    engine.Game().inputDevice = nullptr;
    engine.WriteStartup(R"(
        a = keyHit(50) b = keyDown(50) c = mouseHit(15) d = mouseDown(15)
        x, y = mouseXY() sx, sy = mouseXYSpeed()
    )");
    ASSERT_TRUE(engine.Game().InitScript());
    EXPECT_EQ(engine.Number("a"), 0);
    EXPECT_FALSE(engine.Boolean("b"));
    EXPECT_EQ(engine.Number("c"), 0);
    EXPECT_FALSE(engine.Boolean("d"));
    EXPECT_EQ(engine.Number("x"), 0);
    EXPECT_EQ(engine.Number("sy"), 0);
}

TEST(InputScript, ReturnEndsAHaltedGame) {
    EngineFixture engine;
    engine.CreateConsole();
    StartWithInput(engine, R"(
        function failing() playScn("child", 0, 1, "", nil) end
        playScn("failing", 0, 1)
    )");
    engine.onFrame = [](int frame) {
        // The game halts in its first frame; another key does not end it.
        if (frame == 3) platform::input::InjectKey(0x1E, true);
        if (frame == 5) platform::input::InjectKey(kScanReturn, true);
    };
    const int frames = engine.RunFrames(20);
    EXPECT_TRUE(engine.Game().halted);
    EXPECT_TRUE(engine.EndedByGame());
    EXPECT_EQ(frames, 6);  // the frame that read the Return was the last
}

}  // namespace
