// The walking and wave-graph script functions: the one walker of the game
// (its walk area, paths and point tests) and the one wave graph.
#pragma once

#include <lua.hpp>

namespace scripts {
int createWalker(lua_State* L);
int killWalker(lua_State* L);
int loadWalkArea(lua_State* L);
int findPath(lua_State* L);
int optimizePath(lua_State* L);
int getPathSize(lua_State* L);
int getPathSegment(lua_State* L);
int testPoint(lua_State* L);
int loadWaveGraph(lua_State* L);
int unloadWaveGraph(lua_State* L);
int WaveFindPath(lua_State* L);
int WaveGetPathLenght(lua_State* L);
int WaveGetPathPoint(lua_State* L);
}  // namespace scripts
