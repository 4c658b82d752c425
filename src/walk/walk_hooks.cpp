// The walking subsystem's part of shutdown: the walker and the wave graph.
#include "core/game.h"
#include "walk/walker.h"
#include "walk/wave_graph.h"

void CGame::FreeWalker() {
    delete walker;
    walker = nullptr;
}

void CGame::FreeWaveGraph() {
    delete waveGraph;
    waveGraph = nullptr;
}
