// The movie script functions: play a movie (optionally waiting for its end),
// stop it, and ask whether one plays.
#pragma once

#include <lua.hpp>

namespace scripts {
int playMovie(lua_State* L);
int stopMovie(lua_State* L);
int isMoviePlaing(lua_State* L);
}  // namespace scripts
