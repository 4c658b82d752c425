// The Virus board's part of shutdown.
#include "core/game.h"
#include "virus/virus_board.h"

void CGame::FreeVirusBoard() {
    delete virusBoard;
    virusBoard = nullptr;
}
