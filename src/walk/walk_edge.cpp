#include "walk/walk_edge.h"

#include <algorithm>
#include <cmath>

namespace {

// True when v lies between the ends e1 and e2 or within the margin of one of
// them. NaN lies nowhere.
bool WithinRange(float v, float e1, float e2) {
    if (v >= std::min(e1, e2) && v <= std::max(e1, e2)) return true;
    return std::fabs(v - e1) < kWalkMargin || std::fabs(v - e2) < kWalkMargin;
}

bool WithinBox(const WalkEdge& e, WalkPoint p) {
    return WithinRange(p.x, e.x1, e.x2) && WithinRange(p.y, e.y1, e.y2);
}

}  // namespace

bool RangesApart(float a1, float a2, float b1, float b2) {
    const double aMin = std::min(a1, a2), aMax = std::max(a1, a2);
    const double bMin = std::min(b1, b2), bMax = std::max(b1, b2);
    return bMin - aMax > kRangesApart || aMin - bMax > kRangesApart;
}

WalkEdge::WalkEdge(float x1In, float y1In, float x2In, float y2In, float slopeIn, int32_t dirIn)
    : x1(x1In), y1(y1In), x2(x2In), y2(y2In), slope(slopeIn), dir(dirIn) {
    UpdateLine();
}

void WalkEdge::UpdateLine() {
    dx = x2 - x1;
    dy = y2 - y1;
    a = -dy;
    b = dx;
    c = x1 * y2 - x2 * y1;
    length = std::sqrt(dx * dx + dy * dy);
}

std::optional<WalkPoint> WalkEdge::Intersect(const WalkEdge& f) const {
    const WalkEdge& e = *this;
    const bool eVertical = std::fabs(e.dx) < kWalkMargin;
    const bool fVertical = std::fabs(f.dx) < kWalkMargin;
    if (eVertical && fVertical) return std::nullopt;
    if (std::fabs(e.dy) < kWalkMargin && std::fabs(f.dy) < kWalkMargin) return std::nullopt;
    if (RangesApart(e.x1, e.x2, f.x1, f.x2) || RangesApart(e.y1, e.y2, f.y1, f.y2))
        return std::nullopt;

    WalkPoint p;
    if (eVertical) {
        p.x = e.x1;
        p.y = -(f.a * p.x + f.c) / f.b;
    } else if (fVertical) {
        p.x = f.x1;
        p.y = -(e.a * p.x + e.c) / e.b;
    } else {
        // Parallel lines divide by zero here: the infinite or NaN point then
        // fails the range tests below.
        p.x = (e.c * f.b / e.b - f.c) / (f.a - f.b * e.a / e.b);
        p.y = -(e.a * p.x + e.c) / e.b;
    }
    if (!WithinBox(e, p) || !WithinBox(f, p)) return std::nullopt;
    return p;
}

bool WalkEdge::ContainsPoint(WalkPoint p) const {
    return WithinBox(*this, p) && std::fabs(Side(p)) < kWalkMargin;
}

WalkPoint WalkEdge::PointAt(float t) const {
    return {std::min(x1, x2) + t * std::fabs(x2 - x1), std::min(y1, y2) + t * std::fabs(y2 - y1)};
}

void WalkEdge::FixDirection(int32_t count) {
    const int32_t half = count / 2;
    // The horizontal indices follow the sign of x2 - x1 unless the segment
    // clearly runs towards -y.
    if (y1 - y2 < kWalkMargin) {
        if (x2 > x1 && dir == half)
            dir = 0;
        else if (x2 < x1 && dir == 0)
            dir = half;
    }
    // The others move to the half circle that the sign of y2 - y1 gives.
    if (y2 < y1 && 0 < dir && dir < half)
        dir += half;
    else if (y2 > y1 && half < dir && dir < count)
        dir -= half;
}
