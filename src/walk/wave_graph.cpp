#include "walk/wave_graph.h"

int32_t WaveGraph::FindNodeIndex(int32_t id) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == id) return static_cast<int32_t>(i);
    return -1;
}

const WaveMark* WaveGraph::FindMark(int32_t id) const {
    for (const WaveMark& mark : marks)
        if (mark.node == id) return &mark;
    return nullptr;
}

void WaveGraph::ExpandNode(int32_t id, int32_t wave) {
    // A link to an id that names no node leads nowhere.
    const int32_t index = FindNodeIndex(id);
    if (index < 0) return;
    for (int32_t link : nodes[static_cast<size_t>(index)].links)
        if (!FindMark(link)) marks.push_back({link, wave + 1, id});
}

void WaveGraph::FindPath(int32_t start, int32_t target) {
    marks.clear();
    path.clear();
    const int32_t targetIndex = FindNodeIndex(target);
    if (targetIndex < 0) return;

    // The wave spreads from the target; its own links are marked without the
    // check for earlier marks.
    marks.push_back({target, 0, -1});
    for (int32_t link : nodes[static_cast<size_t>(targetIndex)].links)
        marks.push_back({link, 1, target});
    if (start == target) {
        path.push_back(target);
        return;
    }

    size_t reached = 0;
    bool found = false;
    for (int32_t wave = 1; !found; ++wave) {
        bool waveAlive = false;
        // Marks appended during the scan are taken in; they belong to the next wave.
        for (size_t m = 0; m < marks.size(); ++m) {
            if (marks[m].wave != wave) continue;
            waveAlive = true;
            if (marks[m].node == start) {
                reached = m;
                found = true;
                break;
            }
            ExpandNode(marks[m].node, wave);
        }
        if (!waveAlive) return;
    }

    // Back from the start along the marks to the target. Every step goes to
    // a mark of a lower wave, so the walk ends within as many steps as marks.
    WaveMark current = marks[reached];
    for (size_t steps = 0; current.node != target; ++steps) {
        const WaveMark* previous = FindMark(current.from);
        if (!previous || steps > marks.size()) {
            path.clear();
            return;
        }
        path.push_back(current.node);
        current = *previous;
    }
    path.push_back(target);
}
