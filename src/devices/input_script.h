// The input script functions: keys, mouse buttons, the mouse position and its
// speed, as the input device's snapshot of the previous frame has them.
#pragma once

#include <lua.hpp>

namespace scripts {
int keyHit(lua_State* L);
int keyDown(lua_State* L);
int mouseHit(lua_State* L);
int mouseDown(lua_State* L);
int mouseXY(lua_State* L);
int mouseXYSpeed(lua_State* L);
}  // namespace scripts
