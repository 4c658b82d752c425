// VirusBoard: the board of the Virus mini-game. A grid of coloured cells where
// the player (-1) and the computer (-2) grow from opposite corners by naming a
// colour; the scripts drive it through the Virus script functions.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

class VirusBoard {
public:
    // The values a cell holds besides its colour (1 to colours).
    static constexpr int32_t kPlayer = -1;
    static constexpr int32_t kComputer = -2;

    // The sizes the board is designed for: 3 x 3 blocks, ten rows of blocks at
    // most. What a board costs grows with its cells times its colours (its
    // memory with the cells, a greedy turn floods once per colour, the block
    // palettes draw from the colours); kMostCellsTimesColours, far beyond any
    // board a game plays, keeps that within a frame.
    static constexpr int32_t kBlockSize = 3;
    static constexpr int32_t kMaxHeight = 30;
    static constexpr int64_t kMostCellsTimesColours = int64_t{1} << 24;

    // True when Init can build a board of these sizes: width and height
    // multiples of 3, width at least 3, height from 3 to kMaxHeight,
    // 1 <= n <= colours, and width x height x colours at most kMostCellsTimesColours.
    static bool WithinLimits(int32_t width, int32_t height, int32_t colours, int32_t n);

    // An empty board (no cells): every operation leaves it unchanged and every
    // reader gives 0 until Init succeeds.
    VirusBoard() = default;

    // Fills the board at random, 3 x 3 blocks of at most n colours each, and
    // places the two sides in their corners. Reseeds the C library's generator
    // with the millisecond clock. Outside WithinLimits it returns false and
    // leaves the board empty.
    bool Init(int32_t width, int32_t height, int32_t colours, int32_t n);

    // Cells by a 1-based index (cell i - 1); the highlight by a 0-based one.
    // Indices off the board read 0 and write nothing.
    int32_t GetCell(int32_t i) const;
    void SetCell(int32_t i, int32_t value);
    int32_t GetHighCell(int32_t i) const;

    // The player names a colour: every region of it touching the player's
    // cells joins the player. Returns the number of cells captured.
    int32_t PlayerTurn(int32_t colour);
    // What PlayerTurn(colour) would capture; the cells do not change.
    int32_t CheckColor(int32_t colour);
    // The computer's move: mode 0 takes the colour that captures most (the
    // lower colour on a tie), any other mode a random colour that captures
    // something. When no colour captures anything, nothing changes.
    void EnemyTurn(int32_t mode);
    // True when a cell holding `value` has a neighbour holding a colour (> 0).
    bool CheckTurn(int32_t value) const;
    // Highlights the regions of two or more equal cells next to the side
    // (1 player, 2 computer); the sides' own cells show as -1 and -2.
    void HighlightBonus(int32_t side);
    // Marks with `marker` the cells of start's colour connected to start.
    void FillRegion(int32_t start, int32_t marker);

    int32_t Width() const { return width; }
    int32_t Height() const { return height; }

private:
    int32_t CellCount() const { return width * height; }
    bool OnBoard(int64_t index) const { return index >= 0 && index < CellCount(); }
    // The neighbours of `i` that exist, in the order up, right, down, left;
    // returns how many were written to `out`.
    int Neighbours(int32_t i, int32_t out[4]) const;
    // The capture flood of `side` with `colour`; with `extraStart` the last cell
    // of the board is a start cell too, whatever it holds. Leaves the captured
    // cells with work value 2 and returns their count.
    int32_t Flood(int32_t side, int32_t colour, bool extraStart);
    // Turns every cell the last flood captured into `side`.
    void ApplyFlood(int32_t side);
    // The colours 1 to `colours` that the flood of `side` would capture any
    // cell of, in ascending order: the colours next to one of its start cells.
    std::vector<int32_t> CapturableColours(int32_t side, bool extraStart) const;
    void FillBlocks(int32_t n);

    int32_t width = 0;
    int32_t height = 0;
    int32_t colours = 0;
    std::vector<int32_t> cells;      // row by row: -1 player, -2 computer, else a colour
    std::vector<int32_t> highlight;  // -1, -2 the sides, 1 a highlighted region, 0 else
    std::deque<int32_t> floodQueue;
    std::deque<int32_t> fillQueue;
    std::vector<int32_t> work;       // values of the last flood or highlight
    int32_t captureCount = 0;
    // Which fill last reached each cell: a cell joins a fill once, even when
    // its value equals the fill's marker.
    std::vector<uint32_t> fillPass;
    uint32_t fillPassCount = 0;
};
