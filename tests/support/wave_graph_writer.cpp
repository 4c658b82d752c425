/*
 * Builds the text in one pass, with both counts taken from the vectors, so they match what
 * follows.
 */
#include "support/wave_graph_writer.h"

namespace testing_support {

std::string WriteWaveGraph(const std::vector<WaveGraphNode>& nodes, bool crlf) {
    const std::string end = crlf ? "\r\n" : "\n";
    std::string text = std::to_string(nodes.size()) + ";" + end;
    for (const WaveGraphNode& node : nodes) {
        text += std::to_string(node.id) + ";" + std::to_string(node.links.size()) + ";" + end;
        for (int32_t link : node.links) text += std::to_string(link) + ";";
        // A node without links still gets its second line, left empty.
        text += end;
    }
    return text;
}

}  // namespace testing_support
