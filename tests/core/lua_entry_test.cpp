// Every way the engine enters Lua, under scripts that fight it: strict global
// tables, finalizers that fail or kill at any allocation, pcalls around fatal
// errors, message handlers that wait, finalizers that outlive the game.
#include "core/game.h"
#include "core/scenario.h"
#include "platform/window/window.h"
#include "support/engine_fixture.h"
#include "support/provoked_collector.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

using testing_support::EngineFixture;
using testing_support::ProvokedCollectorLua;

namespace {

// Publishes the frame index as the Lua global `frame` at the top of every frame.
void PublishFrames(EngineFixture& engine) {
    engine.onFrame = [&engine](int i) {
        lua_pushnumber(engine.Game().luaState, i);
        lua_setfield(engine.Game().luaState, LUA_GLOBALSINDEX, "frame");
    };
}

// Starts the game with a console, so that fatal errors report and halt.
void StartWithConsole(EngineFixture& engine, const std::string& startup) {
    engine.Game().Init();
    engine.CreateConsole();
    engine.WriteStartup(startup);
    ASSERT_TRUE(engine.Game().InitScript());
}

bool HasScenario(CGame& game, const std::string& functionName) {
    for (const Scenario* s : game.scenarios)
        if (s->functionName == functionName) return true;
    return false;
}

// A global table that raises for every name nobody declared: the scenario's
// function is looked up inside the coroutine, so the error is the scenario's.
TEST(LuaEntry, StrictGlobalsMakeAnUnknownScenarioAnOrdinaryError) {
    for (bool console : {false, true}) {
        SCOPED_TRACE(console ? "with a console" : "before the console");
        EngineFixture engine;
        const std::string startup = R"(
            function starter() playScn("notDefinedAnywhere", false, 1) started = true end
            setmetatable(_G, {__index = function(_, name) error("undeclared " .. name, 2) end})
            playScn("starter", false, 1)
        )";
        if (console)
            StartWithConsole(engine, startup);
        else
            ASSERT_TRUE(engine.Start(startup));
        engine.RunFrames(3);
        EXPECT_EQ(engine.Game().halted, console);
        if (console) {
            EXPECT_NE(engine.ConsoleLog().find("undeclared notDefinedAnywhere"), std::string::npos)
                << engine.ConsoleLog();
            // The starter's run is over, so the failed scenario has no parent any more.
            EXPECT_NE(engine.ConsoleLog().find("Call Stack:\nnotDefinedAnywhere\n\n"), std::string::npos)
                << engine.ConsoleLog();
        } else {
            EXPECT_TRUE(engine.Game().scenarios.empty());  // the failed run was its last
        }
        EXPECT_TRUE(engine.Boolean("started"));
    }
}

// A scenario provokes the collector in a later frame and starts a victim; once
// the starter is gone, the next collection is the one of the victim's start,
// and the finalizer then run does what the case says.
TEST(LuaEntry, FinalizersRunWhileAScenarioStarts) {
    struct Case {
        const char* name;
        const char* onCollect;
        bool halts;
        const char* report;
        bool victimKept;
    };
    const Case cases[] = {
        {"a finalizer that fails", "error('finalizer failed', 0)", true, "finalizer failed", true},
        {"a finalizer that kills the scenario being started", "pcall(killScnOne, 'v')", false, nullptr,
         false},
        {"a finalizer that kills every scenario", "pcall(killScn, '')", false, nullptr, false},
        // The kill yields, as it does for its caller; no finalizer can.
        {"a finalizer whose kill then fails", "killScnOne('v')", true,
         "attempt to yield across metamethod/C-call boundary", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture engine;
        StartWithConsole(engine, ProvokedCollectorLua() + R"(
            function victim() victim_ran = true end
            function starter()
                pause(25)  -- the collections come in a later frame than the first
                provokeCollector(function()
                    if armed and isScenario("s") == 0 then armed = false )" + std::string(c.onCollect) + R"( end
                end)
                playScn("victim", false, 1, "v")
                armed = true
            end
            function later() later_ran = (later_ran or 0) + 1 end
            playScn("starter", false, 1, "s")
        )");
        engine.RunFrames(6);
        CGame& game = engine.Game();
        EXPECT_EQ(game.halted, c.halts);
        if (c.report) {
            EXPECT_NE(engine.ConsoleLog().find(c.report), std::string::npos) << engine.ConsoleLog();
        }
        EXPECT_TRUE(engine.IsNil("victim_ran"));
        EXPECT_EQ(HasScenario(game, "victim"), c.victimKept);
        // The pass goes on, and later frames start scenarios again.
        if (!c.halts) {
            engine.Lua("playScn('later', false, 0)");
            engine.RunFrames(2);
            EXPECT_EQ(engine.Number("later_ran"), 2);
        }
    }
}

// The engine's collection step and CallGC leave the collector stopped: a
// finalizer made in a later frame does not run while a scenario allocates.
TEST(LuaEntry, TheCollectorStaysStoppedAfterStepsAndFullCollections) {
    for (const char* before : {"", "CallGC()", "collectgarbage('step')"}) {
        SCOPED_TRACE(*before ? before : "the pass's step only");
        EngineFixture engine;
        ASSERT_TRUE(engine.Start(std::string(R"(
            function burst()
                if frame == 2 then )") + before + R"( end
                if frame == 4 then
                    local p = newproxy(true)
                    getmetatable(p).__gc = function() finalized = true end
                    p = nil
                    local t = {}
                    for i = 1, 200000 do t[i] = {} end
                    seen = finalized or false
                end
            end
            playScn("burst", false, 0)
        )"));
        PublishFrames(engine);
        engine.RunFrames(5);
        EXPECT_FALSE(engine.Boolean("seen"));
    }
}

// A fatal error inside a pcall of the script still halts at the error: the
// script runs no further, whatever protection it put round the call.
TEST(LuaEntry, NoPcallSwallowsTheHalt) {
    const char* forms[] = {
        "pcall(playScn, 'x', false, 1, nil, nil)",
        "xpcall(function() playScn('x', false, 1, nil, nil) end, function(m) return m end)",
        "for i = 1, 3 do pcall(playScn, 'x', false, 1, nil, nil) end",
        "coroutine.resume(coroutine.create(function() pcall(playScn, 'x', false, 1, nil, nil) end))",
        "pcall(function() pcall(playScn, 'x', false, 1, nil, nil) end)",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        EngineFixture engine;
        StartWithConsole(engine, std::string("function f() ") + form + R"(
                after = 1
                pcall(playScn, "spawned", false, 1)
                finishGame()
            end
            function counter() count = (count or 0) + 1 end
            playScn("f", false, 1)
            playScn("counter", false, 0)
        )");
        const int frames = engine.RunFrames(5);
        CGame& game = engine.Game();
        EXPECT_TRUE(game.halted);
        EXPECT_EQ(frames, 5);  // only Return ends a halted game
        EXPECT_FALSE(engine.EndedByGame());
        EXPECT_TRUE(engine.IsNil("after"));
        EXPECT_TRUE(engine.IsNil("count"));  // the frame was abandoned at the error
        EXPECT_FALSE(HasScenario(game, "spawned"));
        EXPECT_EQ(engine.ConsoleLog(),
                  "Parameter cannot be nil in playScn for <x> scenerio!\n"
                  "Call Stack:\nf\n\nPress ENTER to close application!\n");
    }
}

TEST(LuaEntry, TheStartScriptEndsAtItsFirstFatalError) {
    EngineFixture engine;
    engine.Game().Init();
    engine.CreateConsole();
    engine.WriteStartup(R"(
        pcall(playScn, "first", 0, 1, "", nil)
        after = 1
        playScn("second", 0, 1, "", nil)
    )");
    EXPECT_FALSE(engine.Game().InitScript());
    EXPECT_TRUE(engine.IsNil("after"));
    const auto& boxes = platform::window::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Parameter cannot be nil in playScn for <first> scenerio!\n");
    EXPECT_EQ(engine.ConsoleLog().find("<second>"), std::string::npos);
}

// After the game has halted the scripts run again: a later chunk on the main
// state (a console line) is not stopped by what stopped the halted one.
TEST(LuaEntry, TheHaltIsOverOnceItReachedTheFrameLoop) {
    EngineFixture engine;
    StartWithConsole(engine, "function f() pcall(playScn, 'x', false, 1, nil, nil) end playScn('f', false, 1)");
    engine.RunFrames(2);
    ASSERT_TRUE(engine.Game().halted);
    engine.Game().DoString("local t = {} for i = 1, 10 do t[i] = i end later = #t print('still here')");
    EXPECT_EQ(engine.Number("later"), 10);
    EXPECT_NE(engine.ConsoleLog().find("still here"), std::string::npos);
}

// Finalizers that run when the state closes find the game shut down: what
// they would create is never made, so nothing outlives the game.
TEST(LuaEntry, FinalizersAtCloseCreateNothing) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(R"(
        keeper = newproxy(true)
        getmetatable(keeper).__gc = function()
            playScn("late", false, 1)
            createWalker()
            loadWaveGraph("none")
        end
    )"));
    CGame& game = engine.Game();
    game.FreeAll();
    game.CloseScript();
    EXPECT_TRUE(game.scenarios.empty());
    EXPECT_EQ(game.walker, nullptr);
    EXPECT_EQ(game.waveGraph, nullptr);
}

// An ERRORMESSAGE that waits cannot wait: it fails like a handler that
// raised, and the failed run is never taken up again in the handler.
TEST(LuaEntry, AnErrorMessageThatWaitsIsAFailedHandler) {
    {
        EngineFixture engine;
        ASSERT_TRUE(engine.Start(R"(
            ERRORMESSAGE = function(m) pause(10) resumed = true return m end
            function f() runs = (runs or 0) + 1 error("oops") end
            playScn("f", false, 0)
        )"));
        engine.RunFrames(10);
        EXPECT_TRUE(engine.IsNil("resumed"));
        EXPECT_GT(engine.Number("runs"), 1);  // the function starts afresh instead
    }
    EngineFixture engine;
    StartWithConsole(engine, R"(
        ERRORMESSAGE = function(m) pause(10) resumed = true return m end
        function f() error("oops", 0) end
        playScn("f", false, 0)
    )");
    engine.RunFrames(3);
    EXPECT_TRUE(engine.Game().halted);
    EXPECT_EQ(engine.ConsoleLog().rfind("attempt to yield across metamethod/C-call boundary", 0), 0u)
        << engine.ConsoleLog();
}

// A fatal error inside the ERRORMESSAGE of a console line or of the start
// script halts once: the handler is not called again for the raises that
// follow the halt (each would call it anew, without end).
TEST(LuaEntry, AFatalErrorInsideTheMessageHandlerHaltsOnce) {
    const char* handler = "ERRORMESSAGE = function(m) calls = (calls or 0) + 1 playScn('x', false, 1, nil, nil) return m end\n";
    const std::string report =
        "Parameter cannot be nil in playScn for <x> scenerio!\n\nPress ENTER to close application!\n";
    {
        EngineFixture engine;
        StartWithConsole(engine, handler);
        // Typed in the second frame, as the console runs its lines.
        bool typed = false;
        engine.onFrame = [&engine, &typed](int frame) {
            if (frame == 1 && !typed) {
                typed = true;
                engine.Game().RunConsoleLine("error('typed')");
            }
        };
        EXPECT_EQ(engine.RunFrames(3), 3);
        EXPECT_TRUE(engine.Game().halted);
        EXPECT_EQ(engine.Number("calls"), 1);
        EXPECT_EQ(engine.ConsoleLog(), report);
    }
    EngineFixture engine;
    engine.Game().Init();
    engine.CreateConsole();
    engine.WriteStartup(std::string(handler) + "error('at start')\n");
    EXPECT_FALSE(engine.Game().InitScript());
    EXPECT_EQ(engine.Number("calls"), 1);
    EXPECT_EQ(engine.ConsoleLog(), report);
}

// An error outside every protected call (here from the frame callback) ends
// the frame loop, and the game shuts down as after a quit.
TEST(LuaEntry, AnUnprotectedErrorEndsTheLoopAndTheGameShutsDown) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("function f() count = (count or 0) + 1 end playScn('f', false, 0)"));
    engine.onFrame = [&engine](int i) {
        if (i < 2) return;
        lua_State* L = engine.Game().luaState;
        lua_pushstring(L, "nobody catches this");
        lua_error(L);
    };
    const int frames = engine.RunFrames(10);
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(engine.Game().halted);
    engine.onFrame = nullptr;
    engine.Shutdown();
}

}  // namespace
