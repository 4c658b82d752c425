// The system script functions: devices, console output, the end of the game,
// garbage collection and the buttons lock.
#pragma once

#include <lua.hpp>

namespace scripts {
int finishGame(lua_State* L);
}  // namespace scripts
