// The part of the frame loop that belongs to the button check, which is not built yet.
#include "core/game.h"

void CGame::CheckButtons() {}
