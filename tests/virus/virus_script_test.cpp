// The Virus script functions: their index bases, their results, a board that
// is replaced or refused, and calls with no board or off the board.
#include "core/game.h"
#include "support/engine_fixture.h"
#include "virus/virus_board.h"

#include <gtest/gtest.h>

using testing_support::EngineFixture;

namespace {

// Lua helpers: the number of results of a call, and the cells of the board.
constexpr const char* kHelpers = R"(
    function count(...) return select('#', ...) end
    function cells(size)
        local t = {}
        for i = 1, size do t[i] = VirusGetCell(i) end
        return t
    end
)";

TEST(VirusScripts, NineByNineBoardStartsWithTheSidesInTheirCorners) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(std::string(kHelpers) + R"(
        VirusInit(9, 9, 5, 3)
        p1, p2, p10 = VirusGetCell(1), VirusGetCell(2), VirusGetCell(10)
        c81, c80, c72 = VirusGetCell(81), VirusGetCell(80), VirusGetCell(72)
        others, lit = 0, 0
        for i = 1, 81 do
            local v = VirusGetCell(i)
            if v < 1 or v > 5 then others = others + 1 end
            if VirusGetHighCell(i - 1) ~= 0 then lit = lit + 1 end
        end
    )"));
    for (const char* player : {"p1", "p2", "p10"}) EXPECT_EQ(engine.Number(player), -1) << player;
    for (const char* computer : {"c81", "c80", "c72"}) EXPECT_EQ(engine.Number(computer), -2) << computer;
    EXPECT_EQ(engine.Number("others"), 6);  // only the six start cells are not colours
    EXPECT_EQ(engine.Number("lit"), 0);
}

// VirusSetCell counts from 1 and VirusGetHighCell from 0: VirusSetCell(5, -1)
// gives the player cell 4, which then floods and shows in the highlight at 4.
TEST(VirusScripts, CellIndicesCountFromOneAndHighlightIndicesFromZero) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(std::string(kHelpers) + R"(
        VirusInit(9, 9, 5, 3)
        for i = 1, 81 do
            if VirusGetCell(i) > 0 then VirusSetCell(i, 2) end
        end
        VirusSetCell(5, -1)
        VirusSetCell(6, 3)
        check = VirusCheckColor(3)
        captured = VirusPlayerTurn(3)
        cell6 = VirusGetCell(6)
        VirusHighlightBonus(1)
        high4, high5, high3 = VirusGetHighCell(4), VirusGetHighCell(5), VirusGetHighCell(3)
    )"));
    EXPECT_EQ(engine.Game().virusBoard->GetHighCell(4), -1);
    EXPECT_EQ(engine.Number("check"), 1);
    EXPECT_EQ(engine.Number("captured"), 1);
    EXPECT_EQ(engine.Number("cell6"), -1);
    EXPECT_EQ(engine.Number("high4"), -1);
    EXPECT_EQ(engine.Number("high5"), -1);
    EXPECT_EQ(engine.Number("high3"), 1);  // the big region of 2 next to the player
}

// The readers and the turns that count answer one number; the others answer nothing.
TEST(VirusScripts, ResultsAreNumbersOrNothing) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(std::string(kHelpers) + R"(
        results = {
            count(VirusInit(9, 9, 4, 2)), count(VirusSetCell(3, 1)), count(VirusEnemyTurn(0)),
            count(VirusEnemyTurn(1)), count(VirusHighlightBonus(2)),
            count(VirusGetCell(1)), count(VirusGetHighCell(0)), count(VirusCheckColor(1)),
            count(VirusPlayerTurn(1)), count(VirusCheckTurn(-1)),
        }
        shape = table.concat(results, " ")
        kinds = type(VirusGetCell(1)) .. " " .. type(VirusCheckTurn(-2)) .. " " ..
                type(VirusPlayerTurn(2))
        VirusInit(9, 9, 4, 2)
        for _, i in ipairs({3, 11, 19}) do VirusSetCell(i, -2) end
        enclosed = VirusCheckTurn(-1)
    )"));
    EXPECT_EQ(engine.String("shape"), "0 0 0 0 0 1 1 1 1 1");
    EXPECT_EQ(engine.String("kinds"), "number number number");
    // Computer cells at 3, 11 and 19 shut the player's corner in: the number 0.
    EXPECT_EQ(engine.Number("enclosed"), 0);
}

// Before the first VirusInit there is no board: the readers answer 0, the rest
// do nothing, and nothing reports an error. Off the board it is the same.
TEST(VirusScripts, NoBoardAndIndicesOffTheBoardAnswerZero) {
    EngineFixture engine;
    engine.Game().Init();
    engine.CreateConsole();
    engine.WriteStartup(std::string(kHelpers) + R"(
        VirusSetCell(1, 3)
        VirusEnemyTurn(0)
        VirusEnemyTurn(1)
        VirusHighlightBonus(1)
        before = VirusGetCell(1) + VirusGetHighCell(0) + VirusPlayerTurn(1) +
                 VirusCheckColor(1) + VirusCheckTurn(-1) + VirusCheckTurn(-2)

        VirusInit(9, 9, 5, 3)
        local t = cells(81)
        for _, i in ipairs({0, -1, 82, 1e12, 0/0}) do VirusSetCell(i, 4) end
        off = VirusGetCell(0) + VirusGetCell(82) + VirusGetCell(-5) + VirusGetCell(0/0) +
              VirusGetHighCell(-1) + VirusGetHighCell(81) + VirusGetHighCell(1e12)
        changed = 0
        for i, v in ipairs(cells(81)) do
            if t[i] ~= v then changed = changed + 1 end
        end
    )");
    ASSERT_TRUE(engine.Game().InitScript());
    EXPECT_EQ(engine.Number("before"), 0);
    EXPECT_EQ(engine.Number("off"), 0);
    EXPECT_EQ(engine.Number("changed"), 0);
    EXPECT_FALSE(engine.Game().halted);
    EXPECT_EQ(engine.ConsoleLog(), "");
}

// A second VirusInit replaces the board (here by a smaller one); one whose sizes
// are outside the limits leaves no board and reports the sizes.
TEST(VirusScripts, VirusInitReplacesOrRefusesTheBoard) {
    {
        EngineFixture engine;
        ASSERT_TRUE(engine.Start(R"(
            VirusInit(9, 9, 5, 3)
            VirusInit(3, 3, 5, 1)
            third, tenth = VirusGetCell(4), VirusGetCell(10)
            VirusInit(10, 9, 5, 3)
            refused = VirusGetCell(1)
        )"));
        EXPECT_EQ(engine.Number("third"), -1);  // cell 3 is the player's on a 3 x 3 board
        EXPECT_EQ(engine.Number("tenth"), 0);   // off the smaller board
        EXPECT_EQ(engine.Number("refused"), 0);
        EXPECT_EQ(engine.Game().virusBoard, nullptr);
    }
    {
        EngineFixture engine;
        engine.Game().Init();
        engine.CreateConsole();
        engine.WriteStartup("VirusInit(303, 3, 4, 1) wide = VirusGetCell(304) "
                            "VirusInit(9, 9, 5, 3) VirusInit(9, 9, 5, 0) after = 1");
        EXPECT_FALSE(engine.Game().InitScript());
        EXPECT_EQ(engine.Number("wide"), -1);  // the first cell of the second row is the player's
        EXPECT_TRUE(engine.IsNil("after"));
        EXPECT_EQ(engine.Game().virusBoard, nullptr);
        EXPECT_NE(engine.ConsoleLog().find(
                      "VirusInit: a board of 9 x 9 cells with 5 colours, 0 to a block, "
                      "is outside the limits\n"),
                  std::string::npos)
            << engine.ConsoleLog();
    }
}

TEST(VirusScripts, ShutdownDeletesTheBoard) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("VirusInit(6, 6, 3, 2)"));
    ASSERT_NE(engine.Game().virusBoard, nullptr);
    engine.Game().FreeAll();
    EXPECT_EQ(engine.Game().virusBoard, nullptr);
}

}  // namespace
