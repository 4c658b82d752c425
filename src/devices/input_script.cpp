#include "devices/input_script.h"

#include "core/game.h"
#include "core/script_args.h"
#include "devices/input_device.h"

namespace {

// The input device, or null when none is built in; the functions never fail
// and give nothing pressed and a still mouse at (0, 0) without one.
VInputDevice* Device() { return CGame::Instance().inputDevice; }

}  // namespace

namespace scripts {

int keyHit(lua_State* L) {
    const int32_t code = script_args::Int(L, 1);
    VInputDevice* device = Device();
    lua_pushnumber(L, device ? device->HitCount(code) : 0);
    return 1;
}

int keyDown(lua_State* L) {
    const int32_t code = script_args::Int(L, 1);
    VInputDevice* device = Device();
    lua_pushboolean(L, device && device->IsDown(code));
    return 1;
}

int mouseHit(lua_State* L) {
    const int32_t code = script_args::Int(L, 1);
    VInputDevice* device = Device();
    lua_pushnumber(L, device ? device->MouseHitCount(code) : 0);
    return 1;
}

int mouseDown(lua_State* L) {
    const int32_t code = script_args::Int(L, 1);
    VInputDevice* device = Device();
    lua_pushboolean(L, device && device->IsMouseDown(code));
    return 1;
}

int mouseXY(lua_State* L) {
    int32_t x = 0, y = 0;
    if (VInputDevice* device = Device()) device->GetMouseXY(x, y);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

int mouseXYSpeed(lua_State* L) {
    int32_t x = 0, y = 0;
    if (VInputDevice* device = Device()) device->GetMouseSpeed(x, y);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

}  // namespace scripts
