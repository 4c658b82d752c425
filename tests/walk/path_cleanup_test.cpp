// The passes that repair a chosen path: joining, rerouting along borders,
// direction indices and the merge of short segments, on hand-built paths.
#include "support/engine_fixture.h"
#include "support/walk_area_writer.h"
#include "walk/walker.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace {

WalkPolygon MakePolygon(int32_t mode, const std::vector<std::pair<double, double>>& points) {
    WalkPolygon polygon;
    for (const WalkAreaEdge& e : PolygonEdges(mode, points))
        polygon.edges.emplace_back(e.x1, e.y1, e.x2, e.y2, e.slope, e.dir);
    return polygon;
}

WalkPolygon MakeRectangle(int32_t mode, float left, float top, float right, float bottom) {
    return MakePolygon(mode, {{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

// A path through the given points; every segment gets slope 0 and index 0
// unless a test sets them.
WalkPath PathThrough(const std::vector<WalkPoint>& points) {
    WalkPath path;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        path.segments.emplace_back(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, 0.0f,
                                   0);
    return path;
}

std::vector<WalkPoint> Points(const WalkPath& path) {
    std::vector<WalkPoint> points;
    for (const WalkEdge& s : path.segments) {
        if (points.empty()) points.push_back(s.Start());
        points.push_back(s.End());
    }
    return points;
}

void ExpectPoints(const WalkPath& path, const std::vector<WalkPoint>& expected) {
    const std::vector<WalkPoint> points = Points(path);
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(points[i].x, expected[i].x) << "point " << i;
        EXPECT_FLOAT_EQ(points[i].y, expected[i].y) << "point " << i;
    }
    // Each segment starts where the one before ends.
    for (size_t i = 1; i < path.segments.size(); ++i) {
        EXPECT_EQ(path.segments[i].x1, path.segments[i - 1].x2);
        EXPECT_EQ(path.segments[i].y1, path.segments[i - 1].y2);
    }
}

class PathCleanupTest : public ::testing::Test {
protected:
    EngineFixture engine;
    Walker walker;
};

TEST_F(PathCleanupTest, JoinKeepsTheFirstLegsLineAndLength) {
    walker.obstacles.push_back(MakeRectangle(8, 100, 100, 200, 200));
    WalkPath path = PathThrough({{0, 150}, {150, 150}, {300, 0}});
    path.segments[0].slope = 0.0f;
    path.segments[0].dir = 4;
    path.segments[1].slope = -1.0f;
    path.segments[1].dir = 3;
    walker.JoinSegmentsInObstacles(path);
    ExpectPoints(path, {{0, 150}, {300, 0}});
    const WalkEdge& joined = path.segments[0];
    EXPECT_EQ(joined.dir, 4);
    EXPECT_EQ(joined.slope, 0.0f);
    // Only the end point moved: dx, the line and the length are the first leg's.
    EXPECT_EQ(joined.dx, 150.0f);
    EXPECT_EQ(joined.dy, 0.0f);
    EXPECT_EQ(joined.length, 150.0f);
}

TEST_F(PathCleanupTest, JoinSwallowsEverySegmentThatEndsBadlyButNeverTheLast) {
    walker.outline = std::make_unique<WalkPolygon>(MakeRectangle(8, 0, 0, 400, 400));
    walker.obstacles.push_back(MakeRectangle(8, 100, 100, 200, 200));
    // Ends inside the block, then outside the outline, then fine, then the
    // target, which lies inside the block and stays.
    WalkPath path = PathThrough({{50, 50}, {150, 150}, {450, 150}, {300, 300}, {150, 120}});
    walker.JoinSegmentsInObstacles(path);
    ExpectPoints(path, {{50, 50}, {300, 300}, {150, 120}});
    // A point on the block's border is not inside it: no join.
    WalkPath onBorder = PathThrough({{50, 150}, {100, 150}, {50, 300}});
    walker.JoinSegmentsInObstacles(onBorder);
    EXPECT_EQ(onBorder.segments.size(), 2u);
}

TEST_F(PathCleanupTest, MergeFoldsShortSegmentsIntoLongNeighboursOncePerPair) {
    struct Case {
        const char* what;
        std::vector<WalkPoint> in, out;
    };
    const Case cases[] = {
        {"5, 20, 5: the 20 grows back to the start, then is not paired again",
         {{0, 0}, {5, 0}, {25, 0}, {30, 0}},
         {{0, 0}, {25, 0}, {30, 0}}},
        {"20, 5: the long one grows forward", {{0, 0}, {20, 0}, {20, 5}}, {{0, 0}, {20, 5}}},
        {"three short ones stay",
         {{0, 0}, {5, 0}, {5, 5}, {0, 5}},
         {{0, 0}, {5, 0}, {5, 5}, {0, 5}}},
        {"two long ones stay", {{0, 0}, {20, 0}, {20, 20}}, {{0, 0}, {20, 0}, {20, 20}}},
        {"20, 5, 20, 5: two merges",
         {{0, 0}, {20, 0}, {25, 0}, {45, 0}, {45, 5}},
         {{0, 0}, {25, 0}, {45, 5}}},
        {"exactly 10 is not short", {{0, 0}, {10, 0}, {10, 5}}, {{0, 0}, {10, 5}}},
        {"a single segment", {{0, 0}, {5, 0}}, {{0, 0}, {5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkPath path = PathThrough(c.in);
        for (size_t i = 0; i < path.segments.size(); ++i)
            path.segments[i].dir = static_cast<int32_t>(i);
        Walker::MergeShortSegments(path);
        ExpectPoints(path, c.out);
        // A grown segment has its length recomputed.
        for (const WalkEdge& s : path.segments) EXPECT_FLOAT_EQ(s.length, std::hypot(s.x2 - s.x1, s.y2 - s.y1));
    }
    // The kept segment keeps its index: in 5, 20 the survivor is the second.
    WalkPath path = PathThrough({{0, 0}, {5, 0}, {25, 0}});
    path.segments[1].dir = 7;
    Walker::MergeShortSegments(path);
    ASSERT_EQ(path.segments.size(), 1u);
    EXPECT_EQ(path.segments[0].dir, 7);
}

TEST_F(PathCleanupTest, MergeJudgesAJoinedSegmentByItsLengthBeforeTheJoin) {
    walker.obstacles.push_back(MakeRectangle(8, 100, 100, 200, 200));
    // The 9-long first leg ends in the block and takes the next leg's end; it
    // still counts as 9 long, so the merge folds it into the last segment.
    WalkPath path = PathThrough({{96, 150}, {105, 150}, {200, 250}, {300, 250}});
    walker.JoinSegmentsInObstacles(path);
    ExpectPoints(path, {{96, 150}, {200, 250}, {300, 250}});
    Walker::MergeShortSegments(path);
    ExpectPoints(path, {{96, 150}, {300, 250}});
}

TEST_F(PathCleanupTest, FixDirectionPicksTheHalfCircleTheSegmentRunsIn) {
    struct Case {
        int32_t mode, dir;
        float dx, dy;
        int32_t fixed;
    };
    const Case cases[] = {
        {8, 0, -100, 0, 4},      // exactly towards -x: index 0 becomes half
        {8, 4, 100, 0, 0},       // exactly towards +x: half becomes 0
        {8, 0, -100, 0.05f, 4},  // a hair towards +y still counts as horizontal
        {8, 0, -100, -0.05f, 4},
        {8, 4, 100, -0.2f, 4},  // clearly towards -y: horizontal indices
                                // stay
        {8, 2, 0, -100, 6},     // 90 degrees running up
        {8, 6, 0, 100, 2},
        {8, 1, 100, 100, 1},
        {8, 5, 100, 100, 1},
        {8, 3, 100, -100, 7},
        {4, 1, 0, -100, 3},
        {4, 3, 0, 100, 1},
        {4, 2, 100, 0, 0},
        {6, 2, -100, -173, 5},
        {10, 2, 100, -107, 7},
        {10, 9, 100, 26, 4},
        {12, 3, 0, -100, 9},
        {12, 11, -100, 57, 5},
    };
    for (const Case& c : cases) {
        WalkEdge segment(50.0f, 50.0f, 50.0f + c.dx, 50.0f + c.dy, 0.0f, c.dir);
        segment.FixDirection(c.mode);
        EXPECT_EQ(segment.dir, c.fixed)
            << "mode " << c.mode << " dir " << c.dir << " towards " << c.dx << ", " << c.dy;
    }
}

TEST_F(PathCleanupTest, PointsOnSegmentsAndProbes) {
    const WalkEdge edge(0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0);
    struct Case {
        WalkPoint p;
        bool on;
    };
    const Case cases[] = {{{50, 0}, true},      {{50, 0.0009f}, true}, {{50, 0.002f}, false},
                          {{100.05f, 0}, true}, {{100.2f, 0}, false},  {{-0.05f, 0}, true}};
    for (const Case& c : cases) EXPECT_EQ(edge.ContainsPoint(c.p), c.on) << c.p.x << ", " << c.p.y;

    // Each coordinate comes from the smaller end: a segment whose x grows while
    // its y shrinks is probed on the other diagonal of its box.
    const WalkEdge falling(100.0f, 300.0f, 300.0f, 100.0f, -1.0f, 7);
    EXPECT_FLOAT_EQ(falling.PointAt(0.25f).x, 150.0f);
    EXPECT_FLOAT_EQ(falling.PointAt(0.25f).y, 150.0f);
    EXPECT_FLOAT_EQ(falling.Midpoint().y, 200.0f);
    const WalkEdge rising(300.0f, 300.0f, 100.0f, 100.0f, 1.0f, 5);
    EXPECT_FLOAT_EQ(rising.PointAt(0.75f).x, 250.0f);
    EXPECT_FLOAT_EQ(rising.PointAt(0.75f).y, 250.0f);
}

// Routes round the square (100,100) (200,100) (200,200) (100,200): edges
// e0 top, e1 right, e2 bottom, e3 left, in that order.
TEST_F(PathCleanupTest, RouteAlongPolygonTakesTheShorterWayRound) {
    const WalkPolygon square = MakeRectangle(8, 100, 100, 200, 200);
    struct Case {
        const char* what;
        WalkPoint start, end;
        std::vector<WalkPoint> route;
        std::vector<int32_t> dirs;
    };
    const Case cases[] = {
        {"s < t, forward", {150, 100}, {200, 120}, {{150, 100}, {200, 100}, {200, 120}}, {0, 2}},
        {"s < t, back round the start of the list",
         {190, 100},
         {100, 190},
         {{190, 100}, {100, 100}, {100, 190}},
         {0, 6}},
        {"s > t, back", {150, 200}, {200, 150}, {{150, 200}, {200, 200}, {200, 150}}, {4, 2}},
        {"s > t, forward round the end of the list",
         {100, 150},
         {150, 100},
         {{100, 150}, {100, 100}, {150, 100}},
         {6, 0}},
        {"a corner start counts for the later edge",
         {200, 100},
         {150, 200},
         {{200, 100}, {200, 200}, {150, 200}},
         {2, 4}},
        {"equal ways: the second",
         {100, 150},
         {200, 150},
         {{100, 150}, {100, 100}, {200, 100}, {200, 150}},
         {6, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WalkEdge segment(c.start.x, c.start.y, c.end.x, c.end.y, 1.0f, 1);
        const std::unique_ptr<WalkPath> route = Walker::RouteAlongPolygon(square, segment);
        ASSERT_TRUE(route);
        ExpectPoints(*route, c.route);
        ASSERT_EQ(route->segments.size(), c.dirs.size());
        for (size_t i = 0; i < c.dirs.size(); ++i)
            EXPECT_EQ(route->segments[i].dir, c.dirs[i]) << i;
    }
}

TEST_F(PathCleanupTest, RouteAlongPolygonNeedsBothEndsOnTheBorder) {
    const WalkPolygon square = MakeRectangle(8, 100, 100, 200, 200);
    EXPECT_FALSE(
        Walker::RouteAlongPolygon(square, WalkEdge(50.0f, 150.0f, 200.0f, 150.0f, 0.0f, 0)));
    EXPECT_FALSE(
        Walker::RouteAlongPolygon(square, WalkEdge(100.0f, 150.0f, 150.0f, 150.0f, 0.0f, 0)));
    // Both ends on one edge: a copy of the segment with its line recomputed.
    WalkEdge stale(100.0f, 120.0f, 100.0f, 180.0f, 2000.0f, 2);
    stale.length = 3.0f;
    const std::unique_ptr<WalkPath> route = Walker::RouteAlongPolygon(square, stale);
    ASSERT_TRUE(route);
    ASSERT_EQ(route->segments.size(), 1u);
    EXPECT_EQ(route->segments[0].length, 60.0f);
    EXPECT_EQ(route->segments[0].dir, 2);
}

TEST_F(PathCleanupTest, RerouteReplacesSegmentsThroughPolygonsAndMovesOn) {
    walker.outline = std::make_unique<WalkPolygon>(MakeRectangle(8, 0, 0, 400, 400));
    walker.obstacles.push_back(MakeRectangle(8, 100, 100, 200, 200));
    walker.obstacles.push_back(MakeRectangle(8, 250, 100, 300, 200));
    WalkPath path =
        PathThrough({{50, 150}, {100, 150}, {200, 150}, {250, 150}, {270, 150}, {270, 300}});
    walker.RerouteThroughObstacles(path);
    // Through the first block: round its top (the second of two equal ways).
    // The segment (250,150)-(270,150) inside the second block has one end on
    // no edge and stays; so does the segment leaving it.
    ExpectPoints(path, {{50, 150},
                        {100, 150},
                        {100, 100},
                        {200, 100},
                        {200, 150},
                        {250, 150},
                        {270, 150},
                        {270, 300}});

    // Across the notch of a U-shaped outline: outside it, so rerouted along
    // its border, which both ends lie on.
    Walker u;
    u.outline = std::make_unique<WalkPolygon>(MakePolygon(
        8, {{0, 0}, {100, 0}, {100, 200}, {200, 200}, {200, 0}, {300, 0}, {300, 300}, {0, 300}}));
    u.outline->children = {MakeRectangle(8, 0, 0, 100, 300), MakeRectangle(8, 100, 200, 200, 300),
                           MakeRectangle(8, 200, 0, 300, 300)};
    WalkPath across = PathThrough({{100, 100}, {200, 100}, {200, 250}});
    u.RerouteThroughObstacles(across);
    ExpectPoints(across, {{100, 100}, {100, 200}, {200, 200}, {200, 100}, {200, 250}});
}

}  // namespace
