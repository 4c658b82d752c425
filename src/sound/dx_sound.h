// The sound device over the audio library and its three kinds of sound object.
// Each object holds one Snd::Sound of the audio manager (null until it loads)
// and releases it when deleted.
#pragma once

#include "audio/audio_manager.h"
#include "audio/ogg_loader.h"
#include "audio/sound.h"
#include "audio/wav_loader.h"
#include "sound/sound_device.h"

class CDxSoundDevice : public CSoundDevice {
public:
    // `thread`: how Init starts the audio thread (tests and benchmarks may run
    // its passes by hand, Snd::AudioManager::RunPass).
    explicit CDxSoundDevice(Snd::AudioManager::AudioThread thread = Snd::AudioManager::AudioThread::Run);
    // Shuts the audio library down if it is still open.
    ~CDxSoundDevice() override;

    // Opens the audio manager for the game's window and registers the WAV
    // loader, then the Ogg loader (so WAV is tried first on every file). A
    // device already open stays open and answers true; a failure of the audio
    // library answers false (and is written to standard error).
    bool Init() override;
    // Closes the audio manager; false (written to standard error) when sounds
    // are still loaded.
    bool Shutdown() override;
    CSoundBuffer* CreateBuffer() override;
    CSound* CreateSound(CSoundBuffer* buffer) override;
    CSoundStream* CreateStream() override;

    bool IsOpen() const { return open; }

private:
    Snd::WavLoader wavLoader;
    Snd::OggLoader oggLoader;
    Snd::AudioManager::AudioThread thread;
    bool open = false;
};

class CDxSoundBuffer : public CSoundBuffer {
public:
    CDxSoundBuffer() = default;
    ~CDxSoundBuffer() override;
    CDxSoundBuffer(const CDxSoundBuffer&) = delete;
    CDxSoundBuffer& operator=(const CDxSoundBuffer&) = delete;

    // An in-memory sound of the file (the audio library throws when it cannot load it).
    bool Load(const char* fileName) override;
    // A buffer over the sound's Clone.
    CSoundBuffer* Duplicate() override;

    Snd::Sound* GetSound() const { return sound; }

private:
    explicit CDxSoundBuffer(Snd::Sound* held) : sound(held) {}

    Snd::Sound* sound = nullptr;
};

// The playback operations over one sound of the audio library, shared by
// CDxSound and CDxSoundStream: volumes are limited to 0.0 .. 1.0 on their way
// in, and without a sound every operation does nothing (IsPlaying false,
// GetVolume 0.0). Defined for those two interfaces only.
template <class Interface>
class CDxPlayback : public Interface {
public:
    void Play(uint32_t fromMs, uint32_t toMs, bool loop) override;
    void FadeTo(uint32_t ms, float volume, bool stopAtEnd) override;
    void FadeToAlt(uint32_t ms, float volume, bool stopAtEnd) override;
    bool IsPlaying() override;
    void SetVolume(float volume) override;
    float GetVolume() override;
    void Stop() override;
    void Pause() override;
    void Reset() override;
    void Resume() override;

protected:
    // The sound played, or null.
    virtual Snd::Sound* PlayedSound() const = 0;
    // True for a stream, which holds its ring only from Play until it stops:
    // the calls that need the ring then do nothing without one.
    virtual bool RingComesAndGoes() const = 0;

private:
    template <class Call>
    void OnBuffer(Call call);
};

class CDxSound : public CDxPlayback<CSound> {
public:
    // Takes ownership of `duplicate` (null: a sound that does nothing).
    explicit CDxSound(CSoundBuffer* duplicate);
    ~CDxSound() override;
    CDxSound(const CDxSound&) = delete;
    CDxSound& operator=(const CDxSound&) = delete;

    // The sound of its duplicate buffer, or null.
    Snd::Sound* GetSound() const;

protected:
    Snd::Sound* PlayedSound() const override { return GetSound(); }
    bool RingComesAndGoes() const override { return false; }

private:
    CSoundBuffer* duplicate;
};

class CDxSoundStream : public CDxPlayback<CSoundStream> {
public:
    CDxSoundStream() = default;
    ~CDxSoundStream() override;
    CDxSoundStream(const CDxSoundStream&) = delete;
    CDxSoundStream& operator=(const CDxSoundStream&) = delete;

    // A streaming sound of the file (the audio library throws when it cannot open it).
    bool Load(const char* fileName) override;
    bool HasPlaybackBuffer() override;

    Snd::Sound* GetSound() const { return sound; }

protected:
    Snd::Sound* PlayedSound() const override { return sound; }
    bool RingComesAndGoes() const override { return true; }

private:
    Snd::Sound* sound = nullptr;
};

extern template class CDxPlayback<CSound>;
extern template class CDxPlayback<CSoundStream>;
