// VInputDevice: the engine's abstract keyboard and mouse.
#pragma once

class VInputDevice {
public:
    virtual ~VInputDevice() = default;

    virtual void Release() = 0;
    // Key state of an engine key code (0 to 94) in the current snapshot.
    virtual bool IsDown(int keyCode) = 0;
    // How often the key was pressed during the last frame.
    virtual int HitCount(int keyCode) = 0;
    // Takes the snapshot for the next frame.
    virtual void Update() = 0;
};

// The device CGame::Init creates (not yet opened); null when none is built in.
VInputDevice* CreateInputDevice();
