// The console keyboard in a running game: which characters the keys of one
// frame type, Backspace and "/", and the line that Return runs on the main state.
#include "core/console.h"
#include "core/game.h"
#include "devices/dinput_device.h"
#include "devices/fake_graphic_device.h"
#include "platform/input/input.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

using testing_support::EngineFixture;
using testing_support::OpenInputOnFakeGraphics;

namespace {

// Engine key codes.
constexpr int32_t kKey0 = 4, kKey1 = 5, kKey7 = 11, kKey8 = 12, kKeyQ = 18, kKeyA = 30, kKeyApostrophe = 40;
constexpr int32_t kKeyPeriod = 49, kKeySpace = 63, kKeyMinus = 64, kKeyEquals = 65, kKeyLeftShift = 68;
constexpr int32_t kKeyBackspace = 92, kKeySlash = 93, kKeyReturn = 50;
// The right Shift key, which the engine does not name.
constexpr uint8_t kScanRightShift = 0x36;

// A game with an input device on a fake window, its console (without a font)
// enabled and shown.
void StartWithConsole(EngineFixture& engine, const std::string& startup = "") {
    platform::input::ClearSimulations();
    engine.Game().Init();
    ASSERT_TRUE(OpenInputOnFakeGraphics(engine.Game(), 640, 480));
    engine.CreateConsole();
    engine.WriteStartup("activateConsole(1) showConsole(1) " + startup);
    ASSERT_TRUE(engine.Game().InitScript());
}

uint8_t Scan(int32_t keyCode) { return static_cast<uint8_t>(KeyCodeToScanCode(keyCode)); }

// Presses each group of keys (scan codes) together in one frame and lets them
// go in the next; the console reads a group in the frame after its press.
void PressTogether(EngineFixture& engine, const std::vector<std::vector<uint8_t>>& groups) {
    engine.onFrame = [&groups](int frame) {
        const size_t group = static_cast<size_t>(frame / 2);
        if (group >= groups.size()) return;
        for (uint8_t scan : groups[group]) platform::input::InjectKey(scan, frame % 2 == 0);
    };
    engine.RunFrames(static_cast<int>(groups.size() * 2 + 1));
    engine.onFrame = nullptr;
}

TEST(ConsoleKeyboard, KeysOfOneFrameTypeInTableOrderWithTheLeftShiftOnly) {
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> groups;
        std::string typed;
    };
    const uint8_t shift = Scan(kKeyLeftShift);
    const Case cases[] = {
        {"a_and_q_together", {{Scan(kKeyA), Scan(kKeyQ)}}, "qa"},
        {"one_after_the_other", {{Scan(kKeyA)}, {Scan(kKeyQ)}}, "aq"},
        {"digits", {{Scan(kKey8), Scan(kKey0), Scan(kKey7)}}, "078"},
        {"shifted_letter_and_symbols", {{shift, Scan(kKeyA), Scan(kKey0), Scan(kKey8), Scan(kKeyApostrophe)}},
         ")*A\""},
        {"shift_1_gives_1", {{shift, Scan(kKey1)}}, "1"},
        {"equals_before_minus", {{Scan(kKeyMinus), Scan(kKeyEquals)}}, "=-"},
        {"shifted_equals_and_minus", {{shift, Scan(kKeyMinus), Scan(kKeyEquals)}}, "+_"},
        {"right_shift_does_not_count", {{kScanRightShift, Scan(kKeyA), Scan(kKeyPeriod)}}, "a."},
        {"space_and_slash", {{Scan(kKeyA)}, {Scan(kKeySpace), Scan(kKeySlash)}, {shift, Scan(kKeySlash)}}, "a //"},
        {"backspace_on_an_empty_line", {{Scan(kKeyBackspace)}, {Scan(kKeyA)}}, "a"},
        {"backspace_after_the_keys_of_its_frame", {{Scan(kKeyA)}, {Scan(kKeyQ), Scan(kKeyBackspace)}}, "a"},
        {"slash_after_backspace", {{Scan(kKeyA)}, {Scan(kKeyBackspace), Scan(kKeySlash)}}, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture engine;
        StartWithConsole(engine);
        PressTogether(engine, c.groups);
        EXPECT_EQ(engine.Game().console->GetInput(), c.typed);
    }
}

TEST(ConsoleKeyboard, AHiddenConsoleReadsNoKeys) {
    EngineFixture engine;
    StartWithConsole(engine, "showConsole(0)");
    PressTogether(engine, {{Scan(kKeyA)}, {Scan(kKeyReturn)}});
    EXPECT_EQ(engine.Game().console->GetInput(), "");
    EXPECT_EQ(engine.ConsoleLog(), "");
}

// Return logs the line and runs it as a chunk named after itself, with
// ERRORMESSAGE as its message handler; errors end the line unreported and the
// main state's stack is left as it was.
TEST(ConsoleKeyboard, ReturnRunsTheLineOnTheMainState) {
    struct Case {
        const char* name;
        const char* line;
        const char* x;        // the global x afterwards (nullptr: nil)
        const char* handled;  // the text ERRORMESSAGE was given (nullptr: not called)
    };
    const Case cases[] = {
        {"statement", "x = tostring(1 + 1)", "2", nullptr},
        {"results_are_dropped", "x = 'r' return 1, 2, 3", "r", nullptr},
        {"empty_line", "", nullptr, nullptr},
        {"syntax_error", "x = = 1", nullptr, nullptr},
        {"run_time_error", "x = 'before' error('boom') x = 'after'", "before",
         "[string \"x = 'before' error('boom') x = 'after'\"]:1: boom"},
        {"waiting_function", "x = 'w' pause(0) x = 'after'", "w", "attempt to yield across metamethod/C-call boundary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture engine;
        StartWithConsole(engine, "function ERRORMESSAGE(m) handled = m return m end");
        CGame& game = engine.Game();
        for (const char* p = c.line; *p; ++p) game.console->AddChar(*p);
        const int top = lua_gettop(game.luaState);
        PressTogether(engine, {{Scan(kKeyReturn)}});
        EXPECT_EQ(lua_gettop(game.luaState), top);
        EXPECT_EQ(engine.ConsoleLog(), std::string("\n") + c.line + "\n");
        EXPECT_EQ(game.console->GetInput(), "");
        if (c.x) {
            EXPECT_EQ(engine.String("x"), c.x);
        } else {
            EXPECT_TRUE(engine.IsNil("x"));
        }
        if (c.handled) {
            EXPECT_EQ(engine.String("handled"), c.handled);
        } else {
            EXPECT_TRUE(engine.IsNil("handled"));
        }
        EXPECT_FALSE(game.halted);
    }
}

// A fatal error raised by a script function of a console line halts the game
// like one of a scenario. The halted frame ends without reading the keyboard,
// so the next frame's console sees the same Return once more and submits the
// empty line.
TEST(ConsoleKeyboard, AFatalErrorInALineHaltsTheGame) {
    EngineFixture engine;
    StartWithConsole(engine);
    CGame& game = engine.Game();
    for (char c : std::string("playScn('f', 0, 1, '', nil) x = 1")) game.console->AddChar(c);
    PressTogether(engine, {{Scan(kKeyReturn)}});
    EXPECT_TRUE(game.halted);
    EXPECT_TRUE(engine.IsNil("x"));
    EXPECT_EQ(engine.ConsoleLog(),
              "\nplayScn('f', 0, 1, '', nil) x = 1\n"
              "Parameter cannot be nil in playScn for <f> scenerio!\n"
              "\nPress ENTER to close application!\n"
              "\n\n");
}

}  // namespace
