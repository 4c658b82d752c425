// A playable sound of the audio library. The audio manager makes every sound
// (by loading a file or by a sound's Clone) and deletes it; the audio thread
// calls Update about once a millisecond while the sound plays.
#pragma once

#include "audio/volume.h"

#include <cstdint>

namespace Snd {

class Sound {
public:
    virtual ~Sound();

    // One step of the audio thread: range end, loop, refill, fade.
    virtual void Update() = 0;
    // Plays the range from `fromMs` to `toMs` (0: to the end of the sound).
    virtual void Play(uint32_t fromMs, uint32_t toMs, bool loop) = 0;
    // Stops and rewinds; ends any fade.
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    // Stops where it stands; Resume goes on from there.
    virtual void Pause() = 0;
    // Rewinds.
    virtual void Reset() = 0;
    virtual void Resume() = 0;
    virtual void SetVolume(const Volume& volume) = 0;
    virtual Volume& GetVolume(Volume& out) = 0;
    // Fades to `target` over `ms` (stopping at its end when asked).
    virtual void FadeTo(const Volume& target, uint32_t ms, bool stopAtEnd) = 0;
    // Milliseconds of the whole sound.
    virtual uint32_t GetDuration() = 0;
    // Bytes of its buffer in the audio service.
    virtual uint32_t GetBufferBytes() = 0;
    // Bytes into the sound (an in-memory sound) or played (a stream).
    virtual uint32_t GetPosition() = 0;
    // A new sound of the same data, owned by the audio manager.
    virtual Sound* Clone() = 0;
};

}  // namespace Snd
