// Mouse handlers of composition elements: one handler per composition and
// frame (the topmost of its animations under the mouse, or the leave that
// comes first), while every element's state machine goes on; and the mouse
// point taken back through the composition's placement.
#include "animation/mouse_fixture.h"
#include "compose/compose.h"
#include "animation/animation.h"
#include "support/cmp_file_writer.h"

namespace compose_test {
namespace {

using namespace mouse_test;
using testing_support::CmpElementCell;
using testing_support::CmpFile;

// Appends "animation:event " for every handler call.
const char* kNamedHandler = R"(
    trace = ""
    function onCmp(x, y, b0, b1, b2, name, index, code) trace = trace .. name .. ":" .. code .. " " end
)";

// One frame; the button (frame 2 of mouse.at, 32 x 16) of each element at
// the given positions, elements on GroupLayers 1, 2, ...
std::string Buttons(const std::vector<std::pair<float, float>>& at) {
    CmpFile file;
    file.frames = {{100, ""}};
    int32_t id = 1;
    for (auto [x, y] : at) {
        CmpElementCell cell;
        cell.frame = 1;
        cell.x = x;
        cell.y = y;
        file.elements.push_back({.file = "mouse.at", .id = id++, .cells = {cell}});
    }
    return testing_support::WriteTextCmp(file);
}

// The start script: the cursor, then the composition `name` (from name.cmp)
// played at `placement` (start and end point) with `transform` (scale x, y
// and rotation), endless, with the handler onCmp.
std::string Start(const std::string& name, const std::string& placement, const std::string& transform) {
    return std::string(kNamedHandler) +
           "createAni('Cursor_arrow', 'mouse.at', 1, 1, 1) setCursor('Cursor_arrow', 1, 1, 1, 0, 0)\n"
           "createCmp('" + name + "', '" + name + ".cmp') setGroupLayer('" + name + "', 1)\n" + "playCmp('" + name +
           "', " + placement + ", 1, 1, 1, 0, false, 0, 0, false, 0, 0, 0, 0, " + transform +
           ", 0, 0, 255, 'onCmp')\n";
}

TEST(ComposeMouse, OnlyTheTopmostElementUnderTheMouseStartsAHandler) {
    MouseGame game;
    game.Data("Pile.cmp", Buttons({{50, 30}, {50, 30}}));
    ASSERT_TRUE(game.Start(Start("Pile", "0, 0, 0, 0", "1, 1, 0")))
        << game.engine.ConsoleLog();
    // Element 2 lies on the higher GroupLayer: it is drawn last and handled first.
    EXPECT_EQ(game.Run({Move(60, 34), {}, {}}),
              (std::vector<std::string>{"Pile#ani_1:1", "Pile#ani_1:3", "Pile#ani_1:3"}));
    // The other's events were dropped, but it knows the mouse is over it.
    CAnimation* below = game.engine.Game().FindAnimation("Pile#ani_0", false);
    ASSERT_NE(below, nullptr);
    EXPECT_TRUE(below->mouseInside);
}

TEST(ComposeMouse, TheLeaveOfOneElementComesBeforeTheEnterOfAnother) {
    MouseGame game;
    game.Data("Row.cmp", Buttons({{50, 30}, {150, 30}}));
    ASSERT_TRUE(game.Start(Start("Row", "0, 0, 0, 0", "1, 1, 0")))
        << game.engine.ConsoleLog();
    // From the first button onto the second in one frame: the leave starts
    // the composition's handler, the enter is dropped, and the next frame's
    // rest over the second is handled.
    EXPECT_EQ(game.Run({Move(60, 34), Move(100, 0), {}}),
              (std::vector<std::string>{"Row#ani_0:1", "Row#ani_0:4", "Row#ani_1:3"}));
}

TEST(ComposeMouse, TheMousePointIsTakenBackThroughTheCompositionsPlacement) {
    MouseGame game;
    game.Data("Big.cmp", Buttons({{0, 0}}));
    // Doubled and turned a quarter clockwise about its pivot, placed at (150, 100):
    // the button covers x 118 to 150 and y 100 to 164 on the screen.
    ASSERT_TRUE(game.Start(Start("Big", "150, 100, 150, 100", "2, 2, 90")))
        << game.engine.ConsoleLog();
    // (20, 10) lies on the button's own unplaced rectangle, not on the drawn one; (140, 150) does.
    EXPECT_EQ(game.Run({Move(20, 10), Move(120, 140), Move(20, 0)}),
              (std::vector<std::string>{"", "Big#ani_0:1", "Big#ani_0:4"}));
}

}  // namespace
}  // namespace compose_test
