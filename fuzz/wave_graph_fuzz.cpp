// Fuzzes the wave-graph loader and searches between the nodes it reads. With
// PANTOMIME_FUZZ_SEEDS set it first writes a few typical graphs as seeds into
// that directory.
#include "fuzz_seeds.h"
#include "fuzz_support.h"
#include "support/wave_graph_writer.h"
#include "walk/wave_graph.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::vector<std::string> Seeds() {
    return {
        WriteWaveGraph({{1, {2, 3}}, {2, {4}}, {3, {4}}, {4, {}}}),
        WriteWaveGraph({{1, {2}}, {2, {3}}, {3, {1}}}, true),
        WriteWaveGraph({{10, {20, 30, 99}}, {20, {10}}, {30, {20, 10}}, {-5, {10}}}),
        "1;\n7;2;\n4;5\n",
        "3;\n1;1;\n2;\n",
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::WriteSeedsIfAsked(Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_support::InputFile input("graph.txt");
    const std::string& path = input.Write(data, size);

    WaveGraph graph;
    graph.Load(path);
    if (graph.nodes.empty()) return 0;
    // Searches between the first, a middle and the last node, and to an id
    // that names no node.
    const int32_t ids[] = {graph.nodes.front().id, graph.nodes[graph.nodes.size() / 2].id,
                           graph.nodes.back().id, -100};
    for (int32_t start : ids) {
        for (int32_t target : ids) {
            graph.FindPath(start, target);
            // A path found starts at the start and ends at the target.
            if (!graph.path.empty() && (graph.path.front() != start || graph.path.back() != target))
                std::abort();
        }
    }
    return 0;
}
