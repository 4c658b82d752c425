// Which animations the mouse cursor is over, frame by frame with SDL events:
// the mouse point in a turned frame's shape, the pixels of frames without
// shapes (every column of a sheet), the cursor's own shape, and the reports
// of frames that cannot be tested.
#include "mouse_fixture.h"
#include "support/sheet_file_writer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace mouse_test;

const Input kStill{};

struct HitCase {
    const char* what;
    const char* lua;  // after the handler, the cursor template and the templates below
    std::vector<Input> inputs;
    std::vector<std::string> events;
};

void PrintTo(const HitCase& c, std::ostream* out) { *out << c.what; }

const std::string kTemplates = std::string(kCompactHandler) + R"(
    createAni("Cursor_arrow", "mouse.at", 1, 1, 1)
    createAni("Bar", "mouse.at", 3, 3, 1)
    createAni("Btn", "mouse.at", 2, 2, 1)
    -- Without its shapes (the last argument): frames are tested by their pixels.
    createAni("Ring", "rings.at", 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1)
    setGroupLayer("Bar", 1) setGroupLayer("Btn", 1) setGroupLayer("Ring", 1)
    -- playAni(template, wait, loops, visible, first, last, GroupLayer, x, y, end x, y, speed, fps,
    --         start frame, step factor, sheet, handler, name, scale mode, scale A, scale B,
    --         pivot x, pivot y, alpha, rotation)
)";

const HitCase kHitCases[] = {
    // The 32 x 8 bar turned by 90 degrees about its corner at (150, 100) hangs
    // down from there: x 142 to 149, y 100 to 131.
    {"the mouse point in a turned frame's shape",
     R"(playAni("Bar", false, 0, true, 3, 3, 1, 150, 100, 150, 100, 0, 1, 9999999, 0, "", "onMouse", "bar",
                0, 1, 1, 0, 0, 255, 90)
        setCursor("Cursor_arrow", 1, 1, 1, 0, 0))",
     {Move(170, 104), Move(-24, 16), Move(0, 10), Move(0, 2)},
     {"", "1---", "2---", "4---"}},
    // The ring at (100, 60) comes without shapes: the cursor's 2 x 2 pixels against
    // its pixels. They are tested where the animation pass put the cursor in
    // the frame before, one frame behind the mouse.
    {"pixels of a frame without shapes, its transparent middle not hit",
     R"(playAni("Ring", false, 0, true, 1, 1, 1, 100, 60, 100, 60, 0, 1, 9999999, 0, "", "onMouse", "ring")
        setCursor("Cursor_arrow", 1, 1, 1, 0, 0))",
     {Move(107, 67), kStill, Move(-6, 0), kStill, Move(6, 0), kStill},
     {"", "", "", "1---", "2---", "4---"}},
    // Column 0 shows the ring at (100, 60), column 1 the ring whose hotspot is
    // (20, 0), at (120, 60); between them nothing is drawn.
    {"every column of a sheet",
     R"(createXSheet("two", "two.xs")
        playAni("Ring", false, 0, true, 1, 1, 1, 100, 60, 100, 60, 0, 1, 9999999, 0, "two", "onMouse", "rings")
        setCursor("Cursor_arrow", 1, 1, 1, 0, 0))",
     {Move(121, 62), kStill, Move(-4, 0), kStill},
     {"", "1---", "2---", "4---"}},
    // The button's pivot (4, 2) puts it at (96, 58). The cursor's square at
    // (95, 58) overlaps it although the mouse point lies outside.
    {"the cursor's shape against the animation's",
     R"(playAni("Btn", false, 0, true, 2, 2, 1, 100, 60, 100, 60, 0, 1, 9999999, 0, "", "onMouse", "b",
                0, 1, 1, 4, 2)
        setCursor("Cursor_arrow", 1, 1, 1, 0, 0, "", 1))",
     {Move(95, 58), kStill, Move(-4, 0), kStill},
     {"", "1---", "2---", "4---"}},
};

class MouseHits : public testing::TestWithParam<HitCase> {};

TEST_P(MouseHits, AreWhereTheFramesAreDrawn) {
    const HitCase& c = GetParam();
    MouseGame game;
    game.Data("two.xs", testing_support::EncodeXSheet(2, 1, {1, 1}, {{1, 1}}));
    ASSERT_TRUE(game.Start(kTemplates + c.lua));
    EXPECT_EQ(game.Run(c.inputs), c.events);
    EXPECT_FALSE(game.engine.Game().halted) << game.engine.ConsoleLog();
}

INSTANTIATE_TEST_SUITE_P(Table, MouseHits, testing::ValuesIn(kHitCases));

struct ReportCase {
    const char* what;
    const char* lua;
    const char* report;
};

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.what; }

const ReportCase kReportCases[] = {
    // Frame 3 of rings.at names texture 7 of a file that has one: no texture.
    {"a frame record's texture outside the file",
     R"(playAni("Ring", false, 0, true, 3, 3, 1, 100, 60, 100, 60, 0, 1, 9999999, 0, "", "onMouse", "ring"))",
     "TilesColide error"},
    {"a sheet cell naming a frame the file does not have",
     R"(createXSheet("bad", "bad.xs")
        playAni("Ring", false, 0, true, 1, 1, 1, 100, 60, 100, 60, 0, 1, 9999999, 0, "bad", "onMouse", "ring"))",
     "Check Intersect AT Error XSheet <bad> Ani <Ring> frame # 6 out of range 1 - 3 >= 6! Check file "},
};

class MouseHitReports : public testing::TestWithParam<ReportCase> {};

TEST_P(MouseHitReports, HaltTheGame) {
    const ReportCase& c = GetParam();
    MouseGame game;
    // Column 1 of "bad" runs over 9 frames from frame 2: its cell 6 is frame 7.
    game.Data("bad.xs", testing_support::EncodeXSheet(2, 1, {1, 9}, {{1, 6}}));
    ASSERT_TRUE(game.Start(kTemplates + c.lua + "\nsetCursor('Cursor_arrow', 1, 1, 1, 0, 0)\n"));
    game.Run({Move(104, 62), kStill, kStill});
    EXPECT_TRUE(game.engine.Game().halted);
    EXPECT_NE(game.engine.ConsoleLog().find(c.report), std::string::npos) << game.engine.ConsoleLog();
}

INSTANTIATE_TEST_SUITE_P(Table, MouseHitReports, testing::ValuesIn(kReportCases));

}  // namespace
