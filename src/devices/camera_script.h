// The camera script functions: they move the camera of the graphics device's
// 3D layer view (which nothing draws) and take no arguments.
#pragma once

struct lua_State;

namespace scripts {

int camera_Up(lua_State* L);
int camera_Down(lua_State* L);
int camera_Left(lua_State* L);
int camera_Right(lua_State* L);
// Does nothing (also registered as saveNewLayers).
int camera_ChMode(lua_State* L);
int camera_GrLayer(lua_State* L);
int camera_LessLayer(lua_State* L);

}  // namespace scripts
