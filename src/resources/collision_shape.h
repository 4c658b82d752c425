// Collision geometry of image frames: polygons given by their edges, shapes of
// an outline, solids and holes, their placement (scale and rotation about a
// pivot), and the point-in-shape and shape-against-shape tests. All in float:
// the tests' tie-breaks depend on single-precision results.
#pragma once

#include <cstdint>
#include <vector>

// One edge from (x1, y1) to (x2, y2); stored as 16 bytes in image files.
struct CollisionSegment {
    float x1, y1, x2, y2;
};
static_assert(sizeof(CollisionSegment) == 16, "stored as 16 bytes in image files");

// One closed polygon given by its edges in order; its vertices are the
// edges' first end points.
using CollisionPolygon = std::vector<CollisionSegment>;

// The points inside the outline, inside at least one solid and inside no hole.
class CollisionShape {
public:
    CollisionShape() = default;
    // Copies the solids and holes; the copy has no outline (placed copies are
    // only tested against other shapes, where outlines play no part).
    CollisionShape(const CollisionShape& source);
    // Moving keeps all three lists, so shapes can live in growing vectors.
    CollisionShape(CollisionShape&&) noexcept = default;
    CollisionShape& operator=(CollisionShape&&) noexcept = default;
    CollisionShape& operator=(const CollisionShape&) = delete;
    ~CollisionShape() = default;

    // Replaces this shape's solids and holes with the source's, transformed,
    // and transforms the outline segments this shape already holds from the
    // source's at the same index. A pivot coordinate of 9999999 stands for 0.
    // The source may be this shape itself.
    void Transform(const CollisionShape& source, float scaleX, float scaleY, int32_t pivotX,
                   int32_t pivotY, float angleDegrees);

    CollisionPolygon outline;
    std::vector<CollisionPolygon> solids;
    std::vector<CollisionPolygon> holes;
};

// Results of ClassifyPolygons: how the vertices of one polygon lie in another.
constexpr int32_t kPolygonsCross = 1;    // some inside, some outside
constexpr int32_t kPolygonOutside = 2;   // none inside (or no vertex at all)
constexpr int32_t kPolygonInside = 3;    // all inside

// Each destination segment becomes the source segment at the same index moved
// by -pivot, turned by the angle (clockwise on screen, y growing downward),
// scaled, and moved back by +pivot. Indices past either polygon's end are left alone.
void TransformPolygon(CollisionPolygon& destination, const CollisionPolygon& source, float scaleX,
                      float scaleY, float pivotX, float pivotY, float angleDegrees);

// The crossing rule: edges that are almost horizontal (|dy| <= 0.01) never
// count; an edge counts when its crossing with the line y = py lies strictly
// right of px and py is above its lower end and at or below its upper end.
bool PointInPolygon(const CollisionPolygon& polygon, float x, float y);

// The first polygon of the list that contains the point, or null.
const CollisionPolygon* FindPolygonContaining(const std::vector<CollisionPolygon>& polygons, float x,
                                              float y);

bool PointInCollisionShape(const CollisionShape& shape, float x, float y);

// How the vertices of P, moved by (dx, dy), lie in Q: kPolygonOutside,
// kPolygonInside or kPolygonsCross.
int32_t ClassifyPolygons(const CollisionPolygon& p, const CollisionPolygon& q, float dx, float dy);

// Whether the solids of A, moved by (dx, dy) into B's coordinates, overlap
// B's, decided by vertices only; outlines play no part.
bool CollisionShapesIntersect(const CollisionShape& a, const CollisionShape& b, float dx, float dy);
