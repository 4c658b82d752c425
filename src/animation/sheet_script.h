// The exposure-sheet and controller script functions: create them from their
// files, destroy them by a part of their name, and set a sheet's layer mask.
#pragma once

struct lua_State;

namespace scripts {

int createXSheet(lua_State* L);
int killXSheet(lua_State* L);
int setXSheetLayMask(lua_State* L);
int createAniController(lua_State* L);
int killAniController(lua_State* L);

}  // namespace scripts
