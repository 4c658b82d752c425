// The Virus board's part of shutdown. No board exists yet.
#include "core/game.h"

void CGame::FreeVirusBoard() {}
