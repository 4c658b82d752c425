// The Lua host: the start script, ERRORMESSAGE, DoString, the registration and
// the argument conventions every script function follows.
#include "core/game.h"
#include "core/script_args.h"
#include "core/script_registry.h"
#include "platform/window/window.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using testing_support::EngineFixture;

namespace {

// One row of the start script table. Each row gets its own engine, so no state carries over from
// one script to the next.
struct StartCase {
    const char* name;
    const char* script;  // null: no start script at all
    bool console;        // a console exists before the start script runs
    // The value InitScript has to return. It is separate from the box count because a script can
    // fail without a box: error({}) raises a table, which has no text to show.
    bool succeeds;
    int boxes;
    // Searched for as a substring, since Lua may put a position such as "startup.lua:1:" before
    // the message. Not looked at when boxes is 0.
    const char* boxText;  // a part of the message box text
};

TEST(StartScript, OutcomesAndMessageBoxes) {
    // The percent sign row checks that the message is not used as a format string. error(42, 0)
    // counts as text because Lua converts numbers to strings, while a handler that cannot be
    // called makes Lua replace the original message with its own.
    const StartCase cases[] = {
        {"runs to its end", "x = 1", false, true, 0, ""},
        {"missing file", nullptr, false, false, 1, "cannot open ../scripts/startup.lua"},
        {"syntax error", "x = = 1", false, false, 1, "startup.lua:1:"},
        {"string error", "error('boom')", false, false, 1, "boom"},
        {"error with a percent sign", "error('100% sure')", false, false, 1, "100% sure"},
        {"non-string error", "error({})", false, false, 0, ""},
        {"number error is a string", "error(42, 0)", false, false, 1, "42"},
        {"replaced ERRORMESSAGE",
         "ERRORMESSAGE = function(m) return 'wrapped: ' .. m end error('boom')", false, false, 1,
         "wrapped: "},
        {"ERRORMESSAGE that is not a function", "ERRORMESSAGE = 5 error('boom')", false, false, 1,
         "error in error handling"},
        {"string error with a console", "error('boom')", true, false, 1, "boom"},
        {"halt inside the start script", "playScn('f', 0, 1, '', nil) after = 1", true, false, 1,
         "Parameter cannot be nil in playScn for <f> scenerio!"},
        {"waiting outside a scenario", "pause(10)", false, false, 1, "attempt to yield"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture engine;
        if (c.script) engine.WriteStartup(c.script);
        engine.Game().Init();
        // The console has to exist before InitScript runs, because errors raised by the script are
        // reported to it.
        if (c.console) engine.CreateConsole();
        EXPECT_EQ(engine.Game().InitScript(), c.succeeds);
        const auto& boxes = platform::window::RecordedMessageBoxes();
        // Stops the test on a wrong count, so boxes[0] below is never read from an empty list.
        ASSERT_EQ(static_cast<int>(boxes.size()), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(boxes[0].caption, "LUA error");
            EXPECT_NE(boxes[0].text.find(c.boxText), std::string::npos) << boxes[0].text;
        }
    }
}

TEST(StartScript, ConsoleShowsTheReportedMessage) {
    EngineFixture engine;
    // Level 0 keeps the file and line out of the message, which lets the log be compared exactly:
    // the handler turns "boom" into "long: boom".
    engine.WriteStartup("ERRORMESSAGE = function(m) return 'long: ' .. m end error('boom', 0)");
    engine.Game().Init();
    engine.CreateConsole();
    EXPECT_FALSE(engine.Game().InitScript());
    EXPECT_EQ(engine.ConsoleLog(), "long: boom\nPress ENTER to close application!\n");
    EXPECT_TRUE(engine.Game().halted);
}

TEST(LuaHost, DoStringLeavesTheStackAsItFoundIt) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("x = 1"));
    lua_State* L = engine.Game().luaState;
    // A marker below whatever DoString pushes. The height alone would not show a value that was
    // popped and replaced.
    lua_pushnumber(L, 7);
    const int top = lua_gettop(L);
    // The chunks cover three discarded results, a syntax error, a string error, an error that is
    // not a string, and an empty chunk.
    for (const char* chunk : {"done = 1 return 1, 2, 3", "x = = 2", "error('run')", "error({})", ""}) {
        engine.Game().DoString(chunk);
        EXPECT_EQ(lua_gettop(L), top) << chunk;
    }
    // Proves that the first chunk really ran, so the even stack is not the result of nothing
    // having been executed.
    EXPECT_EQ(engine.Number("done"), 1);
    EXPECT_EQ(lua_tonumber(L, -1), 7);
}

TEST(LuaHost, RegistrationFollowsTheMasterList) {
    const auto names = ScriptFunctionNames();
    const std::set<std::string_view> unique(names.begin(), names.end());
    EXPECT_EQ(names.size(), 146u);
    // The set drops duplicates, so equal sizes mean that no name is listed twice.
    EXPECT_EQ(unique.size(), names.size());
    std::set<std::string_view> seen;
    for (const ScriptFunction& f : AllScriptFunctions()) {
        EXPECT_TRUE(unique.count(f.name)) << f.name << " is not a script function name";
        EXPECT_TRUE(seen.insert(f.name).second) << f.name << " is defined twice";
    }
    // The loop above finds functions missing from the list; this one finds listed names without a
    // function. Together they make the two sets equal.
    for (std::string_view name : names) EXPECT_TRUE(seen.count(name)) << name << " is not built";

    EngineFixture engine;
    ASSERT_TRUE(engine.Start("kinds = type(finishGame) .. type(playScn) .. type(ERRORMESSAGE)"));
    EXPECT_EQ(engine.String("kinds"), "functionfunctionfunction");
    // The collector is stopped; only the scenario pass steps it.
    lua_State* L = engine.Game().luaState;
    // LUA_GCCOUNT is in kilobytes. The 20000 dropped tables take far more than 100 KB, so the
    // count stays that high only if they are not collected.
    const int before = lua_gc(L, LUA_GCCOUNT, 0);
    engine.Lua("local t = {} for i = 1, 20000 do t[i] = {} end t = nil");
    EXPECT_GT(lua_gc(L, LUA_GCCOUNT, 0), before + 100);
}

// Reads the value `lua` evaluates to with each argument helper.
class ArgumentProbe {
public:
    // A bare state without the standard libraries: literals and arithmetic work, and a library
    // name such as print evaluates to nil.
    ArgumentProbe() : L_(luaL_newstate()) {}
    ~ArgumentProbe() { lua_close(L_); }
    void Push(const char* lua) {
        // Empties the stack so that the new value lands at index 1, where the helpers read it.
        lua_settop(L_, 0);
        luaL_dostring(L_, (std::string("return ") + lua).c_str());
    }
    lua_State* L() { return L_; }

private:
    lua_State* L_;
};

// Flag holds for true and for anything that converts to the number 1, even ' 1 '. Int cuts towards
// zero, so -2.9 gives -2, and String gives an empty text for values that are neither strings nor
// numbers.
TEST(ScriptArguments, FlagsNumbersAndNames) {
    struct Case {
        const char* value;
        bool flag;
        int32_t integer;
        const char* text;
    };
    // The result of Int for whatever does not fit 32 bits, infinity and NaN included. 2147483648
    // therefore reads the same as a genuine -2147483648.
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const Case cases[] = {
        {"true", true, 0, ""},
        {"false", false, 0, ""},
        {"nil", false, 0, ""},
        {"1", true, 1, "1"},
        {"1.0", true, 1, "1"},
        {"'1'", true, 1, "1"},
        {"' 1 '", true, 1, " 1 "},
        {"2", false, 2, "2"},
        {"0.5", false, 0, "0.5"},
        {"'true'", false, 0, "true"},
        {"'x'", false, 0, "x"},
        {"2.9", false, 2, "2.9"},
        {"-2.9", false, -2, "-2.9"},
        {"'12'", false, 12, "12"},
        {"2147483647", false, 2147483647, "2147483647"},
        {"-2147483648", false, kMin, "-2147483648"},
        {"2147483648", false, kMin, "2147483648"},
        {"-2147483649", false, kMin, "-2147483649"},
        {"1/0", false, kMin, "inf"},
        {"0/0", false, kMin, nullptr},  // the text of NaN differs by sign
        {"{}", false, 0, ""},
        {"print", false, 0, ""},
    };
    ArgumentProbe probe;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        probe.Push(c.value);
        EXPECT_EQ(script_args::Flag(probe.L(), 1), c.flag);
        EXPECT_EQ(script_args::Int(probe.L(), 1), c.integer);
        if (c.text) {
            EXPECT_EQ(script_args::String(probe.L(), 1), c.text);
        }
    }
    EXPECT_EQ(script_args::Int(probe.L(), 5), 0);  // a missing argument reads as 0
    // Only the letters change; both kinds of slash stay as they were.
    EXPECT_EQ(script_args::LowerAscii("Data\\IMG/Hero.AT"), "data\\img/hero.at");
}

}  // namespace
