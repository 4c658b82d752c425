// The script functions for files, search directories, timers, random numbers
// and dynamic libraries.
#pragma once

#include <lua.hpp>

#include <string>

namespace scripts {
int getFileListInDir(lua_State* L);
int addPath(lua_State* L);
int killPath(lua_State* L);
int clearPath(lua_State* L);
int random(lua_State* L);
int loadDll(lua_State* L);
int closeDll(lua_State* L);
int callDllFunction(lua_State* L);
int setTimer(lua_State* L);
int getTimer(lua_State* L);
}  // namespace scripts

// The Lua source text that getFileListInDir returns for a directory and mask.
std::string FileListSource(const std::string& directory, const std::string& mask, int32_t sortMode);
