// The audio library's one manager: it owns the sound device of the audio
// service and its primary buffer, every sound, the list of playing sounds, the
// registered prototype loaders and the pool of streaming rings; it loads sound
// files into sounds and runs the audio thread, which updates the playing sounds
// about once a millisecond.
//
// Every operation takes the global audio mutex (recursive, fair) for its whole
// duration, also when its caller holds it already; the audio thread holds it for
// each whole pass. Failures throw Zendro::Exception.
#pragma once

#include "audio/sound.h"
#include "audio/sound_loader.h"
#include "audio/volume.h"
#include "platform/audio/device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Snd {

class AudioManager {
public:
    // How Init starts the audio thread: running on its own, or not at all so
    // that a test runs its passes by hand (RunPass).
    enum class AudioThread { Run, ByHand };

    // Opens the device for the window (any value, null too), plays the primary
    // buffer at 44100 Hz, 16 bits, stereo, and starts the audio thread. A failure
    // undoes what was done and leaves no manager.
    static void Init(platform::audio::WindowHandle window, AudioThread thread = AudioThread::Run);
    // Stops the audio thread, then destroys the manager; sounds still loaded
    // keep it alive and throw "There are opened sounds exist".
    static void Done();
    static AudioManager* Instance();

    // The global audio mutex: made before the program's entry, closed at its exit.
    static void CreateGlobalMutex();
    static void CloseGlobalMutex();
    static void LockGlobal();
    static void UnlockGlobal();
    // Holds the global audio mutex for a scope: no pass of the audio thread
    // runs meanwhile.
    class GlobalLock {
    public:
        GlobalLock() { LockGlobal(); }
        ~GlobalLock() { UnlockGlobal(); }
        GlobalLock(const GlobalLock&) = delete;
        GlobalLock& operator=(const GlobalLock&) = delete;
    };

    // Appends a prototype (owned by the caller); files are offered to them in this order.
    void RegisterLoader(SoundLoader* loader);
    // Type 0: in memory; 1: streaming from a clone of the prototype's loader;
    // 2: streaming from memory. Null when no loader is registered.
    Sound* LoadSound(const std::string& name, int type);
    // Removes a sound of the manager from both lists, deletes it and nulls the
    // pointer; a sound it does not know is left alone.
    void ReleaseSound(Sound*& sound);
    void AddSound(Sound* sound);
    void AddPlayingSound(Sound* sound);
    // An idle ring of this format from the pool (with a new reference), or null.
    platform::audio::Ref<platform::audio::Buffer> QuerySoundBuffer(uint16_t channels, uint32_t samplesPerSec,
                                                                  uint16_t bitsPerSample);
    // A new ring of 3 seconds of this format, kept by the pool (and a reference for the caller).
    platform::audio::Ref<platform::audio::Buffer> AddSoundBuffer(uint16_t channels, uint32_t samplesPerSec,
                                                                uint16_t bitsPerSample);
    void DuplicateDSBuffer(platform::audio::Buffer* source, platform::audio::Ref<platform::audio::Buffer>& out);
    // The master volume.
    void SetVolume(const Volume& volume);
    // Bytes of every sound's buffer (3 seconds of format for a stream, again for each clone).
    uint32_t GetTotalBytes();

    // Test hooks. One pass of the audio thread without its sleep (false once
    // Done has set the quit flag); passes made so far; the last failure a
    // sound's update raised on the audio thread since Init (which stops that
    // sound and goes on); the device, the lists and the pool.
    static bool RunPass();
    static uint64_t PassCount();
    static std::string LastThreadFailure();
    platform::audio::Device* GetDevice() const { return device.Get(); }
    size_t SoundCount();
    std::vector<Sound*> PlayingSounds();
    size_t PoolSize();

    // Only Done (or a failed Init) destroys the manager.
    ~AudioManager();

private:
    AudioManager();
    void Open(platform::audio::WindowHandle window);
    static unsigned ThreadProc(void* instance);
    void ThreadLoop();
    bool Pass(bool sleep);
    void WalkPlaying();

    platform::audio::Ref<platform::audio::Device> device;
    platform::audio::Ref<platform::audio::Buffer> primary;
    std::vector<Sound*> sounds;   // owned
    std::vector<Sound*> playing;  // a part of sounds
    std::vector<SoundLoader*> loaders;
    std::vector<platform::audio::Ref<platform::audio::Buffer>> pool;
};

}  // namespace Snd
