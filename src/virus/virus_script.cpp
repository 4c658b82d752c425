/*
 * Lets Lua scripts play the Virus mini-game: the functions take their arguments from the Lua
 * stack, forward them to the single board held by CGame and return the number of results left for
 * the script. The board outlives the calls, so a turn's changes are what later reads see.
 * VirusInit has to succeed first, and VirusHighlightBonus has to run before VirusGetHighCell finds
 * marks.
 */
#include "virus/virus_script.h"

#include "core/game.h"
#include "core/script_args.h"
#include "virus/virus_board.h"

#include <memory>

namespace {

// The board, or null before the first VirusInit (and after one that failed):
// readers then answer 0 and the other functions do nothing.
VirusBoard* Board() { return CGame::Instance().virusBoard; }

}  // namespace

namespace scripts {

using script_args::Int;

int VirusInit(lua_State* L) {
    CGame& game = CGame::Instance();
    const int32_t width = Int(L, 1);
    const int32_t height = Int(L, 2);
    const int32_t colours = Int(L, 3);
    const int32_t n = Int(L, 4);

    // The old board goes before the new sizes are checked, so a failed VirusInit leaves no board
    // at all.
    delete game.virusBoard;
    game.virusBoard = nullptr;
    auto board = std::make_unique<VirusBoard>();
    if (!board->Init(width, height, colours, n)) {
        game.Error("VirusInit: a board of %d x %d cells with %d colours, %d to a block, "
                   "is outside the limits\n",
                   width, height, colours, n);
        return 0;
    }
    game.virusBoard = board.release();
    return 0;
}

int VirusGetCell(lua_State* L) {
    VirusBoard* board = Board();
    return script_args::PushNumber(L, board ? board->GetCell(Int(L, 1)) : 0);
}

int VirusSetCell(lua_State* L) {
    if (VirusBoard* board = Board()) board->SetCell(Int(L, 1), Int(L, 2));
    return 0;
}

int VirusPlayerTurn(lua_State* L) {
    VirusBoard* board = Board();
    return script_args::PushNumber(L, board ? board->PlayerTurn(Int(L, 1)) : 0);
}

int VirusCheckColor(lua_State* L) {
    VirusBoard* board = Board();
    return script_args::PushNumber(L, board ? board->CheckColor(Int(L, 1)) : 0);
}

int VirusEnemyTurn(lua_State* L) {
    if (VirusBoard* board = Board()) board->EnemyTurn(Int(L, 1));
    return 0;
}

int VirusCheckTurn(lua_State* L) {
    VirusBoard* board = Board();
    return script_args::PushNumber(L, board && board->CheckTurn(Int(L, 1)) ? 1 : 0);
}

int VirusHighlightBonus(lua_State* L) {
    if (VirusBoard* board = Board()) board->HighlightBonus(Int(L, 1));
    return 0;
}

// The index is 0-based: the cell VirusGetCell reads with 5 is 4 here. Turns do not refresh the
// marks.
int VirusGetHighCell(lua_State* L) {
    VirusBoard* board = Board();
    return script_args::PushNumber(L, board ? board->GetHighCell(Int(L, 1)) : 0);
}

}  // namespace scripts
