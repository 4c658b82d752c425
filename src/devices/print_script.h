// The printing script functions: the default printer's name, and a rectangle
// of the screen printed on one page.
#pragma once

struct lua_State;

namespace scripts {

// The default printer's name, or the empty string.
int GetPrinter(lua_State* L);
// (left, top, right, bottom): draws the scene once into a capture and prints
// that rectangle of it; returns no value.
int PrintRect(lua_State* L);

}  // namespace scripts
