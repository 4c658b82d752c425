#include "resources/collision_shape.h"

#include <algorithm>
#include <cmath>

namespace {

// A pivot coordinate with this value means "no pivot": 0.
constexpr int32_t kNoPivot = 9999999;
// pi / 180 as the single-precision value the angles are converted with.
constexpr float kRadiansPerDegree = 0.01745329238474369f;
// Edges whose height is at most this never count in the crossing rule.
constexpr float kFlatEdgeHeight = 0.01f;

struct Rotation {
    bool turns;
    float c, s;
};

Rotation MakeRotation(float angleDegrees) {
    if (angleDegrees == 0.0f) return {false, 1.0f, 0.0f};
    const float r = angleDegrees * kRadiansPerDegree;
    // The cosine and sine are taken in double precision, then rounded to single.
    return {true, static_cast<float>(std::cos(static_cast<double>(r))),
            static_cast<float>(std::sin(static_cast<double>(r)))};
}

void TransformPoint(float& x, float& y, const Rotation& rotation, float scaleX, float scaleY,
                    float pivotX, float pivotY) {
    float px = x - pivotX;
    float py = y - pivotY;
    if (rotation.turns) {
        const float turnedX = rotation.c * px - rotation.s * py;
        const float turnedY = rotation.c * py + rotation.s * px;
        px = turnedX;
        py = turnedY;
    }
    px = px * scaleX;
    py = py * scaleY;
    x = px + pivotX;
    y = py + pivotY;
}

void TransformWithRotation(CollisionPolygon& destination, const CollisionPolygon& source,
                           const Rotation& rotation, float scaleX, float scaleY, float pivotX,
                           float pivotY) {
    const size_t count = std::min(destination.size(), source.size());
    for (size_t i = 0; i < count; ++i) {
        CollisionSegment segment = source[i];  // a copy: source and destination may be one polygon
        TransformPoint(segment.x1, segment.y1, rotation, scaleX, scaleY, pivotX, pivotY);
        TransformPoint(segment.x2, segment.y2, rotation, scaleX, scaleY, pivotX, pivotY);
        destination[i] = segment;
    }
}

// Sizes the destination list like the source's and fills it with the
// transformed polygons. Resizing in place keeps the storage of earlier calls
// and works when both lists are the same.
void TransformPolygonList(std::vector<CollisionPolygon>& destination,
                          const std::vector<CollisionPolygon>& source, const Rotation& rotation,
                          float scaleX, float scaleY, float pivotX, float pivotY) {
    destination.resize(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        destination[i].resize(source[i].size());
        TransformWithRotation(destination[i], source[i], rotation, scaleX, scaleY, pivotX, pivotY);
    }
}

float PivotCoordinate(int32_t value) {
    return value == kNoPivot ? 0.0f : static_cast<float>(value);
}

}  // namespace

CollisionShape::CollisionShape(const CollisionShape& source)
    : solids(source.solids), holes(source.holes) {}

void CollisionShape::Transform(const CollisionShape& source, float scaleX, float scaleY, int32_t pivotX,
                               int32_t pivotY, float angleDegrees) {
    const float px = PivotCoordinate(pivotX);
    const float py = PivotCoordinate(pivotY);
    const Rotation rotation = MakeRotation(angleDegrees);
    // The outline keeps its own length: only the segments it already holds change.
    TransformWithRotation(outline, source.outline, rotation, scaleX, scaleY, px, py);
    TransformPolygonList(solids, source.solids, rotation, scaleX, scaleY, px, py);
    TransformPolygonList(holes, source.holes, rotation, scaleX, scaleY, px, py);
}

void TransformPolygon(CollisionPolygon& destination, const CollisionPolygon& source, float scaleX,
                      float scaleY, float pivotX, float pivotY, float angleDegrees) {
    TransformWithRotation(destination, source, MakeRotation(angleDegrees), scaleX, scaleY, pivotX,
                          pivotY);
}

bool PointInPolygon(const CollisionPolygon& polygon, float x, float y) {
    bool inside = false;
    for (const CollisionSegment& edge : polygon) {
        const float dx = edge.x2 - edge.x1;
        const float dy = edge.y2 - edge.y1;
        if (std::fabs(dy) <= kFlatEdgeHeight) continue;
        const float offset = edge.y1 * dx - edge.x1 * dy;
        const float crossingX = -((-dx) * y + offset) / dy;
        const float low = std::min(edge.y1, edge.y2);
        const float high = std::max(edge.y1, edge.y2);
        if (x < crossingX && low < y && y <= high) inside = !inside;
    }
    return inside;
}

const CollisionPolygon* FindPolygonContaining(const std::vector<CollisionPolygon>& polygons, float x,
                                              float y) {
    for (const CollisionPolygon& polygon : polygons)
        if (PointInPolygon(polygon, x, y)) return &polygon;
    return nullptr;
}

bool PointInCollisionShape(const CollisionShape& shape, float x, float y) {
    if (!PointInPolygon(shape.outline, x, y)) return false;
    if (!FindPolygonContaining(shape.solids, x, y)) return false;
    return !FindPolygonContaining(shape.holes, x, y);
}

int32_t ClassifyPolygons(const CollisionPolygon& p, const CollisionPolygon& q, float dx, float dy) {
    bool anyInside = false;
    bool anyOutside = false;
    for (const CollisionSegment& segment : p) {
        if (PointInPolygon(q, segment.x1 + dx, segment.y1 + dy))
            anyInside = true;
        else
            anyOutside = true;
    }
    if (!anyInside) return kPolygonOutside;
    if (!anyOutside) return kPolygonInside;
    return kPolygonsCross;
}

namespace {

// One direction of the shape test: the solids of `moving`, moved by (dx, dy),
// against the solids and holes of `fixed`.
enum class Verdict { Undecided, Overlap, Apart };

Verdict SolidsAgainst(const CollisionShape& moving, const CollisionShape& fixed, float dx, float dy) {
    for (const CollisionPolygon& a : moving.solids) {
        for (const CollisionPolygon& b : fixed.solids) {
            const int32_t c = ClassifyPolygons(a, b, dx, dy);
            if (c == kPolygonsCross) return Verdict::Overlap;
            if (c == kPolygonInside) {
                // Wholly within b: apart only when it also lies wholly in a hole.
                for (const CollisionPolygon& h : fixed.holes)
                    if (ClassifyPolygons(a, h, dx, dy) == kPolygonInside) return Verdict::Apart;
                return Verdict::Overlap;
            }
        }
    }
    return Verdict::Undecided;
}

}  // namespace

bool CollisionShapesIntersect(const CollisionShape& a, const CollisionShape& b, float dx, float dy) {
    Verdict verdict = SolidsAgainst(a, b, dx, dy);
    if (verdict == Verdict::Undecided) verdict = SolidsAgainst(b, a, -dx, -dy);
    return verdict == Verdict::Overlap;
}
