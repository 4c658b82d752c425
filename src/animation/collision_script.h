// The collision script functions: a point against an animation's pixels, and
// two animations against each other.
#pragma once

struct lua_State;

namespace scripts {

int isPointAniCollide(lua_State* L);
int isAniAndAniCollide(lua_State* L);

}  // namespace scripts
