// The image script functions: recolour the white pixels of a template's first
// image, and copy one template's image onto another's.
#pragma once

struct lua_State;

namespace scripts {

int fillWithColor(lua_State* L);
int blitFromTo(lua_State* L);
int blitFromToWithSourceAlpha(lua_State* L);
int blitFromToWithSourceColorKey(lua_State* L);

}  // namespace scripts
