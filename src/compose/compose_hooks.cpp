// The composition passes of the frame loop. Compositions load but do not play
// yet, so none of them has anything to do.
#include "core/game.h"

void CGame::ProcessComposes() {}
void CGame::ProcessComposeSounds() {}
void CGame::ShiftComposeTimes(uint32_t) {}
