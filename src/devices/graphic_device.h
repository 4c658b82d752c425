// VGraphicDevice: the engine's abstract graphics device (window, frames,
// sprite and text draws, overlap tests, capture, camera).
#pragma once

#include <cstdint>

namespace platform::window {
class Window;
}

class VGraphicDevice {
public:
    virtual ~VGraphicDevice() = default;

    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void Shutdown() = 0;
    // The size of the area the window offers for drawing (0 x 0 before Init);
    // the input device bounds the mouse by it.
    virtual void GetWindowSize(int32_t& width, int32_t& height) = 0;
    // The game window, null before Init.
    virtual platform::window::Window* GetHWND() = 0;
};

// The device CGame::Init creates (not yet opened); null when none is built in.
VGraphicDevice* CreateGraphicDevice();
