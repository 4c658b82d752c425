// The animation query script functions: what the scripts can read of running
// animations and of templates.
#pragma once

struct lua_State;

namespace scripts {

int getAniTemplateFrames(lua_State* L);
int getAniScale(lua_State* L);
int getAniWH(lua_State* L);
int getAniRotation(lua_State* L);
int GetAniXY(lua_State* L);
int GetAniHandlesXY(lua_State* L);
int GetAniFrameOffset(lua_State* L);
int GetAniFrame(lua_State* L);
int GetAniLayer(lua_State* L);
int GetAniCurFrameWH(lua_State* L);
int GetAniMaxWH(lua_State* L);

}  // namespace scripts
