// Objects of every subsystem as a game's scripts mix them: killed from inside
// what they started (frame scripts, mouse handlers), waited on while they go,
// alive through a second setGraphics, a device reset, the end of the game and
// the shutdown.
#include "integration/lifecycle_fixture.h"
#include "platform/gfx/device.h"
#include "support/movie_writer.h"
#include "support/provoked_collector.h"

namespace lifecycle_test {
namespace {

const char* kFig = "createAni('Fig', 'fig.at', 1, 4, 1)\n";
const char* kCursor = "createAni('Cursor_a', 'fig.at', 1, 4, 1)\nsetCursor('Cursor_a', 1, 1, 4, 0, 0)\n";

// playAni of Fig, visible at (0, 0), with a handler and a name.
std::string PlayFig(const std::string& handler, const std::string& name, bool wait = false) {
    return "playAni('Fig', " + std::string(wait ? "true" : "false") +
           ", 0, true, 1, 4, 1, 0, 0, 0, 0, 0, 10, 9999999, 0, '', '" + handler + "', '" + name + "')\n";
}

void WriteMovieFile(EngineFixture& engine, const std::string& name) {
    MovieSpec spec;
    spec.container = "matroska";
    spec.codec = "ffv1";
    spec.pixel = SolidFrames({0xFFFF0000u, 0xFF00FF00u});
    spec.soundRate = 22050;
    spec.sound = [](int64_t i) { return static_cast<int16_t>(i % 100 * 50); };
    engine.WriteFile("data/" + name, "");
    std::string why;
    ASSERT_TRUE(WriteMovie(engine.GameDir() + "/data/" + name, spec, &why)) << why;
}

// Each composition's frame scripts (frame 2 of self.cmp and of other.cmp, both
// playing endlessly) do this to themselves and to each other, on frames of 10
// ms and on frames of 100 ms, which run several composition frames at once.
struct FrameScriptCase {
    const char* name;
    const char* script;
    bool halts;
};

TEST(LifecycleFrameScripts, AFrameScriptMayKillOrReplayItsOwnCompositionAndTheOthers) {
    const FrameScriptCase cases[] = {
        {"kill itself", "killCmp('Self')", false},
        {"kill and make anew", "killCmp('Self') createCmp('Self', 'self.cmp') "
                               "playCmp('Self', 0, 0, 0, 0, 9999999, 9999999, 9999999, 0, false)", false},
        {"kill both", "killCmp('Other') killCmp('Self')", false},
        {"stop and replay", "stopCmp('Self') playCmp('Self', 0, 0, 0, 0, 9999999, 9999999, 9999999, 0, false)", false},
        {"jump to its own mark", "GoToMarkCmp('Self', 'mid')", false},
        {"frames, mask and place", "setCmpFrame('CurrentCompose', 1, 3, 3) maskCmp('CurrentCompose', '0') "
                                   "setCmpXY('CurrentCompose', 3, 3)", false},
        {"stop on marks", "stopCmpOnMark('Self', 'mid') stopCmpOnMark('Other', '')", false},
        {"kill the column's sample", "killSnd('') killSndOne('Self#sample0')", false},
        {"kill animations and templates", "killAni('') killAniOne('') killAniTemplate('')", false},
        {"kill the waiting scenario", "killScn('w', true)", false},
        {"pause every group", "setGroupPause('#ALL', true)", false},
        {"open the devices again", "setGraphics(0, 64, 48, 0, 'again')", false},
        {"a finalizer kills both", "provokeCollector(function() killCmp('Other') killCmp('Self') end) "
                                   "local t = {} for i = 1, 50 do t[i] = {} end", false},
        {"a finalizer kills both later",
         "provokeCollector(function() killCmp('Other') killCmp('Self') killSndTemplate('') end)", false},
        // Designed fatal errors: the column's template is gone; the name is taken.
        {"kill the column's template", "killSndTemplate('')", true},
        {"a second composition of its name", "createCmp('Self', 'self.cmp')", true},
    };
    for (const int step : {10, 100}) {
        for (const FrameScriptCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", frames of " + std::to_string(step) + " ms");
            platform::audio::ManualSink sink;
            EngineFixture engine;
            WriteGameData(engine);
            engine.WriteFile("data/self.cmp", BoxCmp(c.script));
            engine.WriteFile("data/other.cmp", BoxCmp(c.script));
            ASSERT_TRUE(engine.Start(kStartLua + ProvokedCollectorLua() + R"(
                createCmp('Self', 'self.cmp') createCmp('Other', 'other.cmp')
                playCmp('Other', 0, 0, 0, 0, 9999999, 9999999, 9999999, 0, false)
                function w() playCmp('Self', 0, 0, 0, 0, 9999999, 9999999, 9999999, 0, true) end
                playScn('w', false, 1, 'w')
                function counter() frames = (frames or 0) + 1 end
                playScn('counter', false, 0)
            )")) << engine.ConsoleLog();
            engine.frameStepMs = static_cast<uint32_t>(step);
            engine.onFrame = [&sink](int) { sink.Render(441); };
            EXPECT_EQ(engine.RunFrames(30), 30);
            EXPECT_EQ(engine.Game().halted, c.halts) << engine.ConsoleLog();
            // The scenarios went on frame after frame (the case that pauses every
            // group pauses the counter too).
            if (!c.halts && std::string(c.name) != "pause every group") {
                EXPECT_GE(engine.Number("frames"), 29);
            }
        }
    }
}

// Mouse handlers that kill the animation, the template, the composition and
// the cursor that started them, and make them anew under the same names.
TEST_F(LifecycleTest, AMouseHandlerMayKillAndReplaceWhatStartedIt) {
    StartGame(std::string(kFig) + kCursor + PlayFig("onFig", "fig") + R"(
        createCmp('Box', 'box.cmp')
        setGroupLayer('Box', 1)
        function playBox()
            playCmp('Box', 0, 0, 0, 0, 1, 1, 1, 0, false, 0, 0, false, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 'onBox')
        end
        playBox()
        figHits, boxHits = 0, 0
        function onFig()
            figHits = figHits + 1
            killAniOne('fig') killAniTemplate('Fig') killAniTemplate('Cursor_a')
            createAni('Cursor_a', 'fig.at', 1, 4, 1) setCursor('Cursor_a', 1, 1, 4, 0, 0)
            createAni('Fig', 'fig.at', 1, 4, 1)
            playAni('Fig', false, 0, true, 1, 4, 1, 0, 0, 0, 0, 0, 10, 9999999, 0, '', 'onFig', 'fig')
        end
        function onBox()
            boxHits = boxHits + 1
            killCmp('Box') createCmp('Box', 'box.cmp') playBox()
        end
    )");
    Frames(2);
    MoveMouse(4, 4);
    Frames(3);
    MoveMouse(2, 2);
    Frames(3);
    MouseButton(SDL_BUTTON_LEFT, true);
    Frames(3);
    MouseButton(SDL_BUTTON_LEFT, false);
    Frames(3);
    MoveMouse(40, 40);
    Frames(3);
    EXPECT_FALSE(Halted()) << Log();
    EXPECT_GT(engine.Number("figHits"), 2);
    EXPECT_GT(engine.Number("boxHits"), 2);
}

// A scenario waits for each kind of object; every wait ends when its object
// goes, also after a second setGraphics opened the devices again meanwhile.
TEST_F(LifecycleTest, EveryWaitEndsWhenItsObjectGoes) {
    WriteMovieFile(engine, "m.mkv");
    StartGame(std::string(kFig) + R"(
        createCmp('Box', 'box.cmp')
        createSnd('s', 'tone.wav') createSnd('m', 'tone.wav', true)
        done = {}
        function a() playCmp('Box', 0, 0, 0, 0, 9999999, 9999999, 9999999, 0, true) done.a = 1 end
        function b() pause(10) stopCmpOnMark('Box', 'nomark', true) done.b = 1 end
        function c() playSnd('s', true, 0) done.c = 1 end
        function d() playSnd('m', true, 0) done.d = 1 end
        function e() playMovie('../data/m.mkv', true, 0) done.e = 1 end
        function f() )" + PlayFig("", "f", true) + R"( done.f = 1 end
        function g() playScn('child', true, 1) done.g = 1 end
        function child() pause(100000) end
        for _, n in ipairs({'a', 'b', 'c', 'd', 'e', 'f', 'g'}) do playScn(n, false, 1) end
        function ended()
            local t = {}
            for _, n in ipairs({'a', 'b', 'c', 'd', 'e', 'f', 'g'}) do t[#t + 1] = done[n] and n or '-' end
            return table.concat(t)
        end
    )");
    Frames(5);
    engine.Lua("setGraphics(0, 80, 60, 0, 'again')");
    Frames(5);
    engine.Lua("r = ended()");
    EXPECT_EQ(engine.String("r"), "-------");
    // The composition, both sound templates, the movie (replaced by one that
    // nobody waits for), the animation's template and the child.
    engine.Lua("killCmp('Box') killSndTemplate('') playMovie('../data/m.mkv', false, 1) killAniTemplate('Fig')"
               "killScn('child')");
    Frames(3);
    engine.Lua("r = ended()");
    EXPECT_EQ(engine.String("r"), "abcdefg");
    EXPECT_FALSE(Halted()) << Log();
}

// Every kind of object alive, scenarios waiting for them, a movie playing:
// setGraphics in another mode and back, a lost device and its reset, then
// finishGame from a scenario and the shutdown, which leaves nothing behind.
TEST_F(LifecycleTest, EverythingAliveThroughNewDevicesAResetTheEndAndTheShutdown) {
    WriteMovieFile(engine, "m.mkv");
    StartGame(std::string(kFig) + kCursor + PlayFig("", "f") + R"(
        activateConsole(1) showConsole(1)
        createSnd('s', 'tone.wav') createSnd('m', 'tone.wav', true)
        playSnd('s', false, 0) playSnd('m', false, 0)
        createCmp('Box', 'box.cmp')
        createXSheet('x', 'two.xs') createAniController('c', 'keys.ctl')
        playAni('Fig', false, 0, true, 1, 4, 1, 0, 0, 0, 0, 0, 10, 9999999, 0, 'x', '', 'sheeted')
        playAniUnderControl('Fig', false, 0, true, 1, 2, 1, 'c', 0, 0, 1, '', 128)
        createWalker() loadWalkArea('a', '../data/area.wlk') findPath(100, 200, 300, 200)
        playStreamAni('door', 'door.txt', false, 0, true, 1, 1, 1)
        function w1() playCmp('Box', 0, 0, 0, 0, 9999999, 9999999, 9999999, 0, true) end
        function w2() )" + PlayFig("", "g", true) + R"( end
        function w3() playSnd('m', true, 0) end
        function w4() playMovie('../data/m.mkv', true, 0) end
        function w5() playScn('w6', true, 1) end
        function w6() pause(100000) end
        for _, n in ipairs({'w1', 'w2', 'w3', 'w4', 'w5'}) do playScn(n, false, 1) end
        function stop() pause(100000) finishGame() end
        playScn('stop', false, 1, 'stop')
    )");
    Frames(3);
    engine.Lua("setGraphics(1, 80, 60, 0, 'again')");
    Frames(3);
    engine.Lua("setGraphics(0, 64, 48, 0, 'and back')");
    Frames(3);
    platform::gfx::Device* device = Game().graphicDevice->GetD3DDevice();
    device->SimulateDeviceLost();
    Frames(2);
    device->SimulateDeviceNotReset();
    Frames(3);
    EXPECT_EQ(device->ResetCount(), 1u);
    EXPECT_FALSE(Halted()) << Log();
    EXPECT_TRUE(Game().moviePlaying);

    // finishGame from a scenario: that frame completes, the next one ends the loop.
    engine.Lua("killScnOne('stop') function stop() finishGame() end playScn('stop', false, 1)");
    EXPECT_EQ(engine.RunFrames(10), 2);
    EXPECT_TRUE(engine.EndedByGame());
    CGame& game = Game();
    game.FreeAll();
    EXPECT_TRUE(game.scenarios.empty());
    EXPECT_TRUE(game.aniTemplates.empty());
    EXPECT_TRUE(game.imageContainers.empty());
    EXPECT_TRUE(game.soundTemplates.empty());
    EXPECT_TRUE(game.soundContainers.empty());
    EXPECT_TRUE(game.soundSamples.empty());
    EXPECT_TRUE(game.composes.empty());
    EXPECT_TRUE(game.streamAnimations.empty());
    EXPECT_TRUE(game.xSheets.empty());
    EXPECT_TRUE(game.aniControllers.empty());
    EXPECT_EQ(game.walker, nullptr);
    for (const auto& layer : game.aniLayers)
        for (const auto& slots : layer) EXPECT_TRUE(slots.empty());
    engine.Shutdown();
}

}  // namespace
}  // namespace lifecycle_test
