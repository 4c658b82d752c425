// The engine's view of sound: a device that starts and stops the audio library
// and makes the three kinds of sound object, a sound file loaded whole into
// memory (CSoundBuffer), a playable copy of one (CSound) and a sound file played
// by streaming (CSoundStream). Volumes are 0.0 (silent) to 1.0 (full), times
// milliseconds. Only the main thread calls them.
#pragma once

#include <cstdint>

class CSoundBuffer {
public:
    virtual ~CSoundBuffer() = default;

    // Loads the file; false, loading nothing, when the buffer holds a sound already.
    virtual bool Load(const char* fileName) = 0;
    // A new buffer over the same sound data that plays on its own; null when empty.
    virtual CSoundBuffer* Duplicate() = 0;
};

// What CSound and CSoundStream both offer. `toMs` 0 plays to the end.
class CSoundPlayback {
public:
    virtual ~CSoundPlayback() = default;

    virtual void Play(uint32_t fromMs, uint32_t toMs, bool loop) = 0;
    virtual void FadeTo(uint32_t ms, float volume, bool stopAtEnd) = 0;
    // The same fade as FadeTo.
    virtual void FadeToAlt(uint32_t ms, float volume, bool stopAtEnd) = 0;
    virtual bool IsPlaying() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual float GetVolume() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Reset() = 0;
    virtual void Resume() = 0;
};

class CSound : public CSoundPlayback {};

class CSoundStream : public CSoundPlayback {
public:
    virtual bool Load(const char* fileName) = 0;
    // Whether the stream holds its playback buffer: only from its Play until it
    // stops. Without one, SetVolume, Pause, Resume and the fades do nothing and
    // GetVolume gives 0.0.
    virtual bool HasPlaybackBuffer() = 0;
};

class CSoundDevice {
public:
    virtual ~CSoundDevice() = default;

    // Opens the audio library; false when it cannot (nothing is thrown).
    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    // New, empty objects owned by the caller. Every one must be deleted before Shutdown.
    virtual CSoundBuffer* CreateBuffer() = 0;
    // A sound over the given buffer's Duplicate.
    virtual CSound* CreateSound(CSoundBuffer* buffer) = 0;
    virtual CSoundStream* CreateStream() = 0;
};

// The device CGame::Init creates (not yet opened).
CSoundDevice* CreateSoundDevice();
