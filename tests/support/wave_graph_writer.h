// Writes wave-graph files for tests and fuzz seeds: the node count, then for
// each node its id and link count on one line and its links on the next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct WaveGraphNode {
    int32_t id = 0;
    std::vector<int32_t> links;
};

// Lines end in "\n", or in "\r\n" when `crlf` is set.
std::string WriteWaveGraph(const std::vector<WaveGraphNode>& nodes, bool crlf = false);

}  // namespace testing_support
