// The composition subsystem's part of the frame loop and of the registries.
// No compositions exist yet, so each of these has nothing to do.
#include "core/game.h"

void CGame::ProcessComposes() {}
void CGame::ProcessComposeSounds() {}
void CGame::ShiftComposeTimes(uint32_t) {}
void CGame::StopComposesPlayedBy(Scenario*) {}
void CGame::ForgetScenarioInComposes(Scenario*) {}
void CGame::FreeComposes() {}
