/*
 * Adapts the game's sound device interfaces to the audio library. Init must open the audio manager
 * before a buffer or stream can load, since loading goes through the manager's single instance. A
 * buffer loads a sound once, and CreateSound plays a clone of it, while a stream loads and plays
 * its own sound. Playback calls reach either kind through one shared template, which takes the
 * global audio mutex for streams where a call needs the ring.
 */
#include "sound/dx_sound.h"

#include "audio/audio_manager.h"
#include "audio/sound_impl.h"
#include "core/game.h"
#include "devices/graphic_device.h"
#include "zendro/exception.h"

#include <cstdio>

namespace {

using Snd::AudioManager;

// Volumes reach the audio library limited to 0.0 .. 1.0 (NaN passes, and the
// library gives it silence).
float Limited(float volume) { return volume > 1.0f ? 1.0f : volume < 0.0f ? 0.0f : volume; }

// Holds the global audio mutex: while it is held the audio thread runs no pass,
// so it cannot stop a stream (and take its ring away) in between a test of the
// ring and the call that needs it.
class AudioThreadHeld {
public:
    AudioThreadHeld() { AudioManager::LockGlobal(); }
    ~AudioThreadHeld() { AudioManager::UnlockGlobal(); }
    AudioThreadHeld(const AudioThreadHeld&) = delete;
    AudioThreadHeld& operator=(const AudioThreadHeld&) = delete;
};

// A null sound gives false, because dynamic_cast passes null through. For a stream the answer
// holds only while the caller keeps the audio mutex.
bool HoldsBuffer(Snd::Sound* sound) {
    auto* impl = dynamic_cast<Snd::SoundImpl*>(sound);
    return impl && impl->GetBuffer();
}

// Destructors must not throw: a sound is only loaded while the manager exists.
void Release(Snd::Sound*& sound) {
    if (!sound) return;
    try {
        AudioManager::Instance()->ReleaseSound(sound);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Pantomime: a sound could not be released: %s\n", e.what());
    }
}

Snd::Sound* Load(const char* fileName, int type) {
    return AudioManager::Instance()->LoadSound(fileName ? fileName : "", type);
}

}  // namespace

// ---- CDxSoundDevice ----

CDxSoundDevice::CDxSoundDevice(Snd::AudioManager::AudioThread thread) : thread(thread) {}

CDxSoundDevice::~CDxSoundDevice() {
    if (open) Shutdown();
}

bool CDxSoundDevice::Init() {
    // The audio library's output does not depend on the window: a second
    // setGraphics keeps the device that is open.
    if (open) return true;
    // The game's own window, not whichever window is in front.
    const void* window = nullptr;
    if (CGame::Exists() && CGame::Instance().graphicDevice) window = CGame::Instance().graphicDevice->GetHWND();
    try {
        AudioManager::Init(window, thread);
        AudioManager* manager = AudioManager::Instance();
        // The manager gets pointers to members of this device, so the destructor closes it in its
        // body, before those members are destroyed.
        manager->RegisterLoader(&wavLoader);
        manager->RegisterLoader(&oggLoader);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Pantomime: the sound device did not open: %s\n", e.what());
        return false;
    }
    open = true;
    return true;
}

bool CDxSoundDevice::Shutdown() {
    if (!open) return true;
    // Cleared before Done, so a close that throws still leaves the device counted as closed: a
    // second Shutdown answers true and the destructor does not try again.
    open = false;
    try {
        AudioManager::Done();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Pantomime: the sound device did not close: %s\n", e.what());
        return false;
    }
    return true;
}

CSoundBuffer* CDxSoundDevice::CreateBuffer() { return new CDxSoundBuffer(); }

// Each sound gets its own clone, so it is played and released apart from the buffer it came from.
// A null or unloaded buffer gives a sound that does nothing.
CSound* CDxSoundDevice::CreateSound(CSoundBuffer* buffer) { return new CDxSound(buffer ? buffer->Duplicate() : nullptr); }

CSoundStream* CDxSoundDevice::CreateStream() { return new CDxSoundStream(); }

// ---- CDxSoundBuffer ----

CDxSoundBuffer::~CDxSoundBuffer() { Release(sound); }

bool CDxSoundBuffer::Load(const char* fileName) {
    if (sound) return false;
    // The qualifier reaches the helper above, which this member's name hides. If it throws, the
    // sound stays null and Load can be called again.
    sound = ::Load(fileName, 0);
    return true;
}

CSoundBuffer* CDxSoundBuffer::Duplicate() {
    if (!sound) return nullptr;
    return new CDxSoundBuffer(sound->Clone());
}

// ---- The playback operations ----

template <class Interface>
template <class Call>
void CDxPlayback<Interface>::OnBuffer(Call call) {
    Snd::Sound* sound = PlayedSound();
    if (!sound) return;
    if (!RingComesAndGoes()) {
        call(*sound);
        return;
    }
    // The lock comes before the test and lasts until the call returns; testing first would let the
    // ring go in between.
    AudioThreadHeld held;
    if (HoldsBuffer(sound)) call(*sound);
}

template <class Interface>
void CDxPlayback<Interface>::Play(uint32_t fromMs, uint32_t toMs, bool loop) {
    // Not sent through OnBuffer: a stream has no ring before Play, so the call would be dropped
    // and the stream could never start.
    if (Snd::Sound* sound = PlayedSound()) sound->Play(fromMs, toMs, loop);
}

template <class Interface>
void CDxPlayback<Interface>::FadeTo(uint32_t ms, float volume, bool stopAtEnd) {
    // The library takes the volume before the time, the reverse of this interface. A volume of 1.5
    // arrives as 1.0 and -0.2 as 0.0.
    OnBuffer([&](Snd::Sound& s) { s.FadeTo(Snd::Volume(Limited(volume)), ms, stopAtEnd); });
}

template <class Interface>
void CDxPlayback<Interface>::FadeToAlt(uint32_t ms, float volume, bool stopAtEnd) {
    FadeTo(ms, volume, stopAtEnd);
}

template <class Interface>
bool CDxPlayback<Interface>::IsPlaying() {
    Snd::Sound* sound = PlayedSound();
    return sound && sound->IsPlaying();
}

template <class Interface>
void CDxPlayback<Interface>::SetVolume(float volume) {
    OnBuffer([&](Snd::Sound& s) { s.SetVolume(Snd::Volume(Limited(volume))); });
}

template <class Interface>
float CDxPlayback<Interface>::GetVolume() {
    // Stays 0.0 when OnBuffer skips the call, so a stream without a ring reads the same as a
    // silent one.
    float volume = 0.0f;
    OnBuffer([&](Snd::Sound& s) {
        Snd::Volume read;
        volume = static_cast<float>(s.GetVolume(read).value);
    });
    return volume;
}

template <class Interface>
void CDxPlayback<Interface>::Stop() {
    if (Snd::Sound* sound = PlayedSound()) sound->Stop();
}

template <class Interface>
void CDxPlayback<Interface>::Pause() {
    OnBuffer([](Snd::Sound& s) { s.Pause(); });
}

template <class Interface>
void CDxPlayback<Interface>::Reset() {
    if (Snd::Sound* sound = PlayedSound()) sound->Reset();
}

template <class Interface>
void CDxPlayback<Interface>::Resume() {
    OnBuffer([](Snd::Sound& s) { s.Resume(); });
}

// The member bodies exist only in this source, so both instantiations must stand here, after the
// definitions, to satisfy the header's extern declarations.
template class CDxPlayback<CSound>;
template class CDxPlayback<CSoundStream>;

// ---- CDxSound ----

CDxSound::CDxSound(CSoundBuffer* duplicate) : duplicate(duplicate) {}

CDxSound::~CDxSound() { delete duplicate; }

Snd::Sound* CDxSound::GetSound() const {
    // Gives null both for a null duplicate and for a buffer of another class.
    auto* buffer = dynamic_cast<CDxSoundBuffer*>(duplicate);
    return buffer ? buffer->GetSound() : nullptr;
}

// ---- CDxSoundStream ----

CDxSoundStream::~CDxSoundStream() { Release(sound); }

bool CDxSoundStream::Load(const char* fileName) {
    if (sound) return false;
    sound = ::Load(fileName, 1);
    return true;
}

bool CDxSoundStream::HasPlaybackBuffer() {
    if (!sound) return false;
    // The answer can be out of date once the lock is released, as the audio thread may then stop
    // the stream.
    AudioThreadHeld held;
    return HoldsBuffer(sound);
}
