#include "walk/walk_path.h"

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

float WalkPath::GetLength() const {
    float total = 0.0f;
    for (const WalkEdge& segment : segments) total += segment.length;
    return total;
}

void WalkPath::SplitAtPolygon(const WalkPolygon& polygon) {
    std::vector<WalkPoint> crossings;
    size_t i = 0;
    while (i < segments.size()) {
        crossings.clear();
        for (const WalkEdge& edge : polygon.edges)
            if (auto crossing = segments[i].Intersect(edge)) crossings.push_back(*crossing);

        // Nearest to the segment's start first; equal distances keep their order.
        const WalkPoint start = segments[i].Start();
        for (size_t a = 0; a < crossings.size(); ++a)
            for (size_t b = a + 1; b < crossings.size(); ++b)
                if (Distance(crossings[b], start) < Distance(crossings[a], start))
                    std::swap(crossings[a], crossings[b]);

        for (const WalkPoint& crossing : crossings) {
            WalkEdge rest = segments[i];
            segments[i].x2 = crossing.x;
            segments[i].y2 = crossing.y;
            segments[i].UpdateLine();
            rest.x1 = crossing.x;
            rest.y1 = crossing.y;
            rest.UpdateLine();
            segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
            ++i;
        }
        ++i;
    }
}
