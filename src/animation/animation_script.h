// The animation and template script functions: create and destroy templates,
// start and stop animations, and change a running animation's handler,
// frames, alpha, scale, rotation, position, GroupLayer and visibility.
#pragma once

struct lua_State;

namespace scripts {

int createAni(lua_State* L);
int killAniTemplate(lua_State* L);
int playAni(lua_State* L);
int playAniUnderControl(lua_State* L);
int killAni(lua_State* L);
int killAniOne(lua_State* L);
int isAni(lua_State* L);
int setAniHandler(lua_State* L);
int setAniFrames(lua_State* L);
int setAniTrans(lua_State* L);
int setAniScale(lua_State* L);
int setAniRotation(lua_State* L);
int SetAniXY(lua_State* L);
int SetAniFrame(lua_State* L);
int SetAniLayer(lua_State* L);
int setAniVisible(lua_State* L);

}  // namespace scripts
