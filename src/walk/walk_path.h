// A path of a walker: segments in order, each starting where the one before ends.
#pragma once

#include "walk/walk_edge.h"
#include "walk/walk_polygon.h"

#include <cstddef>
#include <vector>

// Cutting stops adding pieces to a path once it holds this many segments. Real
// walk areas stay far below; it bounds candidates cut at points where many
// edges meet, whose pieces would otherwise multiply with every polygon.
inline constexpr size_t kMaxPathSegments = 1024;

class WalkPath {
public:
    // A deep copy with every segment's line recomputed.
    WalkPath Copy() const;
    // The sum of the stored segment lengths (0 for an empty path).
    float GetLength() const;
    // Cuts every segment where it crosses one of the polygon's own border
    // edges (not its pieces); the pieces keep the segment's slope and index.
    void SplitAtPolygon(const WalkPolygon& polygon);
    void Clear() { segments.clear(); }

    std::vector<WalkEdge> segments;
};
