// The group script functions: map a group name to a layer of the grid, drop
// the mapping, and pause or resume a group.
#pragma once

struct lua_State;

namespace scripts {

int setGroupLayer(lua_State* L);
int killGroupLayer(lua_State* L);
int setGroupPause(lua_State* L);

}  // namespace scripts
