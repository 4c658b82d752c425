// VInputDevice: the engine's abstract keyboard and mouse. Keys are engine key
// codes 0 to 94; 15, 16 and 17 are the left, middle and right mouse buttons.
// Every query reads the snapshot the last Update took.
#pragma once

#include <cstdint>

class VInputDevice {
public:
    virtual ~VInputDevice() = default;

    // Opens keyboard and mouse on the game window; false when either fails.
    virtual bool Init() = 0;
    virtual void Release() = 0;
    virtual bool IsDown(int32_t keyCode) = 0;
    // The key's event count of the last frame while it is down, else 0; for
    // the mouse codes the button's presses.
    virtual int32_t HitCount(int32_t keyCode) = 0;
    virtual void GetMouseXY(int32_t& x, int32_t& y) = 0;
    // Twice the last movement of the frame on each axis.
    virtual void GetMouseSpeed(int32_t& speedX, int32_t& speedY) = 0;
    // Mouse codes only (15, 16, 17); any other code gives false / 0.
    virtual bool IsMouseDown(int32_t keyCode) = 0;
    virtual int32_t MouseHitCount(int32_t keyCode) = 0;
    // Takes the snapshot for the next frame (once per frame, after presenting).
    virtual void Update() = 0;
    // How far the mouse may go beyond the window's edges (negative keeps it inside).
    virtual void SetMouseMargins(int32_t marginX, int32_t marginY) = 0;
};

// The device CGame::Init creates (not yet opened); null when none is built in.
VInputDevice* CreateInputDevice();
