// The wave graph: numbered nodes joined by one-way links, read from a text
// file, and the breadth-first search that gives the scripts node paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WaveNode {
    int32_t id = 0;              // the node's number as written in the file
    std::vector<int32_t> links;  // ids this node links to, one way, as written
};

// One entry of a search's work list.
struct WaveMark {
    int32_t node = 0;  // id
    int32_t wave = 0;  // distance in links from the search's origin (the target)
    int32_t from = 0;  // id of the node whose expansion marked this one; -1 for the origin
};

class WaveGraph {
public:
    // Appends the nodes of the named file, found by the data-file resolution
    // rule; a missing file leaves the graph as it is, without a message.
    void Load(const std::string& name);
    // Fills `path` with the ids from `start` to `target` with the fewest links,
    // or empties it when there is none.
    void FindPath(int32_t start, int32_t target);
    // Marks, at wave + 1, every node linked from `id` that has no mark yet.
    void ExpandNode(int32_t id, int32_t wave);

    // Position of the first node with that id, or -1.
    int32_t FindNodeIndex(int32_t id) const;
    // The first mark of that node, or null.
    const WaveMark* FindMark(int32_t id) const;

    std::vector<WaveNode> nodes;
    std::vector<WaveMark> marks;
    std::vector<int32_t> path;
};
