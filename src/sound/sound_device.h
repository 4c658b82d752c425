// CSoundDevice: the engine's abstract sound device.
#pragma once

class CSoundDevice {
public:
    virtual ~CSoundDevice() = default;

    virtual void Shutdown() = 0;
};

// The device CGame::Init creates (not yet opened); null when none is built in.
CSoundDevice* CreateSoundDevice();
