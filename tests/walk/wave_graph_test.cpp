// Wave-graph files and the breadth-first search over them.
#include "walk/wave_graph.h"
#include "support/engine_fixture.h"
#include "support/peak_memory.h"
#include "support/wave_graph_writer.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Each test writes a graph as text, loads it and compares the nodes or the path a search leaves in
// the graph. The text is a count line followed by two lines for each node: its id and link count,
// then its links, each number closed by ';'. A search spreads from the target along the links, and
// the path is listed from start to target, so it exists only where the target can reach the start.
// Loading adds nodes to the graph, while a search replaces its path and marks.
class WaveGraphTest : public ::testing::Test {
protected:
    WaveGraph LoadText(const std::string& text) {
        // Loading the bare name works because bin is where relative names are opened. Each call
        // overwrites the same file, and the returned graph no longer needs it.
        engine.WriteFile("bin/graph.txt", text);
        WaveGraph graph;
        graph.Load("graph.txt");
        return graph;
    }
    WaveGraph LoadNodes(const std::vector<WaveGraphNode>& nodes) {
        return LoadText(WriteWaveGraph(nodes));
    }

    EngineFixture engine;
};

// Returns a copy of the path, so a result stays valid after the next search on the same graph.
std::vector<int32_t> Search(WaveGraph& graph, int32_t start, int32_t target) {
    graph.FindPath(start, target);
    return graph.path;
}

TEST_F(WaveGraphTest, ReadsAFileWrittenLineByLine) {
    // 1 links to 2 and 3, both link to 4, which links nowhere (an empty line).
    const std::string text = "4;\n1;2;\n2;3;\n2;1;\n4;\n3;1;\n4;\n4;0;\n\n";
    EXPECT_EQ(WriteWaveGraph({{1, {2, 3}}, {2, {4}}, {3, {4}}, {4, {}}}), text);
    WaveGraph graph = LoadText(text);
    ASSERT_EQ(graph.nodes.size(), 4u);
    EXPECT_EQ(graph.nodes[0].id, 1);
    EXPECT_EQ(graph.nodes[0].links, (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(graph.nodes[3].links.empty());
    // The wave spreads from the target 1 along its links; of the two nodes at
    // distance 1, node 2 is marked first and leads the way.
    EXPECT_EQ(Search(graph, 4, 1), (std::vector<int32_t>{4, 2, 1}));
    // From 1 to 4: the wave starts at 4, which has no links.
    EXPECT_TRUE(Search(graph, 1, 4).empty());
}

TEST_F(WaveGraphTest, SearchesFollowLinksBackwardsFromTheTarget) {
    struct Case {
        const char* what;
        std::vector<WaveGraphNode> graph;
        int32_t start, target;
        std::vector<int32_t> path;
    };
    const std::vector<WaveGraphNode> chain = {{1, {2}}, {2, {3}}, {3, {}}};
    // In the tie, node 1 lists 3 before 2, so 3 is marked first and 4 is reached from it: 4, 3, 1.
    // In the next case 4, 5, 1 takes two links where 4, 3, 2, 1 takes three. With two nodes of id
    // 1, only the first one's link to 2 is followed, so 3 is never reached.
    const Case cases[] = {
        {"a node to itself", chain, 2, 2, {2}},
        {"against the links", chain, 3, 1, {3, 2, 1}},
        {"along the links", chain, 1, 3, {}},
        {"the link order decides a tie",
         {{1, {3, 2}}, {2, {4}}, {3, {4}}, {4, {}}},
         4,
         1,
         {4, 3, 1}},
        {"the fewest links win over file order",
         {{1, {2, 5}}, {2, {3}}, {3, {4}}, {4, {}}, {5, {4}}},
         4,
         1,
         {4, 5, 1}},
        {"an unknown target", chain, 1, 9, {}},
        {"an unknown start", chain, 9, 1, {}},
        {"an unreachable node", {{1, {2}}, {2, {1}}, {3, {1}}}, 3, 1, {}},
        {"a start that is only a link target is reached", {{1, {7}}}, 7, 1, {7, 1}},
        {"links to missing nodes lead nowhere", {{1, {8, 2}}, {2, {3}}, {3, {}}}, 3, 1, {3, 2, 1}},
        {"a link back to the target", {{1, {1, 2}}, {2, {1}}}, 2, 1, {2, 1}},
        {"the first of two nodes with one id", {{1, {2}}, {1, {3}}, {2, {}}, {3, {}}}, 3, 1, {}},
    };
    for (const Case& c : cases) {
        WaveGraph graph = LoadNodes(c.graph);
        EXPECT_EQ(Search(graph, c.start, c.target), c.path) << c.what;
    }
}

TEST_F(WaveGraphTest, EverySearchReplacesThePath) {
    WaveGraph graph = LoadNodes({{1, {2}}, {2, {3}}, {3, {}}});
    EXPECT_EQ(Search(graph, 3, 1).size(), 3u);
    EXPECT_TRUE(Search(graph, 1, 3).empty());
    EXPECT_EQ(Search(graph, 3, 1).size(), 3u);
    // No node has id 42, so no wave starts and the marks are left empty too.
    EXPECT_TRUE(Search(graph, 3, 42).empty());
    // The marks of the last search stay: the origin first, at wave 0.
    EXPECT_TRUE(graph.marks.empty());
    graph.FindPath(3, 1);
    ASSERT_FALSE(graph.marks.empty());
    EXPECT_EQ(graph.marks[0].node, 1);
    EXPECT_EQ(graph.marks[0].wave, 0);
    // The origin was reached from no other node, which -1 stands for.
    EXPECT_EQ(graph.marks[0].from, -1);
}

TEST_F(WaveGraphTest, MalformedFilesLoadWhatTheyCan) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<WaveGraphNode> nodes;
    };
    // The spaces before the 5 are skipped when the number is read, so they only set the line's
    // length: 996 + 4 characters here, one over the limit, and 995 + 4 below.
    const std::string tooLong = std::string(996, ' ') + "5;6;";  // 1000 characters
    const std::string longest = std::string(995, ' ') + "5;6;";  // 999 characters
    // A number without its ';' reads -100 and ends the link list, so "7;4;" with the single link
    // "4;" gives {4, -100} and not three failed values. A node is kept only if its link line could
    // be read: the overlong line belongs to node 1, so not even that node remains. The zero-byte
    // text passes its length of 15 because a plain literal would end at that byte.
    const Case cases[] = {
        {"a last link without its ';' reads -100", "1;\n7;2;\n4;5\n", {{7, {4, -100}}}},
        {"fewer links than counted", "1;\n7;4;\n4;\n", {{7, {4, -100}}}},
        {"a huge link count", "1;\n7;2147483647;\n1;2;\n", {{7, {1, 2, -100}}}},
        {"a negative link count", "1;\n7;-3;\n1;2;\n", {{7, {}}}},
        {"a node line without ';'", "1;\n7\n1;\n", {{-100, {}}}},
        {"fewer entries than counted", "3;\n1;1;\n2;\n2;0;\n\n", {{1, {2}}, {2, {}}}},
        {"an entry without its link line", "2;\n1;1;\n2;\n2;0;", {{1, {2}}}},
        {"a count without ';'", "2\n1;0;\n\n", {}},
        {"a negative count", "-2;\n1;0;\n\n", {}},
        {"a huge count", "2147483647;\n1;0;\n\n", {{1, {}}}},
        {"an empty file", "", {}},
        {"CR LF line ends", "2;\r\n1;1;\r\n2;\r\n2;0;\r\n\r\n", {{1, {2}}, {2, {}}}},
        {"anything after the last entry is ignored", "1;\n1;0;\n\n5;1;\n1;\n", {{1, {}}}},
        {"a zero byte ends a line", std::string("1;\n1;2;\n3;\0;4;\n", 15), {{1, {3, -100}}}},
        {"a line longer than 999 characters ends the reading",
         "2;\n1;2;\n" + tooLong + "\n2;0;\n\n",
         {}},
        {"the longest line", "2;\n1;2;\n" + longest + "\n2;0;\n\n", {{1, {5, 6}}, {2, {}}}},
        {"the longest line, CR LF", "1;\r\n1;2;\r\n" + longest + "\r\n", {{1, {5, 6}}}},
        {"the longest line at the end of the file", "1;\n1;2;\n" + longest, {{1, {5, 6}}}},
    };
    for (const Case& c : cases) {
        // A count the file does not hold costs nothing.
        testing_support::PeakMemory peak;
        const WaveGraph graph = LoadText(c.text);
        EXPECT_LT(peak.PeakBytes(), size_t{1} << 20) << c.what;
        // Must stop the test on a mismatch, since the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(graph.nodes.size(), c.nodes.size()) << c.what;
        for (size_t i = 0; i < c.nodes.size(); ++i) {
            EXPECT_EQ(graph.nodes[i].id, c.nodes[i].id) << c.what;
            EXPECT_EQ(graph.nodes[i].links, c.nodes[i].links) << c.what;
        }
    }
}

TEST_F(WaveGraphTest, FilesAreFoundThroughTheSearchDirectories) {
    engine.WriteFile("maps/routes.txt", WriteWaveGraph({{1, {2}}, {2, {}}}));
    CGame& game = engine.Game();
    WaveGraph missing;
    // No search directory is set yet and the file isn't in bin, so nothing is loaded and the graph
    // stays empty.
    missing.Load("routes.txt");
    EXPECT_TRUE(missing.nodes.empty());
    // Load takes only a name and gets the directories from the game. They are tried in order and
    // put directly before the name, so each ends in a slash. ../data/ has no routes.txt, so
    // ../maps/ is the one recorded.
    game.searchPaths = {"../data/", "../maps/"};
    WaveGraph found;
    found.Load("routes.txt");
    EXPECT_EQ(found.nodes.size(), 2u);
    EXPECT_EQ(game.lastFoundDir, "../maps/");
    // Loading appends to what the graph holds.
    found.Load("routes.txt");
    // The ids 1 and 2 are now there twice, and a search uses the first entry of each.
    EXPECT_EQ(found.nodes.size(), 4u);
}

}  // namespace
