// The scenario script functions: playScn, killScn, killScnOne, pause,
// isScenario, showScns.
#pragma once

#include <lua.hpp>

namespace scripts {
int playScn(lua_State* L);
int killScn(lua_State* L);
int killScnOne(lua_State* L);
int pause(lua_State* L);
int isScenario(lua_State* L);
int showScns(lua_State* L);
}  // namespace scripts
