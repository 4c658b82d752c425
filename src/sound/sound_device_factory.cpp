/*
 * Makes CDxSoundDevice the engine's sound device; the caller owns the new object.
 */
#include "sound/dx_sound.h"

CSoundDevice* CreateSoundDevice() { return new CDxSoundDevice(); }
