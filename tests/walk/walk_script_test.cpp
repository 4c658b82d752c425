// The walking and wave-graph script functions, called from Lua.
#include "core/game.h"
#include "support/engine_fixture.h"
#include "support/peak_memory.h"
#include "support/walk_area_writer.h"
#include "support/wave_graph_writer.h"
#include "walk/walker.h"
#include "walk/wave_graph.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace testing_support;

namespace {

// Scripts run against an engine fixture and leave their results in Lua globals, which the C++ side
// reads back and compares. The fixture's files are written before each test, so a script can load
// them as soon as it starts. Most tests run the whole script in engine.Start; the failing loads
// instead run from a scene over two frames with a console present, because there a refused area
// halts the game. Of the helpers below, count includes nil results in its number, and segment
// joins the returned values with spaces so one string comparison covers them.
constexpr const char* kHelpers = R"(
    function count(...) return select('#', ...) end
    function segment(...) return table.concat({getPathSegment(...)}, " ") end
)";

class WalkScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A floor from (10.5, 10.5) to (400, 400) with a block in the middle.
        engine.WriteFile(
            "data/area.wlk",
            WriteWalkArea({8,
                           {Polygon(8, {{10.5, 10.5}, {400, 10.5}, {400, 400}, {10.5, 400}}),
                            Rectangle(8, 160, 160, 240, 240)}}));
        // The links run 1 to 2 to 3, and a search needs links from its target towards its start.
        // So (3, 1) finds a path here and (1, 3) finds none.
        engine.WriteFile("data/graph.txt", WriteWaveGraph({{1, {2}}, {2, {3}}, {3, {}}}));
        engine.WriteFile("data/other.txt", WriteWaveGraph({{5, {6}}, {6, {}}}));
    }

    EngineFixture engine;
};

TEST_F(WalkScriptTest, AWalkerLoadsFindsAndReadsItsPath) {
    // The index and the file name are each taken from the last argument: segment(2, 0) reads
    // segment 0, and "ignored" has no effect on the load.
    ASSERT_TRUE(engine.Start(std::string(kHelpers) + R"(
        created = createWalker()
        before = getPathSize()
        loaded = loadWalkArea("ignored", "../data/area.wlk")
        found = findPath(100, 200, 300, 200)
        size = getPathSize()
        first = segment(0)
        firstByLast = segment(2, 0)
        firstByNone = segment()
        second = segment(1)
        past = segment(2)
        results = count(getPathSegment(0)) .. count(getPathSegment(9))
        optimized = optimizePath()
        after = getPathSize()
        -- No name: the load of the empty name fails (silently before the
        -- console) and leaves no walk area; the path stays.
        unnamed = loadWalkArea()
        kept = getPathSize()
        blockFree = testPoint(200, 200)
    )"));
    EXPECT_EQ(engine.Number("created"), 0);
    EXPECT_EQ(engine.Number("before"), -1);
    EXPECT_EQ(engine.Number("loaded"), 0);
    EXPECT_EQ(engine.Number("found"), 0);
    // The line from (100, 200) to (200, 100) keeps x + y = 300, while the block's nearest corner
    // (160, 160) has 320, so the route clears the block. The fifth value is 7 for the leg going
    // right and up and 1 for the leg going right and down.
    EXPECT_EQ(engine.Number("size"), 2);
    // Up and over the block diagonally, then down again.
    EXPECT_EQ(engine.String("first"), "100 200 200 100 7");
    EXPECT_EQ(engine.String("firstByLast"), "100 200 200 100 7");
    EXPECT_EQ(engine.String("firstByNone"), "100 200 200 100 7");  // a missing index reads 0
    EXPECT_EQ(engine.String("second"), "200 100 300 200 1");
    // An index past the end still gives five numbers, so a script that unpacks them gets zeros and
    // not nil.
    EXPECT_EQ(engine.String("past"), "0 0 0 0 0");
    // Two counts of 5 joined as text, one for a segment that exists and one for index 9.
    EXPECT_EQ(engine.String("results"), "55");
    EXPECT_EQ(engine.Number("optimized"), 0);
    EXPECT_EQ(engine.Number("after"), 2);
    // The result is 0 for this failed load as for the good one above, so a script can't tell them
    // apart by it.
    EXPECT_EQ(engine.Number("unnamed"), 0);
    EXPECT_EQ(engine.Number("kept"), 2);
    // (200, 200) lies inside the block, so it passes only because the failed load dropped the
    // area.
    EXPECT_EQ(engine.Number("blockFree"), 1);
    ASSERT_NE(engine.Game().walker, nullptr);
    EXPECT_FALSE(engine.Game().walker->outline);
    EXPECT_TRUE(engine.Game().walker->obstacles.empty());
}

TEST_F(WalkScriptTest, TestPointCutsTheFractionsOff) {
    // The floor's edge at 10.5 is what makes the cut visible: 10.9 itself is inside the floor, but
    // cut to 10 it is outside. At x = 11 nothing is lost and the point passes.
    ASSERT_TRUE(engine.Start(R"(
        noWalker = testPoint(5, 5)
        createWalker()
        loadWalkArea("../data/area.wlk")
        cut = testPoint(10.9, 20.2)      -- tests (10, 20), left of the floor
        inside = testPoint(11, 20)
        block = testPoint(200.7, 200)
        outside = testPoint(-5, 20)
    )"));
    // Without a walker there is nothing to block a point, the same answer as from a walker without
    // an area.
    EXPECT_EQ(engine.Number("noWalker"), 1);
    EXPECT_EQ(engine.Number("cut"), 0);
    EXPECT_EQ(engine.Number("inside"), 1);
    EXPECT_EQ(engine.Number("block"), 0);
    EXPECT_EQ(engine.Number("outside"), 0);
}

TEST_F(WalkScriptTest, WithoutAWalkerTheFunctionsAnswerAsForNoPath) {
    // The same calls run without a walker, with a loaded one, with a fresh one and after
    // killWalker. The last killWalker finds no walker and must still let the script finish.
    ASSERT_TRUE(engine.Start(std::string(kHelpers) + R"(
        loadWalkArea("../data/area.wlk")
        findPath(100, 200, 300, 200)
        size = getPathSize()
        seg = segment(0)
        createWalker()
        loadWalkArea("../data/area.wlk")
        findPath(100, 200, 300, 200)
        found = getPathSize()
        createWalker()                   -- a new, empty walker
        renewed = getPathSize()
        renewedPoint = testPoint(5, 5)
        findPath(100, 200, 300, 200)     -- no walk area yet: no path
        unloaded = getPathSize()
        killed = killWalker()
        gone = getPathSize()
        goneSeg = segment(0)
        killWalker()
    )"));
    EXPECT_EQ(engine.Number("size"), -1);
    EXPECT_EQ(engine.String("seg"), "0 0 0 0 0");
    EXPECT_EQ(engine.Number("found"), 2);
    // createWalker replaces the walker, so the path of two segments found just before is gone too.
    EXPECT_EQ(engine.Number("renewed"), -1);
    EXPECT_EQ(engine.Number("renewedPoint"), 1);
    // A search without an area leaves the size at -1, meaning no path object, and not at 0, which
    // would be an empty path.
    EXPECT_EQ(engine.Number("unloaded"), -1);
    EXPECT_EQ(engine.Number("killed"), 0);
    EXPECT_EQ(engine.Number("gone"), -1);
    EXPECT_EQ(engine.String("goneSeg"), "0 0 0 0 0");
    EXPECT_EQ(engine.Game().walker, nullptr);
}

struct FailedLoad {
    // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    // Lua source pasted into the walk function, so it must be a complete statement.
    const char* call;
    const char* message;
};

// GoogleTest finds this by argument type and shows the call in its output in place of the struct's
// raw bytes.
void PrintTo(const FailedLoad& load, std::ostream* out) { *out << load.call; }

class WalkAreaLoadFailureTest : public WalkScriptTest, public ::testing::WithParamInterface<FailedLoad> {};

// A good area is loaded before the failing call, so an empty walker at the end proves that the
// failure cleared it. The console is created before the script starts because the message is read
// from its log.
TEST_P(WalkAreaLoadFailureTest, HaltsTheGameAndLeavesNoWalkArea) {
    engine.Game().Init();
    engine.CreateConsole();
    engine.WriteStartup(std::string(R"(
        function walk()
            createWalker()
            loadWalkArea("../data/area.wlk")
            )") + GetParam().call + R"(
            reached = 1
        end
        playScn("walk", 0, 1)
    )");
    ASSERT_TRUE(engine.Game().InitScript());
    PeakMemory peak;
    engine.RunFrames(2);
    // This bound matters for the endless device: reading it until its end would use up memory and
    // never return.
    EXPECT_LT(peak.PeakBytes(), size_t{32} << 20);
    EXPECT_TRUE(engine.Game().halted);
    // The failing call doesn't return to the script, so the assignment after it never runs.
    EXPECT_TRUE(engine.IsNil("reached"));
    EXPECT_NE(engine.ConsoleLog().find(GetParam().message), std::string::npos) << engine.ConsoleLog();
    ASSERT_NE(engine.Game().walker, nullptr);
    EXPECT_FALSE(engine.Game().walker->outline);
    EXPECT_TRUE(engine.Game().walker->obstacles.empty());
}

// The device case needs a system that has /dev/zero.
INSTANTIATE_TEST_SUITE_P(
    WalkScript, WalkAreaLoadFailureTest,
    ::testing::Values(FailedLoad{"MissingFile", "loadWalkArea(\"../data/nowhere.wlk\")",
                                 " Can't load walk area from file ../data/nowhere.wlk \n"},
                      // No name is the empty name.
                      FailedLoad{"NoName", "loadWalkArea()", " Can't load walk area from file  \n"},
                      // A device that never ends is refused after a bounded read.
                      FailedLoad{"EndlessDevice", "loadWalkArea(\"/dev/zero\")",
                                 " Can't load walk area from file /dev/zero \n"}),
    [](const ::testing::TestParamInfo<FailedLoad>& info) { return std::string(info.param.name); });

TEST_F(WalkScriptTest, WaveGraphsLoadSearchAndAnswer) {
    // addPath comes before the loads because the graph files are then named without a directory.
    // WaveFindPath(3, 1) is repeated before other.txt is loaded so that there is a path for the
    // load to drop.
    ASSERT_TRUE(engine.Start(R"(
        noGraph = WaveGetPathLenght() .. " " .. WaveGetPathPoint(0) .. " " .. WaveFindPath(3, 1)
        addPath("../data/")
        loaded = loadWaveGraph("graph.txt")
        fresh = WaveGetPathLenght()
        found = WaveFindPath(3, 1)
        length = WaveGetPathLenght()
        points = WaveGetPathPoint(0) .. WaveGetPathPoint(1) .. WaveGetPathPoint(2)
        outside = WaveGetPathPoint(-1) .. " " .. WaveGetPathPoint(3) .. " " .. WaveGetPathPoint(2.9)
        WaveFindPath(1, 3)
        failed = WaveGetPathLenght()
        WaveFindPath(3, 1)
        loadWaveGraph("other.txt")     -- replaces the graph: no path until the next search
        replaced = WaveGetPathLenght()
        WaveFindPath(6, 5)
        other = WaveGetPathPoint(0) .. WaveGetPathPoint(1)
        loadWaveGraph("nothing.txt")   -- a new, empty graph
        missing = WaveGetPathLenght()
        WaveFindPath(6, 5)
        missingFound = WaveGetPathLenght()
        unloaded = unloadWaveGraph()
        gone = WaveGetPathLenght() .. " " .. WaveGetPathPoint(0)
        unloadWaveGraph()
    )"));
    // Length and point answer -1 without a graph, but WaveFindPath answers 0, just as it does
    // after a successful search. Only the length tells whether a path was found.
    EXPECT_EQ(engine.String("noGraph"), "-1 -1 0");
    EXPECT_EQ(engine.Number("loaded"), 0);
    EXPECT_EQ(engine.Number("fresh"), 0);
    EXPECT_EQ(engine.Number("found"), 0);
    EXPECT_EQ(engine.Number("length"), 3);
    EXPECT_EQ(engine.String("points"), "321");
    // Indices -1 and 3 are out of range for three points. 2.9 is cut to 2 and gives the last node,
    // 1.
    EXPECT_EQ(engine.String("outside"), "-1 -1 1");
    // The search from 1 to 3 fails and also removes the earlier path of three nodes.
    EXPECT_EQ(engine.Number("failed"), 0);
    EXPECT_EQ(engine.Number("replaced"), 0);
    EXPECT_EQ(engine.String("other"), "65");
    // A missing file still leaves a graph object, hence 0 here and -1 only after unloadWaveGraph.
    EXPECT_EQ(engine.Number("missing"), 0);
    EXPECT_EQ(engine.Number("missingFound"), 0);
    EXPECT_EQ(engine.Number("unloaded"), 0);
    EXPECT_EQ(engine.String("gone"), "-1 -1");
    EXPECT_EQ(engine.Game().waveGraph, nullptr);
}

TEST_F(WalkScriptTest, ShutdownFreesTheWalkerAndTheGraph) {
    ASSERT_TRUE(engine.Start(R"(
        createWalker()
        loadWalkArea("../data/area.wlk")
        findPath(100, 200, 300, 200)
        loadWaveGraph("../data/graph.txt")
        WaveFindPath(3, 1)
    )"));
    CGame& game = engine.Game();
    ASSERT_NE(game.walker, nullptr);
    ASSERT_NE(game.waveGraph, nullptr);
    // Makes sure the graph holds a search result, so FreeAll is tested on objects in use and not
    // on empty ones.
    EXPECT_EQ(game.waveGraph->path.size(), 3u);
    game.FreeAll();
    EXPECT_EQ(game.walker, nullptr);
    EXPECT_EQ(game.waveGraph, nullptr);
}

}  // namespace
