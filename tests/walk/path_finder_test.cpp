// The path finder: candidates of each direction set, the cut at the polygons,
// the choice, the push of a start outside the outline, and whole searches.
#include "support/engine_fixture.h"
#include "support/walk_area_writer.h"
#include "walk/walker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace testing_support;

namespace {

struct Segment {
    float x1, y1, x2, y2;
    int32_t dir;
};

std::string Describe(const WalkPath* path) {
    if (!path) return "no path";
    std::ostringstream out;
    for (const WalkEdge& s : path->segments)
        out << "(" << s.x1 << "," << s.y1 << ")->(" << s.x2 << "," << s.y2 << ") dir " << s.dir
            << "\n";
    return out.str();
}

void ExpectPath(const Walker& walker, const std::vector<Segment>& expected) {
    ASSERT_TRUE(walker.path) << "no path";
    ASSERT_EQ(walker.path->segments.size(), expected.size()) << Describe(walker.path.get());
    for (size_t i = 0; i < expected.size(); ++i) {
        const WalkEdge& s = walker.path->segments[i];
        const Segment& e = expected[i];
        EXPECT_NEAR(s.x1, e.x1, 1e-3) << "segment " << i << "\n" << Describe(walker.path.get());
        EXPECT_NEAR(s.y1, e.y1, 1e-3) << "segment " << i << "\n" << Describe(walker.path.get());
        EXPECT_NEAR(s.x2, e.x2, 1e-3) << "segment " << i << "\n" << Describe(walker.path.get());
        EXPECT_NEAR(s.y2, e.y2, 1e-3) << "segment " << i << "\n" << Describe(walker.path.get());
        EXPECT_EQ(s.dir, e.dir) << "segment " << i << "\n" << Describe(walker.path.get());
    }
}

class PathFinderTest : public ::testing::Test {
protected:
    void SetUp() override { engine.CreateConsole(); }

    void Load(const WalkAreaFile& file) {
        ASSERT_TRUE(walker.LoadWalkArea(engine.WriteFile("data/area.wlk", WriteWalkArea(file))));
    }

    EngineFixture engine;
    Walker walker;
};

// In open floor, a target along one of the set's directions is reached by one
// straight segment carrying that direction's index for the way it really runs.
TEST_F(PathFinderTest, StraightTargetsInEachDirectionSet) {
    struct Case {
        int32_t mode;
        float dx, dy;
        int32_t dir;
    };
    const float r3 = 1.7320508f;
    const Case cases[] = {
        {4, 100, 0, 0},
        {4, 0, 100, 1},
        {4, -100, 0, 2},
        {4, 0, -100, 3},
        {6, 100, 100 * r3, 1},
        {6, -100, 100 * r3, 2},
        {6, -100, 0, 3},
        {6, -100, -100 * r3, 4},
        {6, 100, -100 * r3, 5},
        {8, 100, 100, 1},
        {8, 0, 100, 2},
        {8, -100, -100, 5},
        {8, 0, -100, 6},
        {8, 100, -100, 7},
        {10, 100, 26.79492f, 1},
        {10, 100, 107.23687f, 2},
        {10, -100, 107.23687f, 3},
        {10, -100, -26.79492f, 6},
        {10, 100, -107.23687f, 8},
        {12, 100, 57.735026f, 1},
        {12, 0, 100, 3},
        {12, -100, 0, 6},
        {12, 0, -100, 9},
        {12, 100, -57.735026f, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.mode << " towards " << c.dx << ", " << c.dy);
        Load({c.mode, {Rectangle(c.mode, -500, -500, 500, 500)}});
        walker.FindPath({0, 0}, {c.dx, c.dy});
        ExpectPath(walker, {{0, 0, c.dx, c.dy, c.dir}});
    }
}

TEST_F(PathFinderTest, TwoLegsInOpenFloorKeepTheFirstOfEqualCandidates) {
    struct Case {
        int32_t mode;
        WalkPoint target;
        std::vector<Segment> path;
    };
    const Case cases[] = {
        // Down and right: first along y (pair 1,2), then along x; the second
        // candidate is as long and loses.
        {4, {300, 200}, {{100, 100, 100, 200, 1}, {100, 200, 300, 200, 0}}},
        // Down and left: first along x (pair 0,1), then along y.
        {4, {0, 300}, {{100, 100, 0, 100, 2}, {0, 100, 0, 300, 1}}},
        // Up and right: along x, then up.
        {4, {300, 0}, {{100, 100, 300, 100, 0}, {300, 100, 300, 0, 3}}},
        // Along x then diagonally (pair 4,1) ties with the diagonal first (1,4).
        {8, {300, 200}, {{100, 100, 200, 100, 0}, {200, 100, 300, 200, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.mode << " to " << c.target.x << ", " << c.target.y);
        Load({c.mode, {Rectangle(c.mode, -500, -500, 500, 500)}});
        walker.FindPath({100, 100}, c.target);
        ExpectPath(walker, c.path);
    }
}

TEST_F(PathFinderTest, CandidateListsFollowTheSignsOfTheOffsets) {
    Load({8, {}});
    struct Case {
        WalkPoint target;
        int32_t first, second;  // of the first candidate
    };
    // dy = 0 and dx = 0 count as positive.
    const Case cases[] = {{{200, 100}, 4, 3}, {{0, 100}, 0, 1}, {{100, 200}, 4, 3},
                          {{100, 0}, 0, 1},   {{0, 0}, 4, 3},   {{200, 0}, 0, 1},
                          {{100, 100}, 4, 3}};
    for (const Case& c : cases) {
        const std::vector<WalkPath> candidates = walker.MakeCandidates(8, {100, 100}, c.target);
        ASSERT_EQ(candidates.size(), 15u);
        EXPECT_EQ(candidates[0].segments[0].dir, c.first) << c.target.x << ", " << c.target.y;
        EXPECT_EQ(candidates[0].segments[1].dir, c.second) << c.target.x << ", " << c.target.y;
    }
    const int32_t sizes[] = {4, 6, 8, 10, 12};
    const size_t counts[] = {2, 5, 15, 15, 21};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(walker.MakeCandidates(sizes[i], {0, 0}, {10, 10}).size(), counts[i]) << sizes[i];
    EXPECT_TRUE(walker.MakeCandidates(7, {0, 0}, {10, 10}).empty());
}

TEST_F(PathFinderTest, CandidatesMeetWhereTheirLinesCross) {
    struct Case {
        float firstSlope, secondSlope;
        WalkPoint target, meet;
    };
    // All from (100, 100).
    const Case cases[] = {
        {2000.0f, 0.0f, {300, 200}, {100, 200}},  // vertical first
        {0.0f, 2000.0f, {300, 200}, {300, 100}},  // vertical second
        {1.0f, 0.0f, {300, 200}, {200, 200}},    {-1.0f, 1.0f, {300, 200}, {150, 50}},
        {1.0f, 0.0f, {300, 50}, {50, 50}},      // behind the start
        {0.0f, -1.0f, {300, 200}, {400, 100}},  // beyond the target
    };
    for (const Case& c : cases) {
        const WalkPath candidate =
            Walker::BuildCandidate({100, 100}, c.target, 3, 1, c.firstSlope, c.secondSlope);
        ASSERT_EQ(candidate.segments.size(), 2u);
        const WalkEdge& first = candidate.segments[0];
        const WalkEdge& second = candidate.segments[1];
        EXPECT_FLOAT_EQ(first.x2, c.meet.x) << c.firstSlope << " " << c.secondSlope;
        EXPECT_FLOAT_EQ(first.y2, c.meet.y) << c.firstSlope << " " << c.secondSlope;
        EXPECT_EQ(second.x1, first.x2);
        EXPECT_EQ(second.y1, first.y2);
        EXPECT_EQ(second.x2, c.target.x);
        EXPECT_EQ(first.dir, 3);
        EXPECT_EQ(second.dir, 1);
        EXPECT_EQ(first.slope, c.firstSlope);
        EXPECT_EQ(second.slope, c.secondSlope);
    }
}

TEST_F(PathFinderTest, SplittingCutsAtEveryBorderCrossingNearestFirst) {
    WalkPolygon block;
    for (const WalkAreaEdge& e : PolygonEdges(8, {{150, 150}, {250, 150}, {250, 250}, {150, 250}}))
        block.edges.emplace_back(e.x1, e.y1, e.x2, e.y2, e.slope, e.dir);
    WalkPath path;
    // The border meets the first segment at x = 250 before x = 150.
    path.segments.emplace_back(100.0f, 200.0f, 300.0f, 200.0f, 0.0f, 4);
    path.segments.emplace_back(300.0f, 200.0f, 300.0f, 300.0f, 2000.0f, 2);
    path.SplitAtPolygon(block);
    ASSERT_EQ(path.segments.size(), 4u);
    const float xs[] = {100, 150, 250, 300};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(path.segments[i].x1, xs[i]);
        EXPECT_FLOAT_EQ(path.segments[i].x2, xs[i + 1]);
        EXPECT_EQ(path.segments[i].dir, 4);
        EXPECT_FLOAT_EQ(path.segments[i].slope, 0.0f);
        EXPECT_FLOAT_EQ(path.segments[i].length, xs[i + 1] - xs[i]);
    }
    EXPECT_FLOAT_EQ(path.segments[3].y2, 300.0f);

    // A segment that ends on an edge gets a piece of length zero there.
    WalkPath touching;
    touching.segments.emplace_back(100.0f, 200.0f, 150.0f, 200.0f, 0.0f, 0);
    touching.SplitAtPolygon(block);
    ASSERT_EQ(touching.segments.size(), 2u);
    EXPECT_FLOAT_EQ(touching.segments[1].length, 0.0f);
}

TEST_F(PathFinderTest, EdgesCrossOnlyWithinBothSegments) {
    const WalkEdge horizontal(0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0);
    struct Case {
        WalkEdge other;
        bool crosses;
        float x, y;
    };
    const Case cases[] = {
        {WalkEdge(50.0f, -10.0f, 50.0f, 10.0f, 2000.0f, 2), true, 50, 0},
        {WalkEdge(50.0f, 0.05f, 50.0f, 10.0f, 2000.0f, 2), true, 50, 0},  // within 0.1 of its end
        {WalkEdge(50.0f, 0.2f, 50.0f, 10.0f, 2000.0f, 2), false, 0, 0},
        {WalkEdge(100.05f, -10.0f, 100.05f, 10.0f, 2000.0f, 2), true, 100.05f, 0},
        {WalkEdge(0.0f, 10.0f, 100.0f, 10.0f, 0.0f, 0), false, 0, 0},  // both horizontal
        {WalkEdge(0.0f, -50.0f, 100.0f, 50.0f, 1.0f, 1), true, 50, 0},
        {WalkEdge(0.0f, 10.0f, 100.0f, 110.0f, 1.0f, 1), false, 0,
         0},  // crosses the line behind the start
    };
    for (const Case& c : cases) {
        const auto p = horizontal.Intersect(c.other);
        ASSERT_EQ(p.has_value(), c.crosses) << c.other.x1 << "," << c.other.y1;
        if (p) {
            EXPECT_NEAR(p->x, c.x, 1e-4);
            EXPECT_NEAR(p->y, c.y, 1e-4);
        }
    }
    // Two vertical edges, and two parallel diagonals, never cross.
    const WalkEdge up(0.0f, 0.0f, 0.0f, 100.0f, 2000.0f, 2);
    EXPECT_FALSE(up.Intersect(WalkEdge(0.05f, 0.0f, 0.05f, 100.0f, 2000.0f, 2)));
    const WalkEdge diagonal(0.0f, 0.0f, 100.0f, 100.0f, 1.0f, 1);
    EXPECT_FALSE(diagonal.Intersect(WalkEdge(0.0f, 0.0f, 100.0f, 100.0f, 1.0f, 1)));
    EXPECT_FALSE(diagonal.Intersect(WalkEdge(10.0f, 0.0f, 110.0f, 100.0f, 1.0f, 1)));
}

// One block between the start and the target: of the candidates of two
// segments, those that cross it are cut into more pieces, and the shortest of
// the rest wins (the first of equal ones).
TEST_F(PathFinderTest, GoesRoundOneObstacleInEachDirectionSet) {
    struct Case {
        const char* why;
        int32_t mode;
        WalkAreaRegion block;
        WalkPoint start, target;
        std::vector<Segment> path;
    };
    const Case cases[] = {
        // dx > 0 and dy < 0, list B: the first pair (0,1), along x below the
        // block and then up the 60-degree line right of it; (1,0) and (1,3)
        // are as long but cross the block, (1,2) and (2,1) are shorter but
        // cross it too. The second leg runs towards -y: index 1 becomes 4.
        {"mode 6", 6, Rectangle(6, 140, 140, 260, 260), {100, 300}, {300, 150},
         {{100, 300, 386.60254f, 300, 0}, {386.60254f, 300, 300, 150, 4}}},
        // dy = 0 counts as positive, list A. The first clear pair, (3,1), goes
        // up and over diagonally; (1,3), under it, is as long and comes later.
        {"mode 8", 8, Rectangle(8, 160, 160, 240, 240), {100, 200}, {300, 200},
         {{100, 200, 200, 100, 7}, {200, 100, 300, 200, 1}}},
        // The block reaches high enough to cut the tent of 47 degrees over it
        // (pair (3,2)); the last pair, (2,3), goes under it. Its second leg
        // runs towards -y: index 3 becomes 8.
        {"mode 10", 10, Rectangle(10, 160, 100, 240, 240), {100, 200}, {300, 200},
         {{100, 200, 200, 307.23687f, 2}, {200, 307.23687f, 300, 200, 8}}},
        // The block cuts every way over it and the shallow ways under it, and
        // the steep ways under it leave the floor: the tent of 60 degrees
        // under it, pair (2,4), is the one candidate of two segments. Its
        // second leg runs towards -y: index 4 becomes 10.
        {"mode 12", 12, Rectangle(12, 160, 60, 240, 240), {100, 200}, {300, 200},
         {{100, 200, 200, 373.20508f, 2}, {200, 373.20508f, 300, 200, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Load({c.mode, {Rectangle(c.mode, 0, 0, 400, 400), c.block}});
        walker.FindPath(c.start, c.target);
        ExpectPath(walker, c.path);
    }
}

TEST_F(PathFinderTest, GoesRoundSeveralObstacles) {
    // A second block now stands in the way over the top: the way under wins.
    Load({8,
          {Rectangle(8, 0, 0, 400, 400), Rectangle(8, 160, 160, 240, 240),
           Rectangle(8, 175, 60, 225, 135)}});
    walker.FindPath({100, 200}, {300, 200});
    ExpectPath(walker, {{100, 200, 200, 300, 1}, {200, 300, 300, 200, 7}});
}

// In four directions no candidate avoids a tall wall: the straight one is cut
// at the wall, its part inside is rerouted along the wall's border (the two
// ways are equally long, so the second, over the top, is taken), directions
// are fixed and the zero-length first leg is merged away.
TEST_F(PathFinderTest, RoutesAlongAWallNoCandidateAvoids) {
    Load({4, {Rectangle(4, 0, 0, 400, 400), Rectangle(4, 150, 50, 250, 350)}});
    walker.FindPath({100, 200}, {300, 200});
    ExpectPath(walker, {{100, 200, 150, 200, 0},
                        {150, 200, 150, 50, 3},
                        {150, 50, 250, 50, 0},
                        {250, 50, 250, 200, 1},
                        {250, 200, 300, 200, 0}});
}

TEST_F(PathFinderTest, AStartOutsideTheOutlineIsPushedAtMostTwice) {
    Load({8, {Rectangle(8, 0, 0, 400, 400)}});
    // The left edge (0,400)->(0,0) is the only one the start is outside of: the
    // first push lands 2.0 past its end (0,0), still outside the top edge; the
    // second lands 2.0 past that edge's end (400,0), outside again, and is kept.
    walker.FindPath({-10, 200}, {200, 200});
    ASSERT_TRUE(walker.path);
    ASSERT_FALSE(walker.path->segments.empty());
    EXPECT_NEAR(walker.path->segments.front().x1, 402.0f, 1e-3);
    EXPECT_NEAR(walker.path->segments.front().y1, 0.00999f, 1e-4);
    EXPECT_FLOAT_EQ(walker.path->segments.back().x2, 200.0f);
    EXPECT_FLOAT_EQ(walker.path->segments.back().y2, 200.0f);

    WalkPoint pushed{-10, 200};
    walker.outline->PushInside(pushed, pushed);
    EXPECT_NEAR(pushed.x, 20.0f / std::sqrt(40100.0f), 1e-5);
    EXPECT_NEAR(pushed.y, -400.0f / std::sqrt(40100.0f), 1e-5);
}

TEST_F(PathFinderTest, PushInsideGoesPastTheEndOfTheQualifyingEdge) {
    WalkPolygon square;
    for (const WalkAreaEdge& e : PolygonEdges(8, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}))
        square.edges.emplace_back(e.x1, e.y1, e.x2, e.y2, e.slope, e.dir);
    // Above the top edge (0,0)->(1000,0): the point goes 2.0 past (1000, 0).
    WalkPoint out{-1, -1};
    square.PushInside({500, -5}, out);
    const float d = std::sqrt(500.0f * 500.0f + 25.0f);
    EXPECT_NEAR(out.x, 1000 + 2 * 500 / d, 1e-4);
    EXPECT_NEAR(out.y, 2 * 5 / d, 1e-4);
    struct Case {
        WalkPoint p;
        const char* why;
    };
    const Case unchanged[] = {
        {{500, -20}, "|v| = 20000 is beyond the search bound"},
        {{1500, -5}, "the edge is shorter than the distance to its start"},
        {{1000, 0}, "the point is the end point of the chosen edge"},
    };
    for (const Case& c : unchanged) {
        out = {-1, -1};
        square.PushInside(c.p, out);
        EXPECT_EQ(out.x, -1) << c.why;
        EXPECT_EQ(out.y, -1) << c.why;
    }
}

// Sixteen triangles share the corner (100, 0) that the way passes through:
// each cut triples the pieces there (two edges cross at the corner), which
// would make 3^16 of them. Cutting stops at the bound; the pieces still chain
// from the start to the target.
TEST_F(PathFinderTest, CuttingIsBoundedWherePiecesMeetAtOnePoint) {
    WalkAreaFile file{8, {}};
    file.regions.push_back(Rectangle(8, -100, -100, 300, 100));
    for (int i = 0; i < 16; ++i) file.regions.push_back(Polygon(8, {{100, 0}, {90, -20}, {110, -20}}));
    Load(file);
    WalkPath path;
    path.segments.emplace_back(0.0f, 0.0f, 200.0f, 0.0f, 0.0f, 0);
    for (const WalkPolygon& obstacle : walker.obstacles) path.SplitAtPolygon(obstacle);
    EXPECT_EQ(path.segments.size(), kMaxPathSegments);
    EXPECT_EQ(path.segments.front().Start().x, 0.0f);
    EXPECT_EQ(path.segments.back().End().x, 200.0f);
    for (size_t i = 1; i < path.segments.size(); ++i) {
        ASSERT_EQ(path.segments[i].x1, path.segments[i - 1].x2);
        ASSERT_EQ(path.segments[i].y1, path.segments[i - 1].y2);
    }

    walker.FindPath({0, 0}, {200, 0});
    ASSERT_TRUE(walker.path);
    EXPECT_LE(walker.path->segments.size(), kMaxPathSegments);
    EXPECT_EQ(walker.path->segments.back().x2, 200.0f);
}

// A goal the character cannot reach still gets a path, into the obstacle or
// out of the area; the target itself is never moved.
TEST_F(PathFinderTest, UnreachableGoalsStillGetAPath) {
    Load({4, {Rectangle(4, 0, 0, 400, 400), Rectangle(4, 150, 50, 250, 350)}});
    walker.FindPath({100, 200}, {200, 200});
    ExpectPath(walker, {{100, 200, 150, 200, 0}, {150, 200, 200, 200, 0}});
    walker.FindPath({100, 200}, {500, 120});
    ASSERT_TRUE(walker.path);
    EXPECT_FLOAT_EQ(walker.path->segments.back().x2, 500.0f);
    EXPECT_FLOAT_EQ(walker.path->segments.back().y2, 120.0f);
}

TEST_F(PathFinderTest, NoWalkAreaOrAModeWithoutDirectionsGivesNoPath) {
    walker.FindPath({0, 0}, {100, 100});
    EXPECT_EQ(walker.GetPathSize(), -1);
    Load({7, {Rectangle(7, 0, 0, 400, 400)}});
    walker.path = std::make_unique<WalkPath>();
    walker.FindPath({10, 10}, {100, 100});
    EXPECT_EQ(walker.GetPathSize(), -1);
    // A file without regions still has its directions: the path ignores nothing.
    Load({8, {}});
    walker.FindPathXY(0, 0, 100, 100);
    ExpectPath(walker, {{0, 0, 100, 100, 1}});
}

}  // namespace
