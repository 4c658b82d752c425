// The Virus script functions: create the board, read and write its cells,
// play the player's and the computer's turns and read the bonus highlight.
// Called before the first VirusInit they do nothing and answer 0.
#pragma once

#include <lua.hpp>

namespace scripts {
int VirusInit(lua_State* L);
int VirusGetCell(lua_State* L);
int VirusSetCell(lua_State* L);
int VirusPlayerTurn(lua_State* L);
int VirusCheckColor(lua_State* L);
int VirusEnemyTurn(lua_State* L);
int VirusCheckTurn(lua_State* L);
int VirusHighlightBonus(lua_State* L);
int VirusGetHighCell(lua_State* L);
}  // namespace scripts
