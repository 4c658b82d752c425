#include "sound/sound_device.h"

// No sound device is built in yet.
CSoundDevice* CreateSoundDevice() { return nullptr; }
