// The composition script functions: create, play, steer, query and destroy
// compositions by name.
#pragma once

struct lua_State;

namespace scripts {

int createCmp(lua_State* L);
int killCmp(lua_State* L);
int playCmp(lua_State* L);
int stopCmp(lua_State* L);
int maskCmp(lua_State* L);
int setCmpFrame(lua_State* L);
int setCmpFrameFPS(lua_State* L);
int stopCmpOnMark(lua_State* L);
int GoToMarkCmp(lua_State* L);
int isCmpPlay(lua_State* L);
int getCmpXY(lua_State* L);
int setCmpXY(lua_State* L);
int SetGlobalCmpVolume(lua_State* L);
int getCmpVolume(lua_State* L);
int setCmpVolume(lua_State* L);

}  // namespace scripts
