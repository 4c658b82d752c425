/*
 * Measures, copies and cuts paths stored as ordered segments. Cutting takes each segment in turn,
 * gathers the points where it meets the polygon's border, orders them along the segment and
 * replaces it by the stretches between them, so the pieces still join end to end.
 */
#include "walk/walk_path.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

float Distance(WalkPoint p, WalkPoint q) {
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

WalkPath WalkPath::Copy() const {
    WalkPath copy;
    copy.segments.reserve(segments.size());
    for (const WalkEdge& segment : segments) copy.segments.push_back(segment.Copy());
    return copy;
}

// Trusts the stored lengths, so a segment whose ends were changed without UpdateLine counts with
// its old length; Copy first refreshes them.
float WalkPath::GetLength() const {
    float total = 0.0f;
    for (const WalkEdge& segment : segments) total += segment.length;
    return total;
}

void WalkPath::SplitAtPolygon(const WalkPolygon& polygon) {
    std::vector<WalkEdge> pieces;
    pieces.reserve(segments.size());
    // The polygon's bounding box: segments far from it cross none of its edges.
    float left = 0, right = 0, top = 0, bottom = 0;
    // The box starts from the first edge, since starting from zero would stretch it to the origin.
    // Without edges it stays at the origin, which is harmless because there is nothing to cross.
    for (size_t k = 0; k < polygon.edges.size(); ++k) {
        const WalkEdge& edge = polygon.edges[k];
        if (k == 0) {
            left = right = edge.x1;
            top = bottom = edge.y1;
        }
        left = std::min({left, edge.x1, edge.x2});
        right = std::max({right, edge.x1, edge.x2});
        top = std::min({top, edge.y1, edge.y2});
        bottom = std::max({bottom, edge.y1, edge.y2});
    }
    std::vector<WalkPoint> crossings;
    for (size_t i = 0; i < segments.size(); ++i) {
        WalkEdge rest = segments[i];
        crossings.clear();
        const bool farAway = RangesApart(rest.x1, rest.x2, left, right) ||
                             RangesApart(rest.y1, rest.y2, top, bottom);
        if (!farAway)
            for (const WalkEdge& edge : polygon.edges)
                if (auto crossing = rest.Intersect(edge)) crossings.push_back(*crossing);

        // Nearest to the segment's start first; equal distances keep their order.
        const WalkPoint start = rest.Start();
        for (size_t a = 0; a < crossings.size(); ++a)
            for (size_t b = a + 1; b < crossings.size(); ++b)
                if (Distance(crossings[b], start) < Distance(crossings[a], start))
                    std::swap(crossings[a], crossings[b]);

        // A segment from x = 0 to 10 crossed at 3 and 7 becomes 0-3, 3-7 and 7-10. The bound
        // counts pieces made plus segments still to emit, this one included: with 1000 pieces and
        // 24 segments left, cutting stops.
        for (const WalkPoint& crossing : crossings) {
            // Pieces meeting at a point that many edges pass through multiply
            // with every polygon cut; past the bound the rest stays whole.
            if (pieces.size() + (segments.size() - i) >= kMaxPathSegments) break;
            WalkEdge piece = rest;
            piece.x2 = crossing.x;
            piece.y2 = crossing.y;
            piece.UpdateLine();
            pieces.push_back(piece);
            rest.x1 = crossing.x;
            rest.y1 = crossing.y;
            rest.UpdateLine();
        }
        // The remainder is added even without crossings, so no segment is lost.
        pieces.push_back(rest);
    }
    segments = std::move(pieces);
}
