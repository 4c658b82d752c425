#include "walk/walk_polygon.h"

#include <cmath>

namespace {

// The bound PushInside starts from: an edge this far (in the unnormalised
// side measure) or farther is never chosen.
constexpr float kPushSearchBound = 10000.0f;
// How far past the chosen end point a pushed point lands.
constexpr float kPushDistance = 2.0f;

float Distance(WalkPoint p, WalkPoint q) {
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

bool WalkPolygon::Contains(WalkPoint p) const {
    if (HasPieces()) {
        for (const WalkPolygon& piece : children)
            if (piece.Contains(p)) return true;
        return false;
    }
    for (const WalkEdge& edge : edges) {
        const float v = edge.Side(p);
        if (v < 0.0f || std::fabs(v) < kWalkMargin) return false;
    }
    return true;
}

bool WalkPolygon::IsOutside(WalkPoint p) const {
    if (HasPieces()) {
        for (const WalkPolygon& piece : children)
            if (!piece.IsOutside(p)) return false;
        return true;
    }
    for (const WalkEdge& edge : edges) {
        const float v = edge.Side(p);
        if (v < 0.0f && std::fabs(v) > kWalkMargin) return true;
    }
    return false;
}

void WalkPolygon::PushInside(WalkPoint p, WalkPoint& out) const {
    const WalkEdge* chosen = nullptr;
    float bound = kPushSearchBound;
    auto consider = [&](const WalkEdge& edge) {
        const float v = edge.Side(p);
        if (!(v < 0.0f || std::fabs(v) < kWalkMargin)) return;
        if (!(edge.length >= Distance(p, edge.Start()) && edge.length >= Distance(p, edge.End())))
            return;
        if (std::fabs(v) < bound) {
            bound = std::fabs(v);
            chosen = &edge;
        }
    };
    if (HasPieces()) {
        for (const WalkPolygon& piece : children)
            for (const WalkEdge& edge : piece.edges) consider(edge);
    } else {
        for (const WalkEdge& edge : edges) consider(edge);
    }
    if (!chosen) return;

    const WalkPoint q = chosen->End();
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // A point already at the end point has no direction to be pushed in: it
    // stays where it is rather than becoming NaN.
    if (!(distance > 0.0f)) return;
    out.x = q.x + kPushDistance * dx / distance;
    out.y = q.y + kPushDistance * dy / distance;
}

void WalkPolygon::Clear() {
    edges.clear();
    children.clear();
}
