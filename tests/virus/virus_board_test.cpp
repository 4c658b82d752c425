// The Virus board: the random fill, the capture flood of both sides, the
// computer's two modes, the capture test and the bonus highlight.
#include "virus/virus_board.h"
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using Picture = std::vector<std::string>;

// A fill marker value (side cell 1 and its right neighbour), used as a cell value.
constexpr int32_t kMarkerValue = 2001;

// Picture letters: P the player, C the computer, 1 to 9 a colour, X kMarkerValue.
int32_t CellValue(char letter) {
    switch (letter) {
        case 'P': return VirusBoard::kPlayer;
        case 'C': return VirusBoard::kComputer;
        case 'X': return kMarkerValue;
        default: return letter - '0';
    }
}

char CellLetter(int32_t value) {
    switch (value) {
        case VirusBoard::kPlayer: return 'P';
        case VirusBoard::kComputer: return 'C';
        case kMarkerValue: return 'X';
        default: return value >= 0 && value <= 9 ? static_cast<char>('0' + value) : '?';
    }
}

// A board of the picture's size whose cells are set from the picture.
VirusBoard MakeBoard(const Picture& rows, int32_t colours) {
    VirusBoard board;
    const auto height = static_cast<int32_t>(rows.size());
    const auto width = static_cast<int32_t>(rows[0].size());
    EXPECT_TRUE(board.Init(width, height, colours, 1));
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) board.SetCell(r * width + c + 1, CellValue(rows[r][c]));
    return board;
}

Picture Cells(const VirusBoard& board) {
    Picture rows(board.Height(), std::string(board.Width(), ' '));
    for (int32_t r = 0; r < board.Height(); ++r)
        for (int32_t c = 0; c < board.Width(); ++c)
            rows[r][c] = CellLetter(board.GetCell(r * board.Width() + c + 1));
    return rows;
}

// Highlight letters: P and C the sides, # a highlighted cell, . nothing.
Picture Highlight(const VirusBoard& board) {
    Picture rows(board.Height(), std::string(board.Width(), ' '));
    for (int32_t r = 0; r < board.Height(); ++r)
        for (int32_t c = 0; c < board.Width(); ++c) {
            const int32_t value = board.GetHighCell(r * board.Width() + c);
            rows[r][c] = value == -1 ? 'P' : value == -2 ? 'C' : value == 1 ? '#' : value == 0 ? '.' : '?';
        }
    return rows;
}

// ---- Init ----

TEST(VirusBoardInit, ThreeByThreeWithOneColourPerBlock) {
    for (uint32_t seed : {0u, 1u, 4711u, 0xFFFFFFFFu}) {
        platform::ManualClock clock(seed);
        VirusBoard board;
        ASSERT_TRUE(board.Init(3, 3, 5, 1));
        const Picture cells = Cells(board);
        const char colour = cells[0][2];
        EXPECT_GE(colour, '1') << seed;
        EXPECT_LE(colour, '5') << seed;
        EXPECT_EQ(cells, (Picture{std::string("PP") + colour, std::string("P") + colour + "C",
                                  std::string(1, colour) + "CC"}))
            << seed;
        EXPECT_EQ(Highlight(board), (Picture{"...", "...", "..."})) << seed;
    }
}

// Every aligned 3 x 3 block holds at most n colours, all from 1 to colours, and
// across a few boards every colour turns up; the sides sit in their corners and
// nothing is highlighted.
TEST(VirusBoardInit, BlocksDrawTheirColoursFromAPaletteOfN) {
    struct Case {
        int32_t width, height, colours, n;
    };
    const Case cases[] = {{9, 9, 4, 4}, {9, 9, 4, 1}, {12, 6, 6, 2}, {3, 30, 3, 3},
                          {6, 3, 1, 1}, {9, 9, 20, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.colours
                                        << " colours, " << c.n << " to a block");
        std::set<int32_t> seen;
        for (uint32_t seed = 100; seed < 105; ++seed) {
            platform::ManualClock clock(seed);
            VirusBoard board;
            ASSERT_TRUE(board.Init(c.width, c.height, c.colours, c.n));
            const int32_t count = c.width * c.height;
            for (int32_t oneBased : {1, 2, c.width + 1})
                EXPECT_EQ(board.GetCell(oneBased), VirusBoard::kPlayer) << oneBased;
            for (int32_t oneBased : {count, count - 1, (c.height - 1) * c.width})
                EXPECT_EQ(board.GetCell(oneBased), VirusBoard::kComputer) << oneBased;
            for (int32_t i = 0; i < count; ++i) EXPECT_EQ(board.GetHighCell(i), 0) << i;

            for (int32_t top = 0; top < c.height; top += 3)
                for (int32_t left = 0; left < c.width; left += 3) {
                    std::set<int32_t> block;
                    for (int32_t k = 0; k < 9; ++k) {
                        const int32_t value = board.GetCell((top + k / 3) * c.width + left + k % 3 + 1);
                        if (value < 0) continue;  // a side's start cell
                        EXPECT_GE(value, 1);
                        EXPECT_LE(value, c.colours);
                        block.insert(value);
                    }
                    EXPECT_LE(static_cast<int32_t>(block.size()), c.n) << top << ", " << left;
                    seen.insert(block.begin(), block.end());
                }
        }
        EXPECT_EQ(static_cast<int32_t>(seen.size()), c.colours);
    }
}

// The palettes are drawn as from a list of the colours not yet taken, each
// draw taking the entry at rand() mod the list's length out of it: the same
// seed gives the board that such a list gives.
TEST(VirusBoardInit, PalettesAreDrawnAsFromTheListOfColoursLeft) {
    struct Case {
        int32_t width, height, colours, n;
    };
    for (const Case& c : {Case{9, 9, 20, 12}, Case{12, 6, 7, 7}, Case{3, 3, 1000, 999}, Case{6, 3, 33, 1}}) {
        SCOPED_TRACE(testing::Message() << c.colours << " colours, " << c.n << " to a block");
        platform::ManualClock clock(4242);
        VirusBoard board;
        ASSERT_TRUE(board.Init(c.width, c.height, c.colours, c.n));
        std::srand(4242);
        std::vector<int32_t> expected(static_cast<size_t>(c.width * c.height));
        for (int32_t b = 0; b < c.width * c.height / 9; ++b) {
            std::vector<int32_t> left(static_cast<size_t>(c.colours)), palette;
            for (int32_t i = 0; i < c.colours; ++i) left[i] = i;
            for (int32_t k = 0; k < c.n; ++k) {
                const int32_t pick = std::rand() % static_cast<int32_t>(left.size());
                palette.push_back(left[pick]);
                left.erase(left.begin() + pick);
            }
            const int32_t top = b / (c.width / 3) * 3, leftColumn = b % (c.width / 3) * 3;
            for (int32_t k = 0; k < 9; ++k)
                expected[(top + k / 3) * c.width + leftColumn + k % 3] = palette[std::rand() % c.n] + 1;
        }
        for (int32_t i = 0; i < c.width * c.height; ++i) {
            if (board.GetCell(i + 1) < 0) continue;  // a side's start cell
            ASSERT_EQ(board.GetCell(i + 1), expected[i]) << i;
        }
    }
}

TEST(VirusBoardInit, ReseedsFromTheClockEachTime) {
    platform::ManualClock clock(777);
    VirusBoard first;
    ASSERT_TRUE(first.Init(9, 9, 5, 3));
    (void)std::rand();
    VirusBoard second;
    ASSERT_TRUE(second.Init(9, 9, 5, 3));
    EXPECT_EQ(Cells(first), Cells(second));

    clock.Advance(1);
    VirusBoard later;
    ASSERT_TRUE(later.Init(9, 9, 5, 3));
    EXPECT_NE(Cells(first), Cells(later));
}

// Outside its limits a board is not filled: it has no cells, every reader gives
// 0 and nothing else does anything. A failed Init also empties a filled board.
TEST(VirusBoardInit, BoardsOutsideTheLimitsStayEmpty) {
    struct Case {
        int32_t width, height, colours, n;
    };
    const Case outside[] = {
        {4, 3, 5, 1},  {3, 4, 5, 1},    {10, 10, 5, 3}, {0, 3, 5, 1},          {3, 0, 5, 1},
        {-3, 3, 5, 1}, {3, -3, 5, 1},   {3, 33, 5, 1},  {3, 3, 5, 0},
        {3, 3, 5, 6},  {3, 3, 0, 0},    {3, 3, -1, -1}, {INT_MIN, 3, 5, 1},
        {3, INT_MIN, 5, 1}, {INT_MAX, INT_MAX, 5, 1}, {3, 3, INT_MAX, 1}, {3, 3, 5, INT_MIN},
        // More cells times colours than any board plays.
        {3, 3, 1864136, 1}, {2147483646, 30, 1, 1}, {699051, 24, 1, 1},
    };
    for (const Case& c : outside) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.colours
                                        << " colours, " << c.n << " to a block");
        VirusBoard board;
        ASSERT_TRUE(board.Init(9, 9, 5, 3));
        EXPECT_FALSE(board.Init(c.width, c.height, c.colours, c.n));
        EXPECT_EQ(board.Width(), 0);
        EXPECT_EQ(board.Height(), 0);
        board.SetCell(1, 3);
        EXPECT_EQ(board.GetCell(1), 0);
        EXPECT_EQ(board.GetHighCell(0), 0);
        EXPECT_EQ(board.PlayerTurn(3), 0);
        EXPECT_EQ(board.CheckColor(3), 0);
        EXPECT_FALSE(board.CheckTurn(VirusBoard::kPlayer));
        board.EnemyTurn(0);
        board.EnemyTurn(1);
        board.HighlightBonus(1);
        board.FillRegion(0, 1000);
        EXPECT_EQ(board.GetCell(1), 0);
    }
    // Boards within the limits, the widest and the most colourful among them:
    // a width has no bound of its own, nor have the colours.
    for (const Case& c : {Case{300, 30, 1000, 1}, Case{303, 3, 4, 1}, Case{3, 3, 1001, 1}, Case{3, 3, 1000, 1000},
                          Case{3, 3, 1864135, 1864135}, Case{3, 3, 1, 1}}) {
        VirusBoard board;
        EXPECT_TRUE(board.Init(c.width, c.height, c.colours, c.n)) << c.width << " x " << c.height;
    }
}

TEST(VirusBoard, IndicesOffTheBoardReadZeroAndWriteNothing) {
    VirusBoard board;
    ASSERT_TRUE(board.Init(9, 9, 5, 3));
    board.HighlightBonus(1);
    const Picture cells = Cells(board);
    const Picture highlight = Highlight(board);
    for (int32_t oneBased : {0, -1, 82, INT_MIN, INT_MAX}) {
        EXPECT_EQ(board.GetCell(oneBased), 0) << oneBased;
        board.SetCell(oneBased, 4);
    }
    for (int32_t zeroBased : {-1, 81, INT_MIN, INT_MAX}) {
        EXPECT_EQ(board.GetHighCell(zeroBased), 0) << zeroBased;
        board.FillRegion(zeroBased, 5000);
    }
    EXPECT_EQ(Cells(board), cells);
    EXPECT_EQ(Highlight(board), highlight);
    // The two readers' bases: cell k is GetCell(k + 1) and GetHighCell(k).
    EXPECT_EQ(board.GetCell(81), VirusBoard::kComputer);
    EXPECT_EQ(board.GetHighCell(80), -2);
}

// ---- The player's capture ----

// Every region of the colour that touches the player's cells joins the player,
// also where the regions meet only through the player's own cells; CheckColor
// counts the same and changes nothing.
TEST(VirusBoardTurns, PlayerCapturesEveryTouchingRegionOfTheColour) {
    const Picture start = {
        "PP1332",
        "P13342",
        "232344",
        "113214",
        "442314",
        "142CCC",
    };
    struct Case {
        int32_t colour;
        int32_t captured;
        Picture after;
    };
    const Case cases[] = {
        // Two regions of 1, each next to the player.
        {1, 2, {"PPP332", "PP3342", "232344", "113214", "442314", "142CCC"}},
        // The 2 at the end of the first row lies next to cell 6 by index only.
        {2, 1, {"PP1332", "P13342", "P32344", "113214", "442314", "142CCC"}},
        {3, 0, start},
        {4, 0, start},
        {9, 0, start},
        // A side named as the colour: the computer's cells are not next to the player.
        {VirusBoard::kComputer, 0, start},
    };
    for (const Case& c : cases) {
        VirusBoard board = MakeBoard(start, 4);
        EXPECT_EQ(board.CheckColor(c.colour), c.captured) << c.colour;
        EXPECT_EQ(Cells(board), start) << c.colour;
        EXPECT_EQ(board.PlayerTurn(c.colour), c.captured) << c.colour;
        EXPECT_EQ(Cells(board), c.after) << c.colour;
    }
}

// Neighbours are up, right, down and left on the grid: nothing wraps from one
// row's end to the next row's start, and every edge cell still has its
// neighbours inside the board.
TEST(VirusBoardTurns, NeighboursStayOnTheGrid) {
    struct Case {
        const char* what;
        Picture start;
        int32_t captured;
    };
    const Case cases[] = {
        {"cell width has cell 0 above it", {"122", "P22", "222"}, 1},
        {"the row before ends left of cell width", {"221", "P22", "222"}, 0},
        {"the next row starts right of a row's end", {"22P", "122", "222"}, 0},
        {"the last column reaches down", {"22P", "221", "221"}, 2},
        {"the bottom row reaches up and sideways", {"222", "212", "1P1"}, 3},
    };
    for (const Case& c : cases) {
        VirusBoard board = MakeBoard(c.start, 2);
        EXPECT_EQ(board.PlayerTurn(1), c.captured) << c.what;
    }
}

// ---- The computer's turn ----

TEST(VirusBoardTurns, GreedyComputerTakesTheLargestCaptureAndTheLowerColourOnATie) {
    struct Case {
        const char* what;
        Picture start;
        Picture after;
    };
    const Case cases[] = {
        {"three cells of 2 against three of 3",
         {"444444", "444444", "444444", "444433", "442234", "1442CC"},
         {"444444", "444444", "444444", "444433", "44CC34", "144CCC"}},
        {"three cells of 2 against four of 3",
         {"444444", "444444", "444444", "444333", "442234", "1442CC"},
         {"444444", "444444", "444444", "444CCC", "4422C4", "1442CC"}},
    };
    for (const Case& c : cases) {
        VirusBoard board = MakeBoard(c.start, 4);
        board.EnemyTurn(0);
        EXPECT_EQ(Cells(board), c.after) << c.what;
    }
}

TEST(VirusBoardTurns, RandomComputerTakesAColourThatCaptures) {
    // Only colour 3 touches the computer; the random draw must come to it.
    const Picture start = {"PP1111", "P11111", "111111", "111113", "111133", "11113C"};
    for (uint32_t seed : {1u, 2u, 3u}) {
        platform::ManualClock clock(seed);
        VirusBoard board = MakeBoard(start, 4);
        board.EnemyTurn(1);
        EXPECT_EQ(Cells(board), (Picture{"PP1111", "P11111", "111111", "11111C", "1111CC", "1111CC"}))
            << seed;
    }
}

// The random computer also floods from the board's last cell, whoever holds it;
// the greedy one starts from the computer's cells only.
TEST(VirusBoardTurns, RandomComputerAlsoStartsFromTheLastCell) {
    const Picture start = {"PP1111", "P11111", "111111", "111111", "111113", "111132"};
    VirusBoard greedy = MakeBoard(start, 3);
    greedy.EnemyTurn(0);
    EXPECT_EQ(Cells(greedy), start);

    VirusBoard random = MakeBoard(start, 3);
    random.EnemyTurn(-5);
    EXPECT_EQ(Cells(random), (Picture{"PP1111", "P11111", "111111", "111111", "11111C", "1111C2"}));
}

// The computer's cells, the last cell among them, are shut in by the player's:
// it has no move, and neither mode changes anything (nor fails to end).
TEST(VirusBoardTurns, EnclosedComputerHasNoMove) {
    const Picture start = {"PP1234", "P23412", "13412P", "24123P", "3123PC", "423PCC"};
    VirusBoard board = MakeBoard(start, 4);
    EXPECT_FALSE(board.CheckTurn(VirusBoard::kComputer));
    EXPECT_TRUE(board.CheckTurn(VirusBoard::kPlayer));
    for (int32_t mode : {0, 1, 7, -1}) {
        board.EnemyTurn(mode);
        EXPECT_EQ(Cells(board), start) << mode;
    }
    // A side value named as the colour: the player would take the computer's cells.
    EXPECT_EQ(board.CheckColor(VirusBoard::kComputer), 3);
    // With every coloured neighbour taken, the player has no move either.
    const Picture full = {"PPPPPP", "PPPPPP", "PPPPPP", "PPPPPP", "PPPPPC", "PPPPCC"};
    VirusBoard closed = MakeBoard(full, 4);
    EXPECT_FALSE(closed.CheckTurn(VirusBoard::kPlayer));
    EXPECT_FALSE(closed.CheckTurn(VirusBoard::kComputer));
}

// ---- The bonus highlight ----

// Regions of two or more equal cells next to the side are highlighted whole; a
// single cell next to it and regions elsewhere stay 0; the sides show as P and C.
TEST(VirusBoardHighlight, MarksRegionsOfTwoOrMoreNextToTheSide) {
    const Picture start = {
        "PP1134",
        "P23124",
        "344213",
        "312243",
        "23413C",
        "1234CC",
    };
    struct Case {
        const char* what;
        Picture cells;
        int32_t side;
        Picture highlight;
    };
    const Case cases[] = {
        {"the player", start, 1, {"PP##..", "P..#..", "#.....", "#.....", ".....C", "....CC"}},
        {"the computer", start, 2, {"PP....", "P.....", ".....#", ".....#", ".....C", "....CC"}},
        {"no side", start, 0, {"PP....", "P.....", "......", "......", ".....C", "....CC"}},
        {"no side", start, 3, {"PP....", "P.....", "......", "......", ".....C", "....CC"}},
        // A region whose value equals the marker of the fill that reaches it.
        {"a region of marker values",
         {"PPXX34", "P23X24", "344213", "312243", "23413C", "1234CC"},
         1,
         {"PP##..", "P..#..", "#.....", "#.....", ".....C", "....CC"}},
    };
    for (const Case& c : cases) {
        VirusBoard board = MakeBoard(c.cells, 4);
        board.HighlightBonus(c.side);
        EXPECT_EQ(Highlight(board), c.highlight) << c.what << " " << c.side;
        // Turns leave the highlight as it is.
        board.PlayerTurn(2);
        board.EnemyTurn(0);
        EXPECT_EQ(Highlight(board), c.highlight) << c.what << " " << c.side << " after turns";
    }
}

}  // namespace
