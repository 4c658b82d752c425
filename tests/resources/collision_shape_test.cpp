// Collision geometry: the crossing rule and its tie-breaks, the shape tests,
// the placement transform with its exact single-precision results, and
// degenerate input.
#include "resources/collision_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The closed polygon through the given vertices, one edge from each to the next.
CollisionPolygon Polygon(std::initializer_list<std::pair<float, float>> vertices) {
    // Vertex i gives one segment from itself to the next vertex, in the given order and direction.
    // An empty list never enters the loop, so the remainder by count is not evaluated with zero.
    CollisionPolygon polygon;
    const auto* points = vertices.begin();
    const size_t count = vertices.size();
    for (size_t i = 0; i < count; ++i) {
        const auto& from = points[i];
        // The remainder closes the figure: with three vertices, i = 2 leads back to points[0].
        const auto& to = points[(i + 1) % count];
        polygon.push_back({from.first, from.second, to.first, to.second});
    }
    return polygon;
}

// The edge order is part of the contract, because later checks compare polygons segment by
// segment. It runs top, right, bottom, left, and the first end points of the four edges are the
// four corners, one each.
CollisionPolygon Rectangle(float left, float top, float right, float bottom) {
    return Polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

// The outline stays empty, and a point lies in a shape only if its outline contains it. A test
// that asks about points must therefore set the outline itself; the intersection tests do without
// one.
CollisionShape SolidShape(std::vector<CollisionPolygon> solids, std::vector<CollisionPolygon> holes = {}) {
    CollisionShape shape;
    shape.solids = std::move(solids);
    shape.holes = std::move(holes);
    return shape;
}

void ExpectSamePolygon(const CollisionPolygon& actual, const CollisionPolygon& expected) {
    // The sizes must agree before both lists are indexed. A failure here leaves only this helper,
    // and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        // Coordinates are compared exactly, without a tolerance. A NaN would fail even against
        // another NaN.
        EXPECT_EQ(actual[i].x1, expected[i].x1) << "segment " << i;
        EXPECT_EQ(actual[i].y1, expected[i].y1) << "segment " << i;
        EXPECT_EQ(actual[i].x2, expected[i].x2) << "segment " << i;
        EXPECT_EQ(actual[i].y2, expected[i].y2) << "segment " << i;
    }
}

// A ray to the right of the point counts the edges it crosses, and an odd count means inside. An
// edge counts if the point's y lies above its lower y and not above its upper y, and if the
// crossing lies strictly to the right. At (0, 5) the square's left edge crosses at x = 0 and does
// not count while the right edge does, so the point is inside; at (10, 5) neither counts.
TEST(CollisionShape, CrossingRuleTieBreaks) {
    const CollisionPolygon square = Rectangle(0, 0, 10, 10);
    const CollisionPolygon reversed = Polygon({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
    // At y = 5 the diagonal crosses at x = 5. It counts for x = 4 but not for x = 5 or x = 6, and
    // the left edge at x = 0 counts for none of them.
    const CollisionPolygon triangle = Polygon({{0, 0}, {10, 10}, {0, 10}});
    struct Case {
        float x, y;
        bool inSquare, inTriangle;
    };
    const Case cases[] = {
        {5, 5, true, false},  // on the diagonal: the crossing must lie strictly to the right
        {4, 5, true, true},   {6, 5, true, false},
        {5, 0, false, false},  // no edge counts at the lower end's height
        {5, 10, true, true},   // the upper end counts
        {0, 5, true, true},    {10, 5, false, false}, {-1, 5, false, false},
        {5, 11, false, false}, {5, -1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointInPolygon(square, c.x, c.y), c.inSquare) << c.x << "," << c.y;
        // The direction in which a polygon is drawn must not change the answer, ties included.
        EXPECT_EQ(PointInPolygon(reversed, c.x, c.y), c.inSquare) << c.x << "," << c.y << " reversed";
        EXPECT_EQ(PointInPolygon(triangle, c.x, c.y), c.inTriangle) << c.x << "," << c.y << " triangle";
    }
}

TEST(CollisionShape, NearlyFlatEdgesNeverCount) {
    // One edge alone: it flips the answer exactly when it counts.
    const CollisionPolygon flat = {{0, 0, 100, 0.01f}};
    const CollisionPolygon steeper = {{0, 0, 100, 0.02f}};
    // The edge spans this height and would cross at x = 50, well to the right of -1, yet a rise of
    // 0.01 is too flat to count. The next line shows that a rise of 0.02 over the same width is
    // enough.
    EXPECT_FALSE(PointInPolygon(flat, -1, 0.005f));
    EXPECT_TRUE(PointInPolygon(steeper, -1, 0.01f));
    EXPECT_FALSE(PointInPolygon(steeper, 60, 0.01f));  // crossing at x = 50 lies to the left
}

TEST(CollisionShape, PointNeedsOutlineSolidAndNoHole) {
    CollisionShape shape = SolidShape({Rectangle(0, 0, 10, 10), Rectangle(20, 0, 40, 10)},
                                      {Rectangle(25, 2, 30, 8)});
    // The outline stops at x = 35 while the second solid reaches 40, so x = 38 separates the
    // outline test from the solid test.
    shape.outline = Rectangle(0, 0, 35, 10);
    struct Case {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {5, 5, true},     // first solid
        {22, 5, true},    // second solid
        {27, 5, false},   // in the hole
        {38, 5, false},   // in a solid but outside the outline
        {15, 5, false},   // in the outline but in no solid
        {-5, 5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(PointInCollisionShape(shape, c.x, c.y), c.inside) << c.x;

    // The result points into the list that was passed in, so it holds only as long as that list is
    // left unchanged.
    EXPECT_EQ(FindPolygonContaining(shape.solids, 22, 5), &shape.solids[1]);
    EXPECT_EQ(FindPolygonContaining(shape.solids, 15, 5), nullptr);

    // A copy has no outline, so no point lies in it; its solids and holes are the source's.
    const CollisionShape copy(shape);
    EXPECT_TRUE(copy.outline.empty());
    ASSERT_EQ(copy.solids.size(), 2u);
    ASSERT_EQ(copy.holes.size(), 1u);
    ExpectSamePolygon(copy.solids[1], shape.solids[1]);
    ExpectSamePolygon(copy.holes[0], shape.holes[0]);
    // The same point was inside the source shape; the missing outline alone changes the answer.
    EXPECT_FALSE(PointInCollisionShape(copy, 5, 5));

    // Moving keeps the outline.
    const CollisionShape moved(std::move(shape));
    EXPECT_TRUE(PointInCollisionShape(moved, 5, 5));
}

// The first polygon is shifted by (dx, dy) and its first end points are tested against the second.
// All inside gives kPolygonInside, none gives kPolygonOutside and a mixture gives kPolygonsCross.
// The shift is added: the 2 x 2 rectangle moved by 3 covers 3 to 5 and lies inside.
TEST(CollisionShape, ClassifiesByTheFirstEndPoints) {
    const CollisionPolygon square = Rectangle(0, 0, 10, 10);
    struct Case {
        CollisionPolygon p;
        float dx, dy;
        int32_t result;
    };
    const Case cases[] = {
        {square, 0, 0, kPolygonsCross},  // only (0, 10) of the four vertices counts as inside
        {Rectangle(2, 2, 4, 4), 0, 0, kPolygonInside},
        {Rectangle(0, 0, 2, 2), 3, 3, kPolygonInside},
        {Rectangle(2, 2, 4, 4), 20, 0, kPolygonOutside},
        {Rectangle(-5, -5, 15, 15), 0, 0, kPolygonOutside},  // encloses the square: no vertex inside
        {{}, 0, 0, kPolygonOutside},
        // The second end points take no part: both first end points are inside.
        {{{2, 2, 50, 50}, {3, 3, -50, -50}}, 0, 0, kPolygonInside},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ClassifyPolygons(cases[i].p, square, cases[i].dx, cases[i].dy), cases[i].result)
            << "case " << i;
}

// The offset moves a, and vertices are tested in both directions. With the ring moved by -5 none
// of its corners falls in the square, but the square's corners fall in the ring. A hole rules out
// a solid only if it holds all of it: the square moved by 15 has just (25, 25) in the hole and
// still intersects.
TEST(CollisionShape, ShapesIntersectByVerticesWithHolesOfTheOther) {
    const CollisionShape square = SolidShape({Rectangle(0, 0, 10, 10)});
    const CollisionShape ring = SolidShape({Rectangle(0, 0, 100, 100)}, {Rectangle(20, 20, 80, 80)});
    const CollisionShape none;
    // These two bars overlap from (10, 10) to (20, 20), but neither has a corner inside the other,
    // so the vertex rule reports no intersection.
    const CollisionShape across = SolidShape({Rectangle(0, 10, 30, 20)});
    const CollisionShape down = SolidShape({Rectangle(10, 0, 20, 30)});
    // A first solid inside a hole ends the test even though a later solid overlaps.
    const CollisionShape holedFirst = SolidShape({Rectangle(0, 0, 10, 10), Rectangle(-60, -60, -40, -40)});
    struct Case {
        const char* what;
        // References only: the shapes above must outlive the table.
        const CollisionShape& a;
        const CollisionShape& b;
        float dx, dy;
        bool intersect;
    };
    const Case cases[] = {
        {"two copies of the square", square, square, 0, 0, true},
        {"square in the ring's hole", square, ring, 45, 45, false},
        {"ring around the square in its hole", ring, square, -45, -45, false},
        {"square on the ring's solid part", square, ring, 5, 5, true},
        {"ring's solid part around the square", ring, square, -5, -5, true},
        {"square on the hole's edge", square, ring, 15, 15, true},
        {"far apart", square, ring, 200, 0, false},
        {"far apart, other order", ring, square, -200, 0, false},
        {"no solids", none, square, 0, 0, false},
        {"no solids, other order", square, none, 0, 0, false},
        {"a cross with no vertex inside the other", across, down, 0, 0, false},
        {"first solid in the hole", holedFirst, ring, 45, 45, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CollisionShapesIntersect(c.a, c.b, c.dx, c.dy), c.intersect) << c.what;
}

// A point is taken relative to the pivot, turned, scaled and moved back. For the 30 degree case
// (20, 20) becomes (10, 0), turns to about (8.66, 5) and ends at (18.66, 25). In the case turned
// before scaled, y stays 1; scaling x first would give 2. A pivot of 9999999 leaves that axis
// without a pivot, so x = 3 scaled by 2 is simply 6.
TEST(CollisionShape, TransformMovesScalesAndTurnsAboutThePivot) {
    struct Case {
        const char* what;
        float scaleX, scaleY;
        int32_t pivotX, pivotY;
        float angle;
        float x, y;            // source point
        float expectX, expectY;
    };
    const Case cases[] = {
        {"scale about the pivot", 2, 2, 10, 10, 0, 11, 10, 12, 10},
        {"quarter turn", 1, 1, 0, 0, 90, 1, 0, -4.37113883e-08f, 1},
        {"turned before scaled", 2, 1, 0, 0, 90, 1, 0, -8.74227766e-08f, 1},
        {"30 degrees about a pivot", 1, 1, 10, 20, 30, 20, 20, 18.6602535f, 25},
        {"no pivot on x only", 2, 2, 9999999, 10, 0, 3, 11, 6, 12},
        {"no pivot on y only", 3, 1, 1, 9999999, 0, 2, 5, 4, 5},
        {"mirrored", -1, 1, 5, 0, 0, 7, 3, 3, 3},
    };
    for (const Case& c : cases) {
        // Both ends of the segment are the same point, and the solid and the hole are alike, so
        // one expected pair checks all four places.
        const CollisionShape source = SolidShape({{{c.x, c.y, c.x, c.y}}}, {{{c.x, c.y, c.x, c.y}}});
        CollisionShape placed;
        placed.Transform(source, c.scaleX, c.scaleY, c.pivotX, c.pivotY, c.angle);
        ASSERT_EQ(placed.solids.size(), 1u) << c.what;
        ASSERT_EQ(placed.holes.size(), 1u) << c.what;
        for (const CollisionSegment& s : {placed.solids[0][0], placed.holes[0][0]}) {
            // The expected values are exact floats, such as the tiny nonzero cosine of 90 degrees.
            // Changing the precision or the order of the arithmetic can break these checks.
            EXPECT_EQ(s.x1, c.expectX) << c.what;
            EXPECT_EQ(s.y1, c.expectY) << c.what;
            EXPECT_EQ(s.x2, c.expectX) << c.what;
            EXPECT_EQ(s.y2, c.expectY) << c.what;
        }
    }
}

TEST(CollisionShape, TransformKeepsTheListsInStep) {
    CollisionShape source = SolidShape({Rectangle(1, 2, 3, 4), Polygon({{0, 0}, {5, 1}, {2, 7}})},
                                       {Rectangle(1.5f, 2.5f, 2.5f, 3.5f)});
    source.outline = Rectangle(0, 0, 8, 8);

    // Angle 0, scales 1 and no pivot copy the solids and holes unchanged; a
    // fresh shape has no outline and keeps none.
    CollisionShape placed;
    placed.Transform(source, 1, 1, 9999999, 9999999, 0);
    EXPECT_TRUE(placed.outline.empty());
    ASSERT_EQ(placed.solids.size(), 2u);
    ExpectSamePolygon(placed.solids[0], source.solids[0]);
    ExpectSamePolygon(placed.solids[1], source.solids[1]);
    ASSERT_EQ(placed.holes.size(), 1u);
    ExpectSamePolygon(placed.holes[0], source.holes[0]);

    // Earlier, longer lists are cut to the source's.
    const CollisionShape smaller = SolidShape({{{1, 1, 2, 2}}});
    // The same shape is used again on purpose: it still holds two solids and a hole from the call
    // before.
    placed.Transform(smaller, 2, 2, 0, 0, 0);
    ASSERT_EQ(placed.solids.size(), 1u);
    ExpectSamePolygon(placed.solids[0], {{2, 2, 4, 4}});
    EXPECT_TRUE(placed.holes.empty());

    // The outline transforms only the segments it already holds, also when it
    // holds more than the source.
    CollisionShape outlined;
    outlined.outline = {{0, 0, 0, 0}, {9, 9, 9, 9}, {7, 7, 7, 7}, {6, 6, 6, 6}, {5, 5, 5, 5}};
    outlined.Transform(source, 2, 2, 0, 0, 0);
    // The first four segments take the source outline scaled by 2. The fifth has no counterpart
    // and keeps its old value, unscaled.
    ExpectSamePolygon(outlined.outline,
                      {{0, 0, 16, 0}, {16, 0, 16, 16}, {16, 16, 0, 16}, {0, 16, 0, 0}, {5, 5, 5, 5}});

    // A shape placed from itself.
    CollisionShape self = SolidShape({{{1, 1, 3, 3}}});
    self.outline = {{1, 1, 3, 3}};
    // Source and destination are one object, so the lists must not be emptied before they are
    // read. About pivot 1 with scale 2, the coordinate 3 becomes (3 - 1) * 2 + 1 = 5.
    self.Transform(self, 2, 2, 1, 1, 0);
    ExpectSamePolygon(self.solids[0], {{1, 1, 5, 5}});
    ExpectSamePolygon(self.outline, {{1, 1, 5, 5}});

    CollisionPolygon destination(1);
    // The pivot is a fraction here: 1.5 becomes (1.5 - 0.5) * 2 + 0.5 = 2.5. The destination
    // already has its one segment before the call.
    TransformPolygon(destination, {{0.5f, 0, 1.5f, 0}}, 2, 1, 0.5f, 0, 0);
    ExpectSamePolygon(destination, {{0.5f, 0, 2.5f, 0}});
}

TEST(CollisionShape, DegenerateInputDecidesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const CollisionPolygon square = Rectangle(0, 0, 10, 10);
    const CollisionPolygon zeroLength = {{5, 5, 5, 5}, {5, 5, 5, 5}};
    const CollisionPolygon withNan = {{0, 0, nan, 10}, {nan, 10, 0, 0}};

    EXPECT_FALSE(PointInPolygon({}, 5, 5));
    EXPECT_FALSE(PointInPolygon(zeroLength, 4, 5));
    // Comparisons with NaN are false, so an edge whose crossing is NaN does not count, and neither
    // does any edge for a NaN point.
    EXPECT_FALSE(PointInPolygon(withNan, -1, 5));
    EXPECT_FALSE(PointInPolygon(square, nan, 5));
    EXPECT_FALSE(PointInPolygon(square, 5, nan));
    EXPECT_FALSE(PointInPolygon({{inf, 0, -inf, 10}}, 0, 5));

    // One solid and one hole without segments, which is different from a shape with empty lists.
    const CollisionShape emptySolid = SolidShape({{}}, {{}});
    const CollisionShape nanSolid = SolidShape({withNan});
    const CollisionShape solid = SolidShape({square});
    EXPECT_FALSE(CollisionShapesIntersect(emptySolid, solid, 0, 0));
    EXPECT_FALSE(CollisionShapesIntersect(solid, emptySolid, 0, 0));
    EXPECT_FALSE(CollisionShapesIntersect(nanSolid, solid, 0, 0));
    EXPECT_FALSE(CollisionShapesIntersect(solid, solid, nan, 0));
    EXPECT_FALSE(PointInCollisionShape(emptySolid, 5, 5));

    CollisionShape placed;
    placed.Transform(solid, 1, 1, 0, 0, nan);
    ASSERT_EQ(placed.solids.size(), 1u);
    // A NaN angle spoils the coordinates but not the structure: the solid is still there, and it
    // touches nothing.
    EXPECT_TRUE(std::isnan(placed.solids[0][0].x1));
    EXPECT_FALSE(CollisionShapesIntersect(placed, solid, 0, 0));
    placed.Transform(emptySolid, 0, 0, 0, 0, 45);
    ASSERT_EQ(placed.solids.size(), 1u);
    // The segments of the earlier square are gone, so the lists inside a solid are cut to the
    // source's length as well.
    EXPECT_TRUE(placed.solids[0].empty());
}

}  // namespace
