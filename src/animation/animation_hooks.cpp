// The parts of the frame loop and of the shutdown that belong to the button
// check, exposure sheets and animation controllers, which are not built yet.
#include "core/game.h"

void CGame::CheckButtons() {}
void CGame::FreeXSheets() {}
void CGame::FreeAniControllers() {}
