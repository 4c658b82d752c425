// One directed edge of a walk-area polygon and, with the same layout, one
// segment of a path: its end points, the direction it stands for and its line.
#pragma once

#include <cstdint>
#include <optional>

// A point of a walk area, in the game's screen or scene units.
struct WalkPoint {
    float x = 0.0f;
    float y = 0.0f;
};

class WalkEdge {
public:
    WalkEdge() = default;
    // Builds the edge from its ends, slope and direction index and computes its line.
    WalkEdge(float x1, float y1, float x2, float y2, float slope, int32_t dir);

    // A copy with its line recomputed from the four coordinates. Plain C++
    // copies keep the stored line as it is (a joined segment keeps its stale
    // length until something copies it this way).
    WalkEdge Copy() const { return WalkEdge(x1, y1, x2, y2, slope, dir); }

    // Recomputes dx, dy, a, b, c and length from the four coordinates.
    void UpdateLine();
    // a·x + b·y + c: positive on the interior side, its magnitude the distance
    // from the line times the length.
    float Side(WalkPoint p) const { return a * p.x + b * p.y + c; }

    WalkPoint Start() const { return {x1, y1}; }
    WalkPoint End() const { return {x2, y2}; }

    // The crossing point of this segment with `other`, when it lies on both
    // (within 0.1 of their ends); none for parallel lines.
    std::optional<WalkPoint> Intersect(const WalkEdge& other) const;
    // True when `p` lies on the segment, within 0.1 of its bounding box and line.
    bool ContainsPoint(WalkPoint p) const;
    // The point at fraction t of the bounding box, each coordinate taken from
    // the smaller end (off the segment when x and y run opposite ways).
    WalkPoint PointAt(float t) const;
    WalkPoint Midpoint() const { return PointAt(0.5f); }
    // Sets dir to the index of the half circle the segment really runs in, in a
    // set of `count` directions.
    void FixDirection(int32_t count);

    float x1 = 0.0f, y1 = 0.0f;
    float x2 = 0.0f, y2 = 0.0f;
    float slope = 0.0f;  // dy/dx of the direction; above 1000.0 means vertical
    int32_t dir = 0;     // index in the walker's direction set
    float dx = 0.0f, dy = 0.0f;
    float a = 0.0f, b = 0.0f, c = 0.0f;
    float length = 0.0f;
};

// The tolerance of every point-on-line and range test of the walk code, in
// the unnormalised side measure or in coordinate units. Compared as the real
// number 0.1 (a double), which is what the float values are measured against.
inline constexpr double kWalkMargin = 0.1;
// A crossing or a point on an edge lies within the margin of the edge's x
// and y ranges, so ranges this far apart (well beyond twice the margin) share
// none: a quick refusal before the line algebra that never turns away what
// the full test accepts.
inline constexpr double kRangesApart = 1.0;
// True when the ranges [a1, a2] and [b1, b2] (ends in either order) lie more
// than kRangesApart apart.
bool RangesApart(float a1, float a2, float b1, float b2);
// Slopes above this stand for a vertical direction (stored as 2000.0).
inline constexpr float kVerticalSlopeLimit = 1000.0f;
inline constexpr float kVerticalSlope = 2000.0f;
