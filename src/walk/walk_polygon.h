// A region of a walk area (its outline or one obstacle): its own border edges
// and, for a region that is not convex, the convex pieces that cover it.
#pragma once

#include "walk/walk_edge.h"

#include <vector>

class WalkPolygon {
public:
    // Strictly inside with a margin: every edge has the point 0.1 or more on its
    // interior side (for a region with pieces: some piece contains it).
    bool Contains(WalkPoint p) const;
    // Outside by more than the margin: some edge has the point more than 0.1 on
    // its outer side (for a region with pieces: every piece has it outside).
    bool IsOutside(WalkPoint p) const;
    // Moves a point that lies outside the region, or on its border, 2.0 units
    // past the end point of the nearest qualifying edge. `out` stays as it is
    // when no edge qualifies.
    void PushInside(WalkPoint p, WalkPoint& out) const;
    void Clear();

    bool HasPieces() const { return !children.empty(); }

    // The border in chain order, the interior on the positive side of each edge.
    std::vector<WalkEdge> edges;
    // Convex pieces covering a region that is not convex; empty otherwise.
    std::vector<WalkPolygon> children;
};
