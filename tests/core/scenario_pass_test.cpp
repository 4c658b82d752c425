// Scenarios and the scenario pass: runs, repeats, waits, kills and errors.
#include "animation/animation.h"
#include "core/game.h"
#include "core/scenario.h"
#include "support/at_file_writer.h"
#include "support/engine_fixture.h"
#include "support/plain_image_writer.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <string>
#include <vector>

using testing_support::EngineFixture;

namespace {

// An at30 file of one 8 x 8 frame, for animations that scenarios make.
std::string OneFrameAt30() {
    testing_support::AtFile file;
    testing_support::AtFrame frame;
    frame.width = frame.height = 8;
    file.frames.push_back(frame);
    file.textures.push_back(testing_support::EncodePng(testing_support::SolidPicture(8, 8, 0xFFFFFFFFu)));
    return testing_support::EncodeAt30(file);
}

// Publishes the frame index as the Lua global `frame` at the top of every frame.
void PublishFrames(EngineFixture& engine) {
    engine.onFrame = [&engine](int i) {
        lua_pushnumber(engine.Game().luaState, i);
        lua_setfield(engine.Game().luaState, LUA_GLOBALSINDEX, "frame");
    };
}

TEST(ScenarioPass, RepeatCountsAndRunsThatEnd) {
    struct Case {
        const char* body;
        int repeats;
        double runs;  // over five frames
        size_t left;  // scenarios left afterwards
    };
    const Case cases[] = {
        {"count = (count or 0) + 1", 1, 1, 0},
        {"count = (count or 0) + 1", 0, 5, 1},  // restarted at the next frame's pass, not in the same one
        {"count = (count or 0) + 1", 3, 3, 0},
        {"count = (count or 0) + 1", -1, 5, 1},  // counted further down: endless in practice
        {"count = (count or 0) + 1 coroutine.yield() after = 1", 0, 5, 1},  // a yield without a wait ends the run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " repeats " + std::to_string(c.repeats));
        EngineFixture engine;
        ASSERT_TRUE(engine.Start("function f() " + std::string(c.body) + " end playScn('f', 0, " +
                                 std::to_string(c.repeats) + ")"));
        engine.RunFrames(5);
        EXPECT_EQ(engine.Number("count"), c.runs);
        EXPECT_TRUE(engine.IsNil("after"));
        EXPECT_EQ(engine.Game().scenarios.size(), c.left);
    }
}

TEST(ScenarioPass, OneShotIsCreatedStartedAndDeletedInOnePass) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(R"(
        function spawner() playScn("once", 0, 1) end
        function once() ran_once = frame end
        playScn("spawner", 0, 1)
    )"));
    PublishFrames(engine);
    engine.RunFrames(1);
    EXPECT_EQ(engine.Number("ran_once"), 0);
    EXPECT_TRUE(engine.Game().scenarios.empty());
}

// Also a scenario of the start script must be due at once with the clock past 2^31.
TEST(ScenarioPass, PauseWakesAcrossTheClockWrap) {
    EngineFixture engine(0xFFFFF000u);
    engine.frameStepMs = 0x100;
    ASSERT_TRUE(engine.Start("function f() pause(0x1000) woke = frame end playScn('f', 0, 1)"));
    PublishFrames(engine);
    engine.RunFrames(30);
    // The wake time 0xFFFFF100 + 0x1000 wraps to 0x100, first reached by frame 17.
    EXPECT_EQ(engine.Number("woke"), 17);
}

TEST(ScenarioPass, PauseZeroWaitsForTheNextFrameAndNeverRestarts) {
    EngineFixture engine;
    engine.frameStepMs = 0;  // the clock has not moved since the frame began
    ASSERT_TRUE(engine.Start("function f() n = (n or 0) + 1 pause(0) after = frame end playScn('f', 0, 0)"));
    PublishFrames(engine);
    engine.RunFrames(1);
    EXPECT_EQ(engine.Number("n"), 1);
    EXPECT_TRUE(engine.IsNil("after"));
    engine.frameStepMs = 1;
    engine.RunFrames(2);
    EXPECT_EQ(engine.Number("n"), 1);
    EXPECT_EQ(engine.Number("after"), 1);
}

TEST(ScenarioPass, SelfKillEndsThePassForScenariosNotYetRun) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(R"(
        function killer() killScnOne("me") after_kill = 1 end
        function counter() count = (count or 0) + 1 end
        playScn("killer", 0, 0, "me")
        playScn("counter", 0, 0)
    )"));
    engine.RunFrames(1);
    EXPECT_TRUE(engine.IsNil("after_kill"));  // suspended for good
    EXPECT_TRUE(engine.IsNil("count"));       // waits for the next frame's pass
    EXPECT_EQ(engine.Game().scenarios.size(), 1u);
    engine.RunFrames(1);
    EXPECT_EQ(engine.Number("count"), 1);
}

TEST(ScenarioPass, SelfKillNeverRunsAScenarioTwiceInOnePass) {
    // A waiting scenario before a repeating spawner whose child kills itself: the
    // walk goes back to the spawner's position, which already ran.
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(R"(
        function sleeper() pause(1000000) end
        function spawner() spawned = (spawned or 0) + 1 playScn("child", 0, 1, "child") end
        function child() killScnOne("child") end
        playScn("sleeper", 0, 1)
        playScn("spawner", 0, 0)
    )"));
    engine.RunFrames(3);
    EXPECT_EQ(engine.Number("spawned"), 3);
}

TEST(ScenarioPass, KillWithAndWithoutCascadeReleasesTheBlockedGrandparent) {
    for (bool cascade : {false, true}) {
        SCOPED_TRACE(cascade ? "cascade" : "no cascade");
        EngineFixture engine;
        engine.WriteFile("data/door.at", OneFrameAt30());
        ASSERT_TRUE(engine.Start(R"(
            addPath("../data/")
            createAni("door", "door.at", 1, 1, 1)
            function ani(name) playAni("door", 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, "", "", name) end
            function elder() ani("elder_ani") playScn("middle", 1, 1) released = 1 end
            function middle() ani("middle_ani") playScn("young", 0, 1, "child") pause(1000000) end
            function young() ani("young_ani") pause(1000000) end
            function killer() killScn("middle", CASCADE) end
            playScn("elder", 0, 1)
        )"));
        engine.Game().SetGroupLayer("door", 1);
        engine.Lua("ani('script_ani')");  // made outside every scenario
        engine.RunFrames(1);
        ASSERT_EQ(engine.Game().scenarios.size(), 3u);
        engine.Game().currentScenario = nullptr;  // start the killer without a parent
        engine.Lua(std::string("CASCADE = ") + (cascade ? "1" : "0") + " playScn('killer', 0, 1)");
        engine.RunFrames(2);
        EXPECT_EQ(engine.Number("released"), 1);
        engine.Lua("child_alive = isScenario('child')");
        EXPECT_EQ(engine.Number("child_alive"), cascade ? 0 : 1);
        // The cascade takes the animations of the killed scenario and of its
        // children; those of the others stay, whoever made them.
        CGame& game = engine.Game();
        EXPECT_NE(game.FindAnimation("elder_ani", true), nullptr);
        EXPECT_NE(game.FindAnimation("script_ani", true), nullptr);
        CAnimation* middleAni = game.FindAnimation("middle_ani", true);
        CAnimation* youngAni = game.FindAnimation("young_ani", true);
        if (cascade) {
            EXPECT_EQ(middleAni, nullptr);
            EXPECT_EQ(youngAni, nullptr);
        } else {
            ASSERT_NE(middleAni, nullptr);
            ASSERT_NE(youngAni, nullptr);
            EXPECT_EQ(middleAni->creator, nullptr);
            ASSERT_EQ(game.scenarios.size(), 1u);
            EXPECT_EQ(game.scenarios[0]->parent, nullptr);
            EXPECT_EQ(youngAni->creator, game.scenarios[0]);
        }
    }
}

TEST(ScenarioPass, KillScnDestroysEveryMatchAndTheCallerLast) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(R"(
        function worker_a() pause(1000000) end
        function worker_b() killScn("worker") after = 1 end
        function worker_c() pause(1000000) end
        function other() pause(1000000) end
        playScn("worker_a", 0, 1) playScn("other", 0, 1)
        playScn("worker_c", 0, 1)
    )"));
    engine.RunFrames(1);
    engine.Game().currentScenario = nullptr;
    engine.Lua("playScn('worker_b', 0, 1)");
    engine.RunFrames(1);
    EXPECT_TRUE(engine.IsNil("after"));
    ASSERT_EQ(engine.Game().scenarios.size(), 1u);
    EXPECT_EQ(engine.Game().scenarios[0]->functionName, "other");
}

// The killer stands first; the other matches follow it in the list.
TEST(ScenarioPass, KillScnAlsoDestroysTheMatchesAfterTheCaller) {
    struct Case {
        const char* killer;  // the function that calls killScn("worker")
        bool callerSurvives;  // it does not match itself, so its call returns
        double countAfterFirstFrame;  // runs of the counter that stands behind the kills
    };
    const Case cases[] = {
        // The caller is destroyed too: the pass ends, the counter waits a frame.
        {"worker_boss", false, 0},
        // The caller lives on and ends its run; the counter runs in the same pass.
        {"boss", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killer);
        EngineFixture engine;
        ASSERT_TRUE(engine.Start(std::string("function ") + c.killer + R"(() killScn("worker") after = 1 end
            function worker_a() pause(1000000) end
            function worker_b() pause(1000000) end
            function counter() count = (count or 0) + 1 end
            )" + "playScn('" + c.killer + R"(', 0, 1)
            playScn("worker_a", 0, 1) playScn("counter", 0, 0) playScn("worker_b", 0, 1)
        )"));
        engine.RunFrames(1);
        EXPECT_EQ(engine.IsNil("after"), !c.callerSurvives);
        EXPECT_EQ(engine.IsNil("count") ? 0 : engine.Number("count"), c.countAfterFirstFrame);
        ASSERT_EQ(engine.Game().scenarios.size(), 1u);
        EXPECT_EQ(engine.Game().scenarios[0]->functionName, "counter");
        engine.RunFrames(1);
        EXPECT_EQ(engine.Number("count"), c.countAfterFirstFrame + 1);
    }
}

TEST(ScenarioPass, KillScnOneTakesTheFirstExactInstanceName) {
    struct Case {
        const char* text;
        std::vector<std::string> left;  // function names, in list order
    };
    const Case cases[] = {
        {"", {"named", "second_unnamed"}},  // unnamed scenarios have the empty name
        {"nam", {"named", "first_unnamed", "second_unnamed"}},
        {"name", {"first_unnamed", "second_unnamed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EngineFixture engine;
        ASSERT_TRUE(engine.Start(R"(
            function named() pause(1000000) end
            function first_unnamed() pause(1000000) end
            function second_unnamed() pause(1000000) end
            playScn("named", 0, 1, "name") playScn("first_unnamed", 0, 1) playScn("second_unnamed", 0, 1)
        )"));
        engine.RunFrames(1);
        engine.Game().currentScenario = nullptr;
        engine.Lua(std::string("result = killScnOne('") + c.text + "')");
        EXPECT_EQ(engine.Number("result"), 0);
        std::vector<std::string> left;
        for (const Scenario* s : engine.Game().scenarios) left.push_back(s->functionName);
        EXPECT_EQ(left, c.left);
    }
}

TEST(ScenarioPass, StartArgumentsArriveTypedInSignatureOrder) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(R"(
        function f(...)
            local parts = {}
            for i = 1, select('#', ...) do
                local v = select(i, ...)
                parts[#parts + 1] = type(v) .. ":" .. (v ~= v and "nan" or tostring(v))
            end
            got = table.concat(parts, " ")
        end
        playScn("f", 0, 1, "named", 3, 2.5, true, "text", "12", 3e10, 1/0, -2147483648, 0/0)
        playScn("f", 0, 1, nil, 5)
    )"));
    CGame& game = engine.Game();
    ASSERT_EQ(game.scenarios.size(), 2u);
    EXPECT_EQ(std::string(game.scenarios[0]->signature.begin(), game.scenarios[0]->signature.end()),
              "ldbslddld");
    EXPECT_EQ(game.scenarios[0]->name, "named");
    EXPECT_EQ(game.scenarios[1]->name, "");
    delete game.scenarios[1];  // run only the first one
    engine.RunFrames(1);
    EXPECT_EQ(engine.String("got"),
              "number:3 number:2.5 boolean:true string:text number:12 number:30000000000 "
              "number:inf number:-2147483648 number:nan");
}

TEST(ScenarioPass, NilStartArgumentIsReportedAndSkipped) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("function f(...) n = select('#', ...) end playScn('f', 0, 1, '', 1, nil, 2)"));
    engine.RunFrames(1);
    EXPECT_EQ(engine.Number("n"), 2);  // silent without a console
}

TEST(ScenarioPass, RunTimeErrorsEndTheRunSilentlyBeforeTheConsole) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("function bad() n = (n or 0) + 1 error('oops') end playScn('bad', 0, 0)"));
    engine.RunFrames(3);
    EXPECT_EQ(engine.Number("n"), 3);
    EXPECT_FALSE(engine.Game().halted);
}

TEST(ScenarioPass, RunTimeErrorsHaltWithTheCallStackOnceTheConsoleExists) {
    EngineFixture engine;
    engine.Game().Init();
    engine.CreateConsole();
    engine.WriteStartup(R"(
        ERRORMESSAGE = function(m) return "handled: " .. m end
        function parent() playScn("bad", 1, 1) end
        function bad() error("oops", 0) end
        playScn("parent", 0, 1)
    )");
    ASSERT_TRUE(engine.Game().InitScript());
    engine.RunFrames(2);
    EXPECT_TRUE(engine.Game().halted);
    EXPECT_EQ(engine.ConsoleLog(),
              "handled: oopsCall Stack:\nbad\nparent\n\nPress ENTER to close application!\n");
}

TEST(ScenarioPass, AGlobalThatIsNotAFunctionIsReported) {
    EngineFixture engine;
    engine.Game().Init();
    engine.CreateConsole();
    engine.WriteStartup("playScn('nothing', 0, 1)");
    ASSERT_TRUE(engine.Game().InitScript());
    engine.RunFrames(1);
    EXPECT_TRUE(engine.Game().halted);
    EXPECT_NE(engine.ConsoleLog().find("attempt to call a nil value"), std::string::npos);
}

TEST(ScenarioPass, GroupPauseKeepsAScenarioFromResumingWithoutTouchingItsWait) {
    for (const char* group : {"slee", "#ALL", ""}) {
        SCOPED_TRACE(group);
        EngineFixture engine;
        ASSERT_TRUE(engine.Start("function sleeper() pause(50) woke = 1 end playScn('sleeper', 0, 1)"));
        engine.RunFrames(1);
        Scenario* s = engine.Game().scenarios.at(0);
        const uint32_t wake = s->wakeTime;
        engine.Game().SetGroupPause(group, true);
        engine.RunFrames(20);
        EXPECT_TRUE(engine.IsNil("woke"));
        EXPECT_EQ(s->wakeTime, wake);
        engine.Game().SetGroupPause(group, false);
        engine.RunFrames(1);
        EXPECT_EQ(engine.Number("woke"), 1);
    }
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("function sleeper() pause(50) woke = 1 end playScn('sleeper', 0, 1)"));
    engine.RunFrames(1);
    engine.Game().SetGroupPause("other", true);
    engine.RunFrames(10);
    EXPECT_EQ(engine.Number("woke"), 1);
}

TEST(ScenarioPass, DestroyedScenarioLeavesNoLinksBehind) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("function f() pause(1000000) end playScn('f', 0, 1)"));
    engine.RunFrames(1);
    CGame& game = engine.Game();
    Scenario* s = game.scenarios.at(0);
    game.movieWaiter = s;
    EXPECT_EQ(game.currentScenario, s);
    delete s;
    EXPECT_EQ(game.movieWaiter, nullptr);
    EXPECT_EQ(game.currentScenario, nullptr);
    EXPECT_TRUE(game.scenarios.empty());
    lua_gc(game.luaState, LUA_GCCOLLECT, 0);  // the dropped coroutine is collectable
}

TEST(ScenarioPass, CoroutineSurvivesACollectionDuringItsOwnKill) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(R"(
        function f() pcall(killScnOne, "me") collectgarbage("collect") survived = 1 end
        playScn("f", 0, 1, "me")
    )"));
    engine.RunFrames(2);
    EXPECT_EQ(engine.Number("survived"), 1);  // the yield inside pcall fails; the coroutine runs on
    EXPECT_TRUE(engine.Game().scenarios.empty());
}

}  // namespace

namespace {

// Finalizers run by the pass's collection step or by CallGC: an error in one is
// an ordinary Lua error, not the end of the process.
TEST(ScenarioPass, FinalizerErrorsDuringCollectionAreContained) {
    for (const char* collect : {"", "CallGC()"}) {
        SCOPED_TRACE(*collect ? collect : "pass step");
        EngineFixture engine;
        ASSERT_TRUE(engine.Start(std::string(R"(
            function f()
                for i = 1, 50 do
                    local p = newproxy(true)
                    getmetatable(p).__gc = function() error("boom") end
                end
                )") + collect + R"(
                survived = 1
            end
            playScn("f", 0, 0)
        )"));
        engine.RunFrames(20);
        EXPECT_FALSE(engine.Game().halted);
        EXPECT_EQ(lua_gettop(engine.Game().luaState), 0) << "a failed collection step left its error behind";
        // With CallGC the finalizer's error ends the scenario's run; in the pass it is dropped.
        EXPECT_EQ(engine.IsNil("survived"), *collect != '\0');
    }
}

}  // namespace

namespace {

// A chain of scenarios, each waiting for the next, built without coroutines:
// a holder that the chain's root blocks, the chain, and a bystander after it.
struct Chain {
    Scenario* holder;
    Scenario* root;
    Scenario* bystander;
};

Chain BuildChain(CGame& game, int length) {
    game.currentScenario = nullptr;
    Chain chain{};
    chain.holder = new Scenario("holder", false, 1);
    game.currentScenario = chain.holder;
    chain.root = new Scenario("chain_root", true, 1);
    Scenario* link = chain.root;
    for (int i = 1; i < length; ++i) {
        game.currentScenario = link;
        link = new Scenario("link", true, 1);
    }
    game.currentScenario = nullptr;
    chain.bystander = new Scenario("bystander", false, 1);
    return chain;
}

TEST(ScenarioPass, CascadeOverAVeryLongChain) {
    constexpr int kLength = 100000;
    {
        EngineFixture engine;
        ASSERT_TRUE(engine.Start("x = 1"));
        CGame& game = engine.Game();
        const Chain chain = BuildChain(game, kLength);
        ASSERT_TRUE(chain.holder->waiting);
        engine.Lua("killScn('chain_root', 1)");
        ASSERT_EQ(game.scenarios.size(), 2u);
        EXPECT_EQ(game.scenarios[0], chain.holder);
        EXPECT_EQ(game.scenarios[1], chain.bystander);
        EXPECT_FALSE(chain.holder->waiting);
    }
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("x = 1"));
    BuildChain(engine.Game(), kLength);
    engine.Game().FreeAll();
    EXPECT_TRUE(engine.Game().scenarios.empty());
}

}  // namespace
