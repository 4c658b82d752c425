// The sound script functions: define and delete sound templates; play, fade,
// pause, resume, find and delete sound samples; set volumes.
#pragma once

struct lua_State;

namespace scripts {

int createSnd(lua_State* L);
int killSndTemplate(lua_State* L);
int playSnd(lua_State* L);
int killSndOne(lua_State* L);
int killSnd(lua_State* L);
int isSound(lua_State* L);
int fadeSnd(lua_State* L);
int pauseSnd(lua_State* L);
int resumeSnd(lua_State* L);
int setSndVolumeByName(lua_State* L);
int setSoundVolume(lua_State* L);
int setSoundTemplateVolume(lua_State* L);
int setSoundPriority(lua_State* L);

}  // namespace scripts
