#include "virus/virus_board.h"

#include "platform/clock/clock.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kCellsPerBlock = VirusBoard::kBlockSize * VirusBoard::kBlockSize;

// Work values of the capture flood.
constexpr int32_t kWorkFree = 0;       // neither the colour nor the side
constexpr int32_t kWorkColour = 1;     // holds the colour, not reached yet
constexpr int32_t kWorkCaptured = 2;   // holds the colour, reached: captured
constexpr int32_t kWorkSide = -1;      // the side's cell, not reached yet
constexpr int32_t kWorkSideSeen = -2;  // the side's cell, reached

// Highlight markers: the side cell's index plus this step times the direction
// (1 up, 2 right, 3 down, 4 left). Always 1000 or more, so a marked cell never
// matches a colour again.
constexpr int32_t kMarkerStep = 1000;

constexpr int32_t kHighlighted = 1;

// A draw of the C library's generator below `count` (count >= 1).
int32_t Draw(int32_t count) { return std::rand() % count; }

// The colours 0 to count - 1 not yet taken for a block's palette, in
// ascending order: Take(k) removes the k-th of them, as taking an entry out of
// that list would, in logarithmic time (a binary indexed tree of the colours
// still there), so that a palette costs what its draws do.
class ColourList {
public:
    explicit ColourList(int32_t count) : tree_(static_cast<size_t>(count) + 1, 0), size_(count) {
        for (int32_t i = 1; i <= count; ++i) {
            tree_[i] += 1;
            const int32_t parent = i + (i & -i);
            if (parent <= count) tree_[parent] += tree_[i];
        }
        while (top_ * 2 <= count) top_ *= 2;
    }
    int32_t Size() const { return size_; }
    int32_t Take(int32_t k) {
        int32_t at = 0, left = k + 1;
        for (int32_t step = top_; step > 0; step /= 2) {
            if (at + step < static_cast<int32_t>(tree_.size()) && tree_[at + step] < left) {
                at += step;
                left -= tree_[at];
            }
        }
        Add(at + 1, -1);
        --size_;
        return at;
    }
    void PutBack(int32_t colour) {
        Add(colour + 1, 1);
        ++size_;
    }

private:
    void Add(int32_t i, int32_t delta) {
        for (; i < static_cast<int32_t>(tree_.size()); i += i & -i) tree_[i] += delta;
    }
    std::vector<int32_t> tree_;
    int32_t size_;
    int32_t top_ = 1;
};

}  // namespace

bool VirusBoard::WithinLimits(int32_t width, int32_t height, int32_t colours, int32_t n) {
    return width >= kBlockSize && width % kBlockSize == 0 && height >= kBlockSize && height <= kMaxHeight &&
           height % kBlockSize == 0 && n >= 1 && n <= colours &&
           int64_t{width} * height * colours <= kMostCellsTimesColours;
}

bool VirusBoard::Init(int32_t newWidth, int32_t newHeight, int32_t newColours, int32_t n) {
    *this = VirusBoard();
    if (!WithinLimits(newWidth, newHeight, newColours, n)) return false;

    std::srand(platform::Now());
    width = newWidth;
    height = newHeight;
    colours = newColours;
    const int32_t count = CellCount();
    cells.assign(count, 0);
    highlight.assign(count, 0);
    work.assign(count, 0);
    fillPass.assign(count, 0);
    FillBlocks(n);

    cells[0] = cells[1] = cells[width] = kPlayer;
    cells[count - 1] = cells[count - 2] = cells[(height - 1) * width - 1] = kComputer;
    return true;
}

void VirusBoard::FillBlocks(int32_t n) {
    const int32_t blocks = CellCount() / kCellsPerBlock;
    const int32_t blocksPerRow = width / kBlockSize;
    ColourList unused(colours);
    std::vector<int32_t> palette;
    for (int32_t b = 0; b < blocks; ++b) {
        // n distinct colours, drawn one by one from those not yet taken, in order.
        for (int32_t colour : palette) unused.PutBack(colour);
        palette.clear();
        for (int32_t k = 0; k < n; ++k) palette.push_back(unused.Take(Draw(unused.Size())));
        // Blocks fill the board left to right, one row of blocks after another;
        // their nine cells are drawn row by row.
        const int32_t top = (b / blocksPerRow) * kBlockSize;
        const int32_t left = (b % blocksPerRow) * kBlockSize;
        for (int32_t k = 0; k < kCellsPerBlock; ++k) {
            const int32_t row = top + k / kBlockSize;
            const int32_t column = left + k % kBlockSize;
            cells[row * width + column] = palette[Draw(n)] + 1;
        }
    }
}

int32_t VirusBoard::GetCell(int32_t i) const {
    const int64_t index = int64_t{i} - 1;
    return OnBoard(index) ? cells[index] : 0;
}

void VirusBoard::SetCell(int32_t i, int32_t value) {
    const int64_t index = int64_t{i} - 1;
    if (OnBoard(index)) cells[index] = value;
}

int32_t VirusBoard::GetHighCell(int32_t i) const { return OnBoard(i) ? highlight[i] : 0; }

int VirusBoard::Neighbours(int32_t i, int32_t out[4]) const {
    int count = 0;
    if (i >= width) out[count++] = i - width;
    if (i % width != width - 1) out[count++] = i + 1;
    if (i < (height - 1) * width) out[count++] = i + width;
    if (i % width != 0) out[count++] = i - 1;
    return count;
}

int32_t VirusBoard::Flood(int32_t side, int32_t colour, bool extraStart) {
    floodQueue.clear();
    captureCount = 0;
    const int32_t count = CellCount();
    for (int32_t i = 0; i < count; ++i) {
        if (cells[i] == colour) {
            work[i] = kWorkColour;
        } else if (cells[i] == side) {
            work[i] = kWorkSide;
            floodQueue.push_back(i);
        } else {
            work[i] = kWorkFree;
        }
    }
    if (extraStart && count > 0) floodQueue.push_back(count - 1);

    int32_t neighbours[4];
    while (!floodQueue.empty()) {
        const int32_t i = floodQueue.front();
        floodQueue.pop_front();
        const int found = Neighbours(i, neighbours);
        for (int k = 0; k < found; ++k) {
            const int32_t j = neighbours[k];
            if (work[j] == kWorkColour) {
                work[j] = kWorkCaptured;
                floodQueue.push_back(j);
                ++captureCount;
            } else if (work[j] == kWorkSide) {
                work[j] = kWorkSideSeen;
                floodQueue.push_back(j);
            }
        }
    }
    return captureCount;
}

void VirusBoard::ApplyFlood(int32_t side) {
    const int32_t count = CellCount();
    for (int32_t i = 0; i < count; ++i)
        if (work[i] == kWorkCaptured) cells[i] = side;
}

int32_t VirusBoard::PlayerTurn(int32_t colour) {
    const int32_t captured = Flood(kPlayer, colour, false);
    ApplyFlood(kPlayer);
    return captured;
}

int32_t VirusBoard::CheckColor(int32_t colour) { return Flood(kPlayer, colour, false); }

std::vector<int32_t> VirusBoard::CapturableColours(int32_t side, bool extraStart) const {
    // A flood captures a cell exactly when one of its start cells has a
    // neighbour of the colour; the capture then spreads from there.
    std::vector<int32_t> found;
    const int32_t count = CellCount();
    int32_t neighbours[4];
    auto collect = [&](int32_t i) {
        const int n = Neighbours(i, neighbours);
        for (int k = 0; k < n; ++k) {
            const int32_t value = cells[neighbours[k]];
            if (value >= 1 && value <= colours) found.push_back(value);
        }
    };
    for (int32_t i = 0; i < count; ++i)
        if (cells[i] == side) collect(i);
    if (extraStart && count > 0) collect(count - 1);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void VirusBoard::EnemyTurn(int32_t mode) {
    const bool randomMode = mode != 0;
    const std::vector<int32_t> candidates = CapturableColours(kComputer, randomMode);
    // No colour captures anything: the turn changes nothing (and a random draw
    // would never find one).
    if (candidates.empty()) return;

    int32_t winner = 0;
    if (!randomMode) {
        // The colours that capture nothing cannot win; of the others the first
        // with the largest count does, so a tie goes to the lower colour.
        int32_t best = 0;
        for (int32_t colour : candidates) {
            const int32_t captured = Flood(kComputer, colour, false);
            if (captured > best) {
                best = captured;
                winner = colour;
            }
        }
    } else {
        // Draw colours until one captures something; the same colour may come again.
        do {
            winner = Draw(colours) + 1;
        } while (!std::binary_search(candidates.begin(), candidates.end(), winner));
    }
    Flood(kComputer, winner, randomMode);
    ApplyFlood(kComputer);
}

bool VirusBoard::CheckTurn(int32_t value) const {
    const int32_t count = CellCount();
    int32_t neighbours[4];
    for (int32_t i = 0; i < count; ++i) {
        if (cells[i] != value) continue;
        const int found = Neighbours(i, neighbours);
        for (int k = 0; k < found; ++k)
            if (cells[neighbours[k]] > 0) return true;
    }
    return false;
}

void VirusBoard::HighlightBonus(int32_t side) {
    const int32_t own = side == 1 ? kPlayer : side == 2 ? kComputer : 0;
    const int32_t count = CellCount();
    std::vector<int32_t> sideCells;
    if (own != 0)
        for (int32_t i = 0; i < count; ++i)
            if (cells[i] == own) sideCells.push_back(i);

    for (int32_t i = 0; i < count; ++i) {
        work[i] = cells[i];
        highlight[i] = cells[i] == kPlayer ? kPlayer : cells[i] == kComputer ? kComputer : 0;
    }

    // Each neighbour that exists, with the marker of its direction.
    for (int32_t i : sideCells) {
        if (i >= width) FillRegion(i - width, i + 1 * kMarkerStep);
        if (i % width != width - 1) FillRegion(i + 1, i + 2 * kMarkerStep);
        if (i < (height - 1) * width) FillRegion(i + width, i + 3 * kMarkerStep);
        if (i % width != 0) FillRegion(i - 1, i + 4 * kMarkerStep);
    }
}

void VirusBoard::FillRegion(int32_t start, int32_t marker) {
    fillQueue.clear();
    if (!OnBoard(start) || highlight[start] != 0) return;
    if (++fillPassCount == 0) {
        std::fill(fillPass.begin(), fillPass.end(), 0);
        fillPassCount = 1;
    }

    // The start cell is appended unmarked: it joins only when a neighbour of
    // its colour leads back to it, so a region of one cell stays unlit.
    const int32_t target = cells[start];
    fillQueue.push_back(start);
    int32_t neighbours[4];
    while (!fillQueue.empty()) {
        const int32_t i = fillQueue.front();
        fillQueue.pop_front();
        const int found = Neighbours(i, neighbours);
        for (int k = 0; k < found; ++k) {
            const int32_t j = neighbours[k];
            if (work[j] != target || fillPass[j] == fillPassCount) continue;
            work[j] = marker;
            highlight[j] = kHighlighted;
            fillPass[j] = fillPassCount;
            fillQueue.push_back(j);
        }
    }
}
