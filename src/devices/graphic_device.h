// VGraphicDevice: the engine's abstract graphics device (window, frames,
// sprite and text draws, overlap tests, capture, camera).
#pragma once

class VGraphicDevice {
public:
    virtual ~VGraphicDevice() = default;

    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void Shutdown() = 0;
};

// The device CGame::Init creates (not yet opened); null when none is built in.
VGraphicDevice* CreateGraphicDevice();
