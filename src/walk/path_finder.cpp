// The walker's path finder: every two-leg path its direction set allows, cut
// at the polygons, the one with fewest pieces (then the shortest) cleaned up.
#include "walk/walker.h"

#include <cstdint>
#include <span>

namespace {

// Both members index the slope table of the chosen set and become the direction index of their
// leg. No pair repeats an index, because two legs of equal slope have no single meeting point.
struct DirectionPair {
    int32_t first;
    int32_t second;
};

// For each set, the pairs (first leg, second leg) tried when dx and dy have
// opposite signs (B) and when they agree (A). Their order decides ties.
constexpr DirectionPair kPairs4B[] = {{0, 1}, {1, 0}};
constexpr DirectionPair kPairs4A[] = {{1, 2}, {2, 1}};
constexpr DirectionPair kPairs6B[] = {{0, 1}, {1, 0}, {1, 2}, {1, 3}, {2, 1}};
constexpr DirectionPair kPairs6A[] = {{3, 2}, {2, 3}, {2, 4}, {2, 0}, {2, 1}};
// From 8 directions on, each A table mirrors its B table entry by entry: k becomes 4 - k here, 5 -
// k for 10 and 6 - k for 12, so {0, 1} answers to {4, 3}. Reordering one alone would make ties
// fall differently in the two cases.
constexpr DirectionPair kPairs8B[] = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 2},
                                      {1, 3}, {1, 4}, {2, 0}, {2, 1}, {2, 3},
                                      {2, 4}, {3, 0}, {3, 1}, {3, 2}, {3, 4}};
constexpr DirectionPair kPairs8A[] = {{4, 3}, {4, 2}, {4, 1}, {3, 4}, {3, 2},
                                      {3, 1}, {3, 0}, {2, 4}, {2, 3}, {2, 1},
                                      {2, 0}, {1, 4}, {1, 3}, {1, 2}, {1, 0}};
constexpr DirectionPair kPairs10B[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0},
                                       {1, 2}, {1, 3}, {1, 4}, {2, 0}, {2, 1},
                                       {2, 3}, {2, 4}, {3, 0}, {3, 1}, {3, 2}};
constexpr DirectionPair kPairs10A[] = {{5, 4}, {5, 3}, {5, 2}, {5, 1}, {4, 5},
                                       {4, 3}, {4, 2}, {4, 1}, {3, 5}, {3, 4},
                                       {3, 2}, {3, 1}, {2, 5}, {2, 4}, {2, 3}};
constexpr DirectionPair kPairs12B[] = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 2}, {1, 3}, {1, 4},
                                       {1, 5}, {2, 0}, {2, 1}, {2, 3}, {2, 4}, {2, 5}, {3, 0},
                                       {3, 1}, {3, 2}, {3, 4}, {3, 5}, {4, 1}, {4, 2}, {4, 3}};
constexpr DirectionPair kPairs12A[] = {{6, 5}, {6, 4}, {6, 3}, {5, 6}, {5, 4}, {5, 3}, {5, 2},
                                       {5, 1}, {4, 6}, {4, 5}, {4, 3}, {4, 2}, {4, 1}, {3, 6},
                                       {3, 5}, {3, 4}, {3, 2}, {3, 1}, {2, 5}, {2, 4}, {2, 3}};

// Any mode without tables gives an empty span, so no candidate is built and FindPath ends with a
// null path.
std::span<const DirectionPair> DirectionPairs(int32_t mode, bool sameSigns) {
    switch (mode) {
        case 4:
            return sameSigns ? std::span<const DirectionPair>(kPairs4A) : kPairs4B;
        case 6:
            return sameSigns ? std::span<const DirectionPair>(kPairs6A) : kPairs6B;
        case 8:
            return sameSigns ? std::span<const DirectionPair>(kPairs8A) : kPairs8B;
        case 10:
            return sameSigns ? std::span<const DirectionPair>(kPairs10A) : kPairs10B;
        case 12:
            return sameSigns ? std::span<const DirectionPair>(kPairs12A) : kPairs12B;
        default:
            return {};
    }
}

// A start outside the outline is pushed inside at most this often.
constexpr int kMaxStartPushes = 2;

}  // namespace

void Walker::FindPathXY(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    FindPath({static_cast<float>(x1), static_cast<float>(y1)},
             {static_cast<float>(x2), static_cast<float>(y2)});
}

void Walker::FindPath(WalkPoint start, WalkPoint target) {
    path.reset();
    path = BuildPath(start, target);
    if (!path) return;
    // The order matters. Joining moves end points, so a joined segment may cross a polygon, which
    // rerouting then handles. Rerouted legs bring the direction index of the polygon's edges,
    // hence the fixing after it. Merging comes last, as a merged segment keeps the index of its
    // longer part.
    JoinSegmentsInObstacles(*path);
    RerouteThroughObstacles(*path);
    FixDirections(*path, mode);
    MergeShortSegments(*path);
}

std::unique_ptr<WalkPath> Walker::BuildPath(WalkPoint start, WalkPoint target) const {
    if (outline) {
        // Only this function's copy of start moves, so the path begins at the pushed point. The
        // target is not pushed.
        for (int push = 0; push < kMaxStartPushes && outline->IsOutside(start); ++push)
            outline->PushInside(start, start);
    }

    std::vector<WalkPath> candidates = MakeCandidates(mode, start, target);
    if (candidates.empty()) return nullptr;
    for (WalkPath& candidate : candidates) {
        for (const WalkPolygon& obstacle : obstacles) candidate.SplitAtPolygon(obstacle);
        if (outline) candidate.SplitAtPolygon(*outline);
    }

    // Candidates are compared after splitting, so 3 pieces of total length 500 beat 4 pieces of
    // length 300. Both comparisons are strict: on a full tie the earlier direction pair stays.
    const WalkPath* best = &candidates.front();
    float bestLength = best->GetLength();
    for (size_t i = 1; i < candidates.size(); ++i) {
        const WalkPath& candidate = candidates[i];
        const float length = candidate.GetLength();
        if (candidate.segments.size() < best->segments.size() ||
            (candidate.segments.size() == best->segments.size() && length < bestLength)) {
            best = &candidate;
            bestLength = length;
        }
    }
    // best points into the local candidates, so the result has to be a copy.
    return std::make_unique<WalkPath>(best->Copy());
}

// With dx = 5 and dy = 0 the signs agree and the A pairs are used; with dx = -5 and dy = 0 they
// differ and the B pairs are.
std::vector<WalkPath> Walker::MakeCandidates(int32_t forMode, WalkPoint start,
                                             WalkPoint target) const {
    const float dx = target.x - start.x;
    const float dy = target.y - start.y;
    // Zero counts as positive.
    const bool sameSigns = (dx >= 0.0f && dy >= 0.0f) || (dx < 0.0f && dy < 0.0f);
    const std::span<const float> table = SlopeTable(forMode);
    std::vector<WalkPath> candidates;
    for (const DirectionPair& pair : DirectionPairs(forMode, sameSigns)) {
        candidates.push_back(BuildCandidate(start, target, pair.first, pair.second,
                                            table[static_cast<size_t>(pair.first)],
                                            table[static_cast<size_t>(pair.second)]));
    }
    return candidates;
}

// Draws a line through start with the first slope and one through target with the second, and
// bends the path where they meet. The meeting point may lie outside the box between start and
// target.
WalkPath Walker::BuildCandidate(WalkPoint start, WalkPoint target, int32_t first, int32_t second,
                                float firstSlope, float secondSlope) {
    WalkPoint meet;
    // A slope above the limit stands for a vertical line, whose x is already known, so only y is
    // computed, from the other leg's line.
    if (firstSlope > kVerticalSlopeLimit) {
        meet = {start.x, target.y + secondSlope * (start.x - target.x)};
    } else if (secondSlope > kVerticalSlopeLimit) {
        meet = {target.x, start.y + firstSlope * (target.x - start.x)};
    } else {
        const float firstOffset = start.y - firstSlope * start.x;
        const float secondOffset = target.y - secondSlope * target.x;
        // For start (0, 0), target (10, 4) and slopes 1 and 0 the offsets are 0 and 4, so x = (0 -
        // 4) / (0 - 1) = 4 and y = 4.
        meet.x = (firstOffset - secondOffset) / (secondSlope - firstSlope);
        meet.y = firstSlope * meet.x + firstOffset;
    }
    WalkPath candidate;
    candidate.segments.emplace_back(start.x, start.y, meet.x, meet.y, firstSlope, first);
    candidate.segments.emplace_back(meet.x, meet.y, target.x, target.y, secondSlope, second);
    return candidate;
}
