/*
 * Turns camera script calls into MoveCamera steps on the current graphics device: five degrees on
 * one of two angles, or one unit of distance.
 */
#include "devices/camera_script.h"

#include "core/game.h"
#include "devices/graphic_device.h"

namespace {

// Five degrees in radians.
constexpr float kCameraStep = 0.08726647f;

int Move(float dAngleA, float dAngleB, float dDistance) {
    // Without a device the step is dropped. The 0 tells Lua that no results were pushed.
    if (VGraphicDevice* device = CGame::Instance().graphicDevice) device->MoveCamera(dAngleA, dAngleB, dDistance);
    return 0;
}

}  // namespace

namespace scripts {

int camera_Up(lua_State*) { return Move(kCameraStep, 0.0f, 0.0f); }
int camera_Down(lua_State*) { return Move(-kCameraStep, 0.0f, 0.0f); }
int camera_Left(lua_State*) { return Move(0.0f, kCameraStep, 0.0f); }
int camera_Right(lua_State*) { return Move(0.0f, -kCameraStep, 0.0f); }
int camera_ChMode(lua_State*) { return 0; }
int camera_GrLayer(lua_State*) { return Move(0.0f, 0.0f, -1.0f); }
int camera_LessLayer(lua_State*) { return Move(0.0f, 0.0f, 1.0f); }

}  // namespace scripts
