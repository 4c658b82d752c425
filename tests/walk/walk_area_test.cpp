// Walk-area files and the point tests of the walker.
#include "core/console.h"
#include "support/engine_fixture.h"
#include "support/peak_memory.h"
#include "support/walk_area_writer.h"
#include "walk/walker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testing_support;

namespace {

class WalkAreaTest : public ::testing::Test {
protected:
    void SetUp() override { engine.CreateConsole(); }

    std::string Write(const std::string& bytes, const std::string& name = "area.wlk") {
        return engine.WriteFile("data/" + name, bytes);
    }
    bool Load(Walker& walker, const WalkAreaFile& file) {
        return walker.LoadWalkArea(Write(WriteWalkArea(file)));
    }

    EngineFixture engine;
};

// A 200 x 200 floor with a 40 x 40 block in the middle.
WalkAreaFile FloorWithBlock(int32_t mode = 8) {
    return {mode, {Rectangle(mode, 0, 0, 200, 200), Rectangle(mode, 80, 80, 120, 120)}};
}

TEST_F(WalkAreaTest, ReadsAFileWrittenByteByByte) {
    // Mode 4, one region: the triangle (0,0) (100,0) (0,100) without pieces.
    // The middle edge carries the slope 0.5, which mode 4 keeps as read.
    const std::string bytes = std::string(
        "\x04\x00\x00\x00"  // mode 4
        "\x01\x00\x00\x00"  // one region
        "\x03\x00\x00\x00"  // three border edges
        "\x00\x00\x00\x00"  // no pieces
        // (0,0) -> (100,0), slope 0, dir 0
        "\x00\x00\x00\x00\x00\x00\x00\x00"  // x1 0.0
        "\x00\x00\x00\x00\x00\x00\x00\x00"  // y1 0.0
        "\x00\x00\x00\x00\x00\x00\x59\x40"  // x2 100.0
        "\x00\x00\x00\x00\x00\x00\x00\x00"  // y2 0.0
        "\x00\x00\x00\x00\x00\x00\x00\x00"  // slope 0.0
        "\x00\x00\x00\x00"                  // dir 0
        // (100,0) -> (0,100), slope 0.5, dir 1
        "\x00\x00\x00\x00\x00\x00\x59\x40"  // x1 100.0
        "\x00\x00\x00\x00\x00\x00\x00\x00"  // y1 0.0
        "\x00\x00\x00\x00\x00\x00\x00\x00"  // x2 0.0
        "\x00\x00\x00\x00\x00\x00\x59\x40"  // y2 100.0
        "\x00\x00\x00\x00\x00\x00\xe0\x3f"  // slope 0.5
        "\x01\x00\x00\x00"                  // dir 1
        // (0,100) -> (0,0), slope 2000, dir 3
        "\x00\x00\x00\x00\x00\x00\x00\x00"  // x1 0.0
        "\x00\x00\x00\x00\x00\x00\x59\x40"  // y1 100.0
        "\x00\x00\x00\x00\x00\x00\x00\x00"  // x2 0.0
        "\x00\x00\x00\x00\x00\x00\x00\x00"  // y2 0.0
        "\x00\x00\x00\x00\x00\x40\x9f\x40"  // slope 2000.0
        "\x03\x00\x00\x00",                 // dir 3
        148);
    const WalkAreaFile same{
        4, {{{{0, 0, 100, 0, 0, 0}, {100, 0, 0, 100, 0.5, 1}, {0, 100, 0, 0, 2000, 3}}, {}}}};
    EXPECT_EQ(WriteWalkArea(same), bytes);

    Walker walker;
    ASSERT_TRUE(walker.LoadWalkArea(Write(bytes)));
    EXPECT_EQ(walker.mode, 4);
    ASSERT_TRUE(walker.outline);
    EXPECT_TRUE(walker.obstacles.empty());
    const std::vector<WalkEdge>& edges = walker.outline->edges;
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_FLOAT_EQ(edges[1].x1, 100.0f);
    EXPECT_FLOAT_EQ(edges[1].y2, 100.0f);
    EXPECT_FLOAT_EQ(edges[1].slope, 0.5f);
    EXPECT_EQ(edges[1].dir, 1);
    EXPECT_FLOAT_EQ(edges[2].slope, 2000.0f);
    // The line fields are computed at load: a = -dy, b = dx, c = x1*y2 - x2*y1.
    EXPECT_FLOAT_EQ(edges[1].a, -100.0f);
    EXPECT_FLOAT_EQ(edges[1].b, -100.0f);
    EXPECT_FLOAT_EQ(edges[1].c, 10000.0f);
    EXPECT_FLOAT_EQ(edges[1].length, std::sqrt(20000.0f));
    EXPECT_TRUE(walker.TestPoint(20, 20));
    EXPECT_FALSE(walker.TestPoint(60, 60));
}

TEST_F(WalkAreaTest, TableSetsReplaceTheFileSlopeByTheIndex) {
    struct Case {
        int32_t mode;
        int32_t dir;
        float slope;
    };
    const Case cases[] = {
        {4, 1, 0.5f},  // mode 4 keeps what the file says
        {6, 2, -1.7320508f}, {8, 1, 1.0f},         {8, 2, 2000.0f},
        {10, 2, 1.0723687f}, {10, 9, -0.2679492f}, {12, 1, 0.57735026f},
        {12, 9, 2000.0f},    {7, 5, 0.5f},  // a set the engine has no table for keeps it too
    };
    for (const Case& c : cases) {
        WalkAreaRegion triangle = Polygon(c.mode, {{0, 0}, {100, 0}, {0, 100}});
        triangle.edges[0].slope = 0.5;
        triangle.edges[0].dir = c.dir;
        Walker walker;
        ASSERT_TRUE(Load(walker, {c.mode, {triangle}})) << c.mode;
        EXPECT_EQ(walker.mode, c.mode);
        EXPECT_EQ(walker.outline->edges[0].slope, c.slope) << "mode " << c.mode << " dir " << c.dir;
    }
}

TEST_F(WalkAreaTest, PointTestsKeepAMarginInTheUnnormalisedMeasure) {
    Walker walker;
    ASSERT_TRUE(Load(walker, FloorWithBlock()));
    struct Case {
        float x, y;
        bool accepted;
    };
    // The outline's edges are 200 long and the block's 40, so the 0.1 margin
    // of the side measure is 0.0005 from the outline and 0.0025 from the block.
    const Case cases[] = {
        {40, 40, true},     {100, 100, false},     {80, 100, false},     {120, 90, false},
        {250, 50, false},   {0, 50, false},        {200, 200, false},    {0.0004f, 50, false},
        {0.001f, 50, true}, {79.998f, 100, false}, {79.997f, 100, true}, {199.999f, 199, true},
        {-1, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(walker.TestPoint(c.x, c.y), c.accepted) << c.x << ", " << c.y;
}

TEST_F(WalkAreaTest, RegionsWithPiecesAskThePiecesAndOnePieceIsDiscarded) {
    const int32_t mode = 8;
    // An L-shaped block: the 100 x 50 bar on top and the 50 x 50 foot below its left half.
    WalkAreaRegion lShape =
        Polygon(mode, {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}});
    lShape.pieces = {PolygonEdges(mode, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}),
                     PolygonEdges(mode, {{0, 50}, {50, 50}, {50, 100}, {0, 100}})};
    // A square whose single stored piece is a small square in its corner: the
    // piece is read and dropped, the border decides.
    WalkAreaRegion square = Rectangle(mode, 200, 0, 300, 100);
    square.pieces = {PolygonEdges(mode, {{200, 0}, {210, 0}, {210, 10}, {200, 10}})};
    Walker walker;
    ASSERT_TRUE(Load(walker, {mode, {Rectangle(mode, -10, -10, 400, 400), lShape, square}}));
    ASSERT_EQ(walker.obstacles.size(), 2u);
    EXPECT_EQ(walker.obstacles[0].children.size(), 2u);
    EXPECT_TRUE(walker.obstacles[1].children.empty());

    const WalkPolygon& l = walker.obstacles[0];
    // (80, 25) lies in the bar, but on the outer side of the border edge
    // through (50, 50)-(50, 100): only the pieces see it inside.
    EXPECT_TRUE(l.Contains({80, 25}));
    EXPECT_FALSE(l.IsOutside({80, 25}));
    EXPECT_FALSE(walker.TestPoint(80, 25));
    // The notch: inside the hull of the L, in neither piece.
    EXPECT_FALSE(l.Contains({75, 75}));
    EXPECT_TRUE(l.IsOutside({75, 75}));
    EXPECT_TRUE(walker.TestPoint(75, 75));
    EXPECT_FALSE(walker.TestPoint(25, 75));
    EXPECT_FALSE(walker.TestPoint(250, 50));
}

TEST_F(WalkAreaTest, AFileWithoutRegionsAcceptsEveryPoint) {
    Walker walker;
    ASSERT_TRUE(Load(walker, {8, {}}));
    EXPECT_FALSE(walker.outline);
    EXPECT_TRUE(walker.TestPoint(-1e6f, 1e6f));
    // A walker that never loaded anything is the same.
    EXPECT_TRUE(Walker().TestPoint(5, 5));
}

TEST_F(WalkAreaTest, ALoadReplacesAreaAndModeButKeepsThePath) {
    Walker walker;
    ASSERT_TRUE(Load(walker, FloorWithBlock(8)));
    walker.FindPath({10, 10}, {190, 150});
    ASSERT_GT(walker.GetPathSize(), 0);
    const int32_t segments = walker.GetPathSize();

    ASSERT_TRUE(
        walker.LoadWalkArea(Write(WriteWalkArea({4, {Rectangle(4, 0, 0, 50, 50)}}), "small.wlk")));
    EXPECT_EQ(walker.mode, 4);
    EXPECT_TRUE(walker.obstacles.empty());
    EXPECT_FALSE(walker.TestPoint(100, 100));
    EXPECT_EQ(walker.GetPathSize(), segments);
}

TEST_F(WalkAreaTest, PathReadersAnswerForNoPathAndOutOfRangeIndices) {
    Walker walker;
    EXPECT_EQ(walker.GetPathSize(), -1);
    EXPECT_EQ(walker.GetPathSegment(0), nullptr);
    walker.path = std::make_unique<WalkPath>();
    EXPECT_EQ(walker.GetPathSize(), 0);
    walker.path->segments.emplace_back(0.0f, 0.0f, 20.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(walker.GetPathSize(), 1);
    EXPECT_NE(walker.GetPathSegment(0), nullptr);
    EXPECT_EQ(walker.GetPathSegment(1), nullptr);
    EXPECT_EQ(walker.GetPathSegment(-1), nullptr);
}

// Bad files: each is refused with the loader's message, and the walker is
// left without walk area (even one it had) and with its mode.
TEST_F(WalkAreaTest, BadFilesAreRefusedWithTheLoadMessage) {
    const std::string good = WriteWalkArea(FloorWithBlock(8));
    const WalkAreaEdge edge{0, 0, 100, 0, 0, 0};
    auto region = [&](int32_t edges, int32_t pieces) {
        WalkAreaBytes bytes;
        bytes.Int32(8).Int32(1).Int32(edges).Int32(pieces);
        for (int i = 0; i < std::max(edges, 0) && i < 3; ++i) bytes.Edge(edge);
        return bytes.Bytes();
    };
    WalkAreaRegion badDir = Rectangle(8, 0, 0, 10, 10);
    badDir.edges[2].dir = 8;
    WalkAreaRegion negativeDir = Rectangle(12, 0, 0, 10, 10);
    negativeDir.edges[0].dir = -1;
    WalkAreaRegion notFinite = Rectangle(8, 0, 0, 10, 10);
    notFinite.edges[1].y1 = std::numeric_limits<double>::quiet_NaN();
    WalkAreaRegion tooLarge = Rectangle(8, 0, 0, 10, 10);
    tooLarge.edges[1].x2 = 1e300;
    WalkAreaRegion twoEdges{PolygonEdges(8, {{0, 0}, {10, 0}}), {}};
    WalkAreaRegion smallPiece = Rectangle(8, 0, 0, 10, 10);
    smallPiece.pieces = {PolygonEdges(8, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                         PolygonEdges(8, {{0, 0}, {10, 0}})};

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"only the mode", good.substr(0, 4)},
        {"cut inside the header of a region", good.substr(0, 12)},
        {"cut inside an edge", good.substr(0, 8 + 8 + 44 + 20)},
        {"cut before the last region", good.substr(0, good.size() - 44 * 4)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"negative region count", WalkAreaBytes().Int32(8).Int32(-1).Bytes()},
        {"huge region count", WalkAreaBytes().Int32(8).Int32(0x7fffffff).Bytes() + good.substr(8)},
        {"negative edge count", region(-3, 0)},
        {"huge edge count", region(0x7fffffff, 0)},
        {"negative piece count", region(3, -2)},
        {"huge piece count", region(3, 0x40000000)},
        {"huge edge count of a piece", region(3, 2) + WalkAreaBytes().Int32(0x7fffffff).Bytes()},
        {"a border of two edges", WriteWalkArea({8, {twoEdges}})},
        {"a piece of two edges", WriteWalkArea({8, {smallPiece}})},
        {"a direction past the set", WriteWalkArea({8, {badDir}})},
        {"a negative direction", WriteWalkArea({12, {negativeDir}})},
        {"a coordinate that is not a number", WriteWalkArea({8, {notFinite}})},
        {"a coordinate beyond float range", WriteWalkArea({8, {tooLarge}})},
    };
    for (const Case& c : cases) {
        Walker walker;
        ASSERT_TRUE(walker.LoadWalkArea(Write(good)));
        engine.Game().console->Clear();
        const std::string path = Write(c.bytes, "bad.wlk");
        testing_support::PeakMemory peak;
        EXPECT_FALSE(walker.LoadWalkArea(path)) << c.what;
        EXPECT_LT(peak.PeakBytes(), size_t{1} << 20) << c.what;
        EXPECT_NE(engine.ConsoleLog().find(" Can't load walk area from file " + path + " \n"),
                  std::string::npos)
            << c.what;
        EXPECT_FALSE(walker.outline) << c.what;
        EXPECT_TRUE(walker.obstacles.empty()) << c.what;
        EXPECT_EQ(walker.mode, 8) << c.what;
    }
}

// A count of 0 reads nothing: regions and pieces without edges load. A
// region without edges contains every point and has none outside it, so as
// the outline it lets every point through and as an obstacle it stops all;
// a piece without edges contains every point of its region.
TEST_F(WalkAreaTest, RegionsAndPiecesWithoutEdgesLoad) {
    const WalkAreaRegion none{{}, {}};
    WalkAreaRegion notch = Rectangle(8, 0, 0, 100, 100);
    notch.pieces = {PolygonEdges(8, {{0, 0}, {50, 0}, {50, 100}, {0, 100}}), {}};
    struct Case {
        const char* what;
        WalkAreaFile file;
        bool passes;  // (75, 50): inside the outline, beside the notch's first piece
    };
    const Case cases[] = {
        {"an outline without edges", {8, {none}}, true},
        {"an obstacle without edges", {8, {Rectangle(8, 0, 0, 200, 200), none}}, false},
        {"a piece without edges", {8, {notch}}, true},
        {"a region of pieces without edges", {8, {{{}, {{}, {}}}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.Game().console->Clear();
        Walker walker;
        ASSERT_TRUE(Load(walker, c.file)) << engine.ConsoleLog();
        EXPECT_EQ(engine.ConsoleLog(), "");
        ASSERT_TRUE(walker.outline);
        EXPECT_EQ(walker.TestPoint(75, 50), c.passes);
        walker.FindPathXY(10, 10, 150, 150);
        EXPECT_GE(walker.GetPathSize(), 0);
    }
}

TEST_F(WalkAreaTest, AMissingFileIsReportedByTheNameAsGiven) {
    engine.WriteFile("data/area.wlk", WriteWalkArea(FloorWithBlock()));
    engine.Game().searchPaths = {"../data/"};
    Walker walker;
    // No search directories for walk areas: the name is opened as given.
    EXPECT_FALSE(walker.LoadWalkArea("area.wlk"));
    EXPECT_NE(engine.ConsoleLog().find(" Can't load walk area from file area.wlk \n"),
              std::string::npos);
    EXPECT_TRUE(walker.LoadWalkArea("../data/area.wlk"));
    EXPECT_TRUE(walker.outline);
}

}  // namespace
