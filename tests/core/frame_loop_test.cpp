// The frame loop: phase statistics, quitting, the halt and other exceptions.
#include "core/game.h"
#include "core/scenario.h"
#include "core/script_registry.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using testing_support::EngineFixture;

namespace scripts {
// A script function that fails the way the audio library or the runtime can.
int throwCpp(lua_State*) { throw std::runtime_error("device failure"); }
}  // namespace scripts

namespace {

void RegisterThrowingFunction(CGame& game) {
    lua_pushcclosure(game.luaState, &lua_entry::Guarded<&scripts::throwCpp>, 0);
    lua_setfield(game.luaState, LUA_GLOBALSINDEX, "throwCpp");
}

TEST(FrameLoop, StatisticsFollowThePhaseFormulas) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("x = 1"));
    engine.frameStepMs = 0;
    // Every read of the clock moves it on by one millisecond: each update phase
    // then lasts 1 ms, and the draw time covers the time-shift read and its own.
    engine.Clock().SetStepPerRead(1);
    engine.RunFrames(1);
    CGame& game = engine.Game();
    EXPECT_EQ(game.fps, 1);
    EXPECT_EQ(game.timeCheckB, 1);
    EXPECT_EQ(game.timePrAni, 1);
    EXPECT_EQ(game.timePrCmp, 1);
    EXPECT_EQ(game.timePrScn, 1);
    EXPECT_EQ(game.timePrCmpScn, 0);
    EXPECT_EQ(game.timePrCmpSnd, 1);
    EXPECT_EQ(game.timePrSnd, 1);
    EXPECT_EQ(game.timeDraw, 2);
    EXPECT_EQ(game.maxFrameTime, 0);
}

TEST(FrameLoop, FpsChangesOncePerSecond) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("x = 1"));
    engine.frameStepMs = 100;
    std::vector<int32_t> seen;
    engine.onFrame = [&](int) { seen.push_back(engine.Game().fps); };
    engine.RunFrames(25);
    // The callback of frame i sees fps as frame i-1 left it.
    ASSERT_EQ(seen.size(), 25u);
    // The clock reads 100 ms later at each frame's count; the count is taken when
    // the next-count time lies strictly before the clock.
    EXPECT_EQ(seen[1], 1);   // the first frame counts itself
    EXPECT_EQ(seen[11], 1);  // unchanged until more than a second has passed
    EXPECT_EQ(seen[12], 11);
    EXPECT_EQ(seen[23], 11);
}

TEST(FrameLoop, FinishGameEndsTheLoopAtTheTopOfTheNextFrame) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(R"(
        function quitter() finishGame() end
        function counter() count = (count or 0) + 1 end
        playScn("quitter", 0, 1)
        playScn("counter", 0, 0)
    )"));
    const int frames = engine.RunFrames(10);
    EXPECT_TRUE(engine.EndedByGame());
    EXPECT_EQ(frames, 2);                 // the second frame ends right after the pump
    EXPECT_EQ(engine.Number("count"), 1);  // the rest of the first frame still ran
}

TEST(FrameLoop, HaltAbandonsTheFrameAndLaterFramesRunHalted) {
    EngineFixture engine;
    engine.Game().Init();
    engine.CreateConsole();
    engine.WriteStartup(R"(
        function failing()
            before = 1
            playScn("child", 0, 1, "", nil)
            after = 1
        end
        function counter() count = (count or 0) + 1 end
        playScn("failing", 0, 1)
        playScn("counter", 0, 0)
    )");
    ASSERT_TRUE(engine.Game().InitScript());
    engine.RunFrames(5);
    EXPECT_TRUE(engine.Game().halted);
    EXPECT_EQ(engine.Number("before"), 1);
    EXPECT_TRUE(engine.IsNil("after"));
    EXPECT_TRUE(engine.IsNil("count"));  // the pass was abandoned and never ran again
    EXPECT_TRUE(engine.Game().consoleVisible);
    EXPECT_EQ(engine.ConsoleLog(),
              "Parameter cannot be nil in playScn for <child> scenerio!\n"
              "Call Stack:\nfailing\n"
              "\nPress ENTER to close application!\n");
}

TEST(FrameLoop, OtherExceptionsEndTheLoopEvenThroughPcall) {
    for (const char* call : {"throwCpp()", "pcall(throwCpp)"}) {
        EngineFixture engine;
        ASSERT_TRUE(engine.Start(std::string("function f() ") + call +
                                 " after = 1 end playScn('f', 0, 0)"));
        RegisterThrowingFunction(engine.Game());
        const int frames = engine.RunFrames(10);
        EXPECT_EQ(frames, 1) << call;
        EXPECT_TRUE(engine.EndedByGame()) << call;
        EXPECT_FALSE(engine.Game().halted) << call;
        EXPECT_EQ(engine.Game().scenarios.size(), 1u) << call;
        engine.Shutdown();  // still shuts down in order; the sanitizers watch the frees
    }
}

TEST(FrameLoop, ErrorBeforeTheConsoleExistsIsSilent) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(R"(
        function f() playScn("child", 0, 1, "", nil) after = 1 end
        playScn("f", 0, 1)
    )"));
    engine.RunFrames(2);
    EXPECT_FALSE(engine.Game().halted);
    EXPECT_EQ(engine.Number("after"), 1);  // the caller goes on
}

TEST(FrameLoop, ErrorDuringShutdownReportsWithoutThrowing) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("x = 1"));
    engine.CreateConsole();
    engine.Game().Error("late %d", 5);  // no loop and no start script: it returns
    EXPECT_NE(engine.ConsoleLog().find("late 5"), std::string::npos);
    EXPECT_FALSE(engine.Game().halted);
}

}  // namespace
