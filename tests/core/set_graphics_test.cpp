// setGraphics opens the devices in order and reports with a number.
#include "core/console.h"
#include "core/game.h"
#include "devices/graphic_device.h"
#include "platform/input/input.h"
#include "platform/window/window.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using testing_support::EngineFixture;

namespace {

TEST(SetGraphics, OpensEveryDeviceAndReturnsTheNumberOne) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("r = setGraphics(0, 320, 240, 0, 'Test', 5, {}) kind = type(r)"));
    CGame& game = engine.Game();
    EXPECT_EQ(engine.Number("r"), 1);
    EXPECT_EQ(engine.String("kind"), "number");
    ASSERT_NE(game.graphicDevice->GetD3DDevice(), nullptr);
    int32_t w = 0, h = 0;
    game.graphicDevice->GetWindowSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_NE(game.console, nullptr);
    EXPECT_FALSE(game.quitRequested);
    EXPECT_EQ(engine.RunFrames(3), 3);
}

// A game may call setGraphics again (another size, say): the devices open
// anew, the input device follows the new window and the game runs on.
TEST(SetGraphics, ASecondCallOpensTheDevicesAgain) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(R"(
        first = setGraphics(0, 320, 240, 0, 'One')
        second = setGraphics(0, 640, 480, 0, 'Two')
        function watch() while true do if keyHit(50) > 0 then hit = 1 end pause(0) end end
        playScn('watch', 0, 1)
    )"));
    CGame& game = engine.Game();
    EXPECT_EQ(engine.Number("first"), 1);
    EXPECT_EQ(engine.Number("second"), 1);
    int32_t w = 0, h = 0;
    game.graphicDevice->GetWindowSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    ASSERT_NE(game.console, nullptr);
    ASSERT_NE(game.console->GlyphTexture(), nullptr);  // built anew on the new device
    EXPECT_EQ(engine.RunFrames(2), 2);
    // A key pressed in the new window reaches the scripts.
    engine.onFrame = [](int frame) {
        if (frame == 0) platform::input::InjectKey(0x1C, true);  // Return, engine key 50
    };
    EXPECT_EQ(engine.RunFrames(3), 3);
    EXPECT_EQ(engine.Number("hit"), 1);
    EXPECT_FALSE(engine.EndedByGame());
}

// The console's font lives on the graphics device: a second call releases it
// before the device closes, and builds it anew on the new device.
TEST(SetGraphics, ASecondCallReleasesTheConsoleFontBeforeTheDeviceCloses) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(R"(
        first = setGraphics(0, 320, 240, 0, 'One')
        cls() print('kept')
        second = setGraphics(0, 0, 0, 0, 'No size')
    )"));
    CGame& game = engine.Game();
    EXPECT_EQ(engine.Number("first"), 1);
    EXPECT_EQ(engine.Number("second"), 0);
    ASSERT_NE(game.console, nullptr);
    EXPECT_EQ(game.console->Log(), "kept\n");  // the first call's console stays
    EXPECT_EQ(game.console->GlyphTexture(), nullptr);
    EXPECT_EQ(game.console->Draw(0xFFFFFFFFu), platform::gfx::Result::Fail);
}

TEST(SetGraphics, AFailedStepStopsTheSequenceAndEndsTheGame) {
    struct Case {
        const char* name;
        const char* call;
        bool failInput;
        bool graphicsOpen;
    };
    const Case cases[] = {
        {"graphics", "setGraphics(0, 0, 0, 0, 'No size')", false, false},
        {"input", "setGraphics(0, 320, 240, 0, 'No input')", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::input::SimulateOpenFailure(c.failInput);
        EngineFixture engine;
        ASSERT_TRUE(engine.Start(std::string("r = ") + c.call));
        platform::input::ClearSimulations();
        CGame& game = engine.Game();
        EXPECT_EQ(engine.Number("r"), 0);
        EXPECT_TRUE(game.quitRequested);
        EXPECT_EQ(game.console, nullptr);
        EXPECT_EQ(game.graphicDevice->GetD3DDevice() != nullptr, c.graphicsOpen);
        EXPECT_EQ(engine.RunFrames(5), 1);  // the first frame ends right after the pump
        EXPECT_TRUE(engine.EndedByGame());
    }
}

TEST(SetGraphics, FatalErrorsAfterItHaltTheStartScriptWithOneBox) {
    EngineFixture engine;
    EXPECT_FALSE(engine.Start("setGraphics(0, 320, 240, 0, 'Test') playScn('f', 0, 1, '', nil)"));
    const auto& boxes = platform::window::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Parameter cannot be nil in playScn for <f> scenerio!\n");
    ASSERT_NE(engine.Game().console, nullptr);
    EXPECT_NE(engine.Game().console->Log().find("Press ENTER"), std::string::npos);
}

}  // namespace
