// The passes that repair the chosen path: joining segments that stop where
// the character may not, rerouting through polygons along their borders,
// fixing each segment's direction index and merging short segments.
#include "walk/walker.h"

#include <array>
#include <cstddef>

namespace {

// Segments shorter than this are merged into a longer neighbour.
constexpr float kShortSegment = 10.0f;

std::ptrdiff_t At(size_t index) { return static_cast<std::ptrdiff_t>(index); }

// A leg from `from` to `to` on the line of `edge` (its slope and index).
WalkEdge LegAlong(const WalkEdge& edge, WalkPoint from, WalkPoint to) {
    return WalkEdge(from.x, from.y, to.x, to.y, edge.slope, edge.dir);
}

WalkEdge Reversed(const WalkEdge& edge) { return LegAlong(edge, edge.End(), edge.Start()); }

// The shorter way: fewer segments, or as many and strictly shorter.
bool FirstWayWins(const WalkPath& first, const WalkPath& second) {
    if (first.segments.size() != second.segments.size())
        return first.segments.size() < second.segments.size();
    return first.GetLength() < second.GetLength();
}

}  // namespace

bool Walker::IsBadStop(WalkPoint p) const {
    for (const WalkPolygon& obstacle : obstacles)
        if (obstacle.Contains(p)) return true;
    return outline && outline->IsOutside(p);
}

void Walker::JoinSegmentsInObstacles(WalkPath& walkPath) const {
    const std::vector<WalkEdge>& segments = walkPath.segments;
    std::vector<WalkEdge> joined;
    joined.reserve(segments.size());
    size_t next = 0;
    while (next < segments.size()) {
        WalkEdge segment = segments[next++];
        // The last segment ends at the target and is never examined.
        while (next < segments.size() && IsBadStop(segment.End())) {
            // Only the end point moves: the stored line and length stay as
            // they were, and the merge pass judges the segment by them.
            segment.x2 = segments[next].x2;
            segment.y2 = segments[next].y2;
            ++next;
        }
        joined.push_back(segment);
    }
    walkPath.segments = std::move(joined);
}

void Walker::RerouteThroughObstacles(WalkPath& walkPath) const {
    std::vector<WalkEdge> rerouted;
    rerouted.reserve(walkPath.segments.size());
    for (const WalkEdge& segment : walkPath.segments) {
        const std::array<WalkPoint, 3> probes = {segment.PointAt(0.25f), segment.Midpoint(),
                                                 segment.PointAt(0.75f)};
        std::unique_ptr<WalkPath> route;
        for (const WalkPolygon& obstacle : obstacles) {
            if (!obstacle.Contains(probes[0]) && !obstacle.Contains(probes[1]) &&
                !obstacle.Contains(probes[2]))
                continue;
            route = RouteAlongPolygon(obstacle, segment);
            if (route) break;
        }
        if (!route && outline &&
            (outline->IsOutside(probes[0]) || outline->IsOutside(probes[1]) ||
             outline->IsOutside(probes[2])))
            route = RouteAlongPolygon(*outline, segment);

        // The route's segments take the segment's place; they are not examined again.
        if (!route)
            rerouted.push_back(segment);
        else
            for (const WalkEdge& piece : route->segments) rerouted.push_back(piece.Copy());
    }
    walkPath.segments = std::move(rerouted);
}

std::unique_ptr<WalkPath> Walker::RouteAlongPolygon(const WalkPolygon& polygon,
                                                    const WalkEdge& segment) {
    const std::vector<WalkEdge>& e = polygon.edges;
    const WalkPoint start = segment.Start();
    const WalkPoint end = segment.End();
    // The last edges that hold the segment's ends (a corner counts for the later edge).
    std::ptrdiff_t s = -1;
    std::ptrdiff_t t = -1;
    for (size_t k = 0; k < e.size(); ++k) {
        if (e[k].ContainsPoint(start)) s = At(k);
        if (e[k].ContainsPoint(end)) t = At(k);
    }
    if (s < 0 || t < 0) return nullptr;
    if (s == t) {
        auto route = std::make_unique<WalkPath>();
        route->segments.push_back(segment.Copy());
        return route;
    }

    const std::ptrdiff_t n = At(e.size());
    auto edge = [&](std::ptrdiff_t k) -> const WalkEdge& { return e[static_cast<size_t>(k)]; };
    WalkPath way1;
    WalkPath way2;
    if (s < t) {
        way1.segments.push_back(LegAlong(edge(s), start, edge(s).End()));
        for (std::ptrdiff_t k = s + 1; k <= t - 1; ++k) way1.segments.push_back(edge(k).Copy());
        way1.segments.push_back(LegAlong(edge(t), edge(t).Start(), end));

        way2.segments.push_back(LegAlong(edge(s), start, edge(s).Start()));
        for (std::ptrdiff_t k = s - 1; k >= 0; --k) way2.segments.push_back(Reversed(edge(k)));
        for (std::ptrdiff_t k = n - 1; k >= t + 1; --k) way2.segments.push_back(Reversed(edge(k)));
        way2.segments.push_back(LegAlong(edge(t), edge(t).End(), end));
    } else {
        way1.segments.push_back(LegAlong(edge(s), start, edge(s).Start()));
        for (std::ptrdiff_t k = s - 1; k >= t + 1; --k) way1.segments.push_back(Reversed(edge(k)));
        way1.segments.push_back(LegAlong(edge(t), edge(t).End(), end));

        way2.segments.push_back(LegAlong(edge(s), start, edge(s).End()));
        for (std::ptrdiff_t k = s + 1; k <= n - 1; ++k) way2.segments.push_back(edge(k).Copy());
        for (std::ptrdiff_t k = 0; k <= t - 1; ++k) way2.segments.push_back(edge(k).Copy());
        way2.segments.push_back(LegAlong(edge(t), edge(t).Start(), end));
    }
    return std::make_unique<WalkPath>(FirstWayWins(way1, way2) ? std::move(way1) : std::move(way2));
}

void Walker::FixDirections(WalkPath& walkPath, int32_t count) {
    for (WalkEdge& segment : walkPath.segments) segment.FixDirection(count);
}

void Walker::MergeShortSegments(WalkPath& walkPath) {
    const std::vector<WalkEdge>& segments = walkPath.segments;
    std::vector<WalkEdge> merged;
    merged.reserve(segments.size());
    // Neighbours are paired from the first; a segment grown by a merge is not
    // paired again, the next pair starts after it.
    size_t i = 0;
    while (i + 1 < segments.size()) {
        const WalkEdge& first = segments[i];
        const WalkEdge& second = segments[i + 1];
        const bool firstShort = first.length < kShortSegment;
        const bool secondShort = second.length < kShortSegment;
        if (firstShort != secondShort) {
            WalkEdge grown = firstShort ? second : first;
            grown.x1 = first.x1;
            grown.y1 = first.y1;
            grown.x2 = second.x2;
            grown.y2 = second.y2;
            grown.UpdateLine();
            merged.push_back(grown);
            i += 2;
        } else {
            merged.push_back(first);
            i += 1;
        }
    }
    if (i < segments.size()) merged.push_back(segments[i]);
    walkPath.segments = std::move(merged);
}
