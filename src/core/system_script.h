// The system script functions: opening the devices, console output, the end of
// the game, garbage collection and the buttons lock.
#pragma once

#include <lua.hpp>

namespace scripts {
int setGraphics(lua_State* L);
int activateConsole(lua_State* L);
int showConsole(lua_State* L);
int cls(lua_State* L);
int print(lua_State* L);
int memrep(lua_State* L);
int finishGame(lua_State* L);
int CallGC(lua_State* L);
int globalButtonsLock(lua_State* L);
int globalButtonsUnlock(lua_State* L);
// selectNext, selectPrev, selectUp and selectDown: four names of one function
// that does nothing.
int selectNext(lua_State* L);
}  // namespace scripts
