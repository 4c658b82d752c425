// The walking subsystem's part of shutdown. No walker or wave graph exists yet.
#include "core/game.h"

void CGame::FreeWalker() {}
void CGame::FreeWaveGraph() {}
