// The cursor script functions: set the mouse cursor animation, its frames and
// hit frame, its hotspot and its visibility.
#pragma once

struct lua_State;

namespace scripts {

int setCursor(lua_State* L);
int setCursorFrames(lua_State* L);
int setCursorVisible(lua_State* L);

}  // namespace scripts
