// The mouse events of an animation, frame by frame, with the mouse and its
// buttons driven by SDL events: the state machine of each button, the
// arguments and name lists its handler receives, and the order of the events
// of several animations in one frame.
#include "mouse_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace mouse_test;

// The button: 32 x 16 at (100, 60), so the mouse point (110, 64) lies on it.
constexpr int32_t kIn = 110, kInY = 64;

const std::string kButtonGame = std::string(kCompactHandler) + R"(
    createAni("Cursor_arrow", "mouse.at", 1, 1, 1)
    createAni("Btn", "mouse.at", 2, 2, 1)
    setGroupLayer("Btn", 1)
    playAni("Btn", false, 0, true, 2, 2, 1, 100, 60, 100, 60, 0, 1, 9999999, 0, "", "onMouse", "b")
)";

struct MouseScenario {
    const char* what;
    bool cursor;
    std::vector<Input> inputs;
    std::vector<std::string> events;  // of the check that first sees each input
};

void PrintTo(const MouseScenario& s, std::ostream* out) { *out << s.what; }

const Input kEnter = Move(kIn, kInY);
const Input kStill{};

const MouseScenario kScenarios[] = {
    {"resting over it: over, every frame, with the buttons as they are", true,
     {kEnter, kStill, kStill},
     {"1---", "3---", "3---"}},
    {"a left click", true,
     {kEnter, Press(SDL_BUTTON_LEFT), Release(SDL_BUTTON_LEFT), kStill},
     {"1---", "5+--", "6+-- 7+--", "3---"}},
    {"a middle click, then no second click", true,
     {kEnter, Press(SDL_BUTTON_MIDDLE), Release(SDL_BUTTON_MIDDLE), kStill, kStill},
     {"1---", "5-+-", "6-+- 7-+-", "3---", "3---"}},
    {"a right click", true,
     {kEnter, Press(SDL_BUTTON_RIGHT), Release(SDL_BUTTON_RIGHT)},
     {"1---", "5--+", "6--+ 7--+"}},
    {"entering with the left button held: its release is an up without a click", true,
     {Press(SDL_BUTTON_LEFT), kEnter, kStill, Release(SDL_BUTTON_LEFT), kStill},
     {"", "1+--", "3+--", "6+--", "3---"}},
    {"pressed over it and released away from it: the press is forgotten", true,
     {kEnter, Press(SDL_BUTTON_LEFT), Move(4, 2), Move(100, 0), Release(SDL_BUTTON_LEFT), Move(-100, 0), kStill},
     {"1---", "5+--", "2+--", "4+--", "", "1---", "3---"}},
    {"held on entry and released away from it: the up comes at the next rest over it", true,
     {Press(SDL_BUTTON_LEFT), kEnter, Move(100, 0), Release(SDL_BUTTON_LEFT), Move(-100, 0), kStill, kStill},
     {"", "1+--", "4+--", "", "1---", "6+--", "3---"}},
    {"a frame in which the mouse moves looks at no button", true,
     {kEnter, {2, 0, {{SDL_BUTTON_LEFT, true}}}, {2, 0, {{SDL_BUTTON_LEFT, false}}}, kStill},
     {"1---", "2+--", "2---", "3---"}},
    // While resting: ups of buttons held on entry first, then downs, then the
    // ups of presses (with their clicks), each for left, middle, right in turn.
    {"one event a frame, by the order of the rules", true,
     {kEnter, Press(SDL_BUTTON_LEFT), {0, 0, {{SDL_BUTTON_LEFT, false}, {SDL_BUTTON_RIGHT, true}}}, kStill,
      kStill, Release(SDL_BUTTON_RIGHT)},
     {"1---", "5+--", "5--+", "6+-- 7+--", "3--+", "6--+ 7--+"}},
    {"without a cursor nothing is tested", false,
     {kEnter, Press(SDL_BUTTON_LEFT), Release(SDL_BUTTON_LEFT)},
     {"", "", ""}},
};

class MouseEvents : public testing::TestWithParam<MouseScenario> {};

TEST_P(MouseEvents, FollowTheButtonStates) {
    const MouseScenario& s = GetParam();
    MouseGame game;
    ASSERT_TRUE(game.Start(kButtonGame + (s.cursor ? "setCursor('Cursor_arrow', 1, 1, 1, 0, 0)\n" : "")));
    EXPECT_EQ(game.Run(s.inputs), s.events) << s.what;
}

INSTANTIATE_TEST_SUITE_P(Table, MouseEvents, testing::ValuesIn(kScenarios));

// Three animations of one template: "low" (invisible) and "top" overlap, "far"
// lies apart. The handler writes every argument it gets, strings quoted.
TEST(MouseHandler, GetsThePositionButtonsIndexAndBothNameLists) {
    MouseGame game;
    ASSERT_TRUE(game.Start(R"(
        trace = ""
        function onMouse(...)
            local parts = {}
            for i = 1, select("#", ...) do
                local v = select(i, ...)
                parts[i] = type(v) == "number" and string.format("%d", v) or ("'" .. tostring(v) .. "'")
            end
            trace = trace .. table.concat(parts, " ") .. "; "
        end
        createAni("Cursor_arrow", "mouse.at", 1, 1, 1)
        createAni("Btn", "mouse.at", 2, 2, 1)
        setGroupLayer("Btn", 1)
        -- playAni(template, wait, loops, visible, first, last, GroupLayer, x, y, end x, y,
        --         speed, fps, start frame, step factor, sheet, handler, name)
        playAni("Btn", false, 0, false, 2, 2, 2, 100, 60, 100, 60, 0, 1, 9999999, 0, "", "onMouse", "low")
        playAni("Btn", false, 0, true, 2, 2, 2, 200, 150, 200, 150, 0, 1, 9999999, 0, "", "onMouse", "far")
        playAni("Btn", false, 0, true, 2, 2, 3, 110, 60, 110, 60, 0, 1, 9999999, 0, "", "onMouse", "top")
        -- The cursor is drawn 2 left of and 3 above the mouse point, which the handlers get.
        setCursor("Cursor_arrow", 1, 1, 1, 2, 3)
    )"));
    const std::vector<std::string> seen = game.Run({Move(210, 156), Move(-94, -90), Press(SDL_BUTTON_RIGHT)});
    ASSERT_EQ(seen.size(), 3u);
    // Over "far" alone. Both lists run from the topmost animation down.
    EXPECT_EQ(seen[0], "210 156 -1 -1 -1 'far' 1 1 1 2 'Btn:far' 'Btn:top' 'Btn:low';");
    // Onto the two others: the leave (of the miss list) comes first, then the
    // enters, the topmost first with index 1; the invisible one takes part.
    EXPECT_EQ(seen[1],
              "116 66 -1 -1 -1 'far' 1 4 2 1 'Btn:top' 'Btn:low' 'Btn:far'; "
              "116 66 -1 -1 -1 'top' 1 1 2 1 'Btn:top' 'Btn:low' 'Btn:far'; "
              "116 66 -1 -1 -1 'low' 2 1 2 1 'Btn:top' 'Btn:low' 'Btn:far';");
    EXPECT_EQ(seen[2],
              "116 66 -1 -1 1 'top' 1 5 2 1 'Btn:top' 'Btn:low' 'Btn:far'; "
              "116 66 -1 -1 1 'low' 2 5 2 1 'Btn:top' 'Btn:low' 'Btn:far';");
}

}  // namespace
