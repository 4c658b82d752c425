// The program entry: create the game, run the start script, run the frame loop
// if the script succeeded, then shut down in order. No options are read.
#include "core/game.h"

int main() {
    CGame& game = CGame::Instance();
    game.Init();
    if (game.InitScript()) game.Run(PumpMessages);
    game.FreeAll();
    game.CloseScript();
    game.ReleaseDevices();
    delete &game;
    return 0;
}
