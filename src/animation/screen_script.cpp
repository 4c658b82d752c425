#include "animation/screen_script.h"

#include "animation/animation.h"
#include "animation/animation_args.h"
#include "core/game.h"
#include "core/script_args.h"
#include "devices/capture_guard.h"
#include "devices/graphic_device.h"

#include <lua.hpp>

using namespace script_args;

namespace {

// One whole draw pass into a new capture, left open for one of its ends.
void DrawIntoCapture(VGraphicDevice& device) {
    device.BeginCapture();
    CaptureGuard guard(&device);
    CGame::Instance().Draw();
    guard.Dismiss();
}

}  // namespace

namespace scripts {

int GetScreenShot(lua_State* L) {
    const std::string file = String(L, 1);
    if (VGraphicDevice* device = CGame::Instance().graphicDevice) {
        DrawIntoCapture(*device);
        device->EndCaptureToFile(file);
    }
    return PushNumber(L, 1);
}

int GetSizedScreenShot(lua_State* L) {
    const std::string file = String(L, 1);
    // Without its output size there is nothing to save.
    VGraphicDevice* device = CGame::Instance().graphicDevice;
    if (lua_gettop(L) >= 3 && device) {
        const int32_t width = Int(L, 2), height = Int(L, 3);
        // All four edges left out: the top-left area of the output size, unscaled.
        const int32_t left = animation_args::IntOr(L, 4, kNotGiven);
        const int32_t top = animation_args::IntOr(L, 5, kNotGiven);
        const int32_t right = animation_args::IntOr(L, 6, kNotGiven);
        const int32_t bottom = animation_args::IntOr(L, 7, kNotGiven);
        DrawIntoCapture(*device);
        device->EndCaptureToFileRect(file, width, height, left, top, right, bottom);
    }
    return PushNumber(L, 1);
}

}  // namespace scripts

