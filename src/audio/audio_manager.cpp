/*
 * Turns sound files into playable sounds over a DirectSound-style device and keeps the playing
 * ones fed from a background thread. Init brings up the device, publishes the manager and starts
 * the thread, and Done reverses that once no sound is left. LoadSound picks the first prototype
 * loader that opens the file and builds an in-memory or streaming sound, which then stays in the
 * list until ReleaseSound. The thread repeats Pass, which updates the playing list. Lists, pool
 * and device calls are serialised by one recursive mutex, so methods here can call each other
 * while holding it.
 */
#include "audio/audio_manager.h"

#include "audio/from_mem_loader.h"
#include "audio/in_memory_sound.h"
#include "audio/sound_impl.h"
#include "audio/streaming_sound.h"
#include "zendro/exception.h"
#include "zendro/mutex.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

namespace Snd {

using namespace platform::audio;

namespace {

constexpr const char* kUnit = "audiomanager";

constexpr uint32_t kPrimaryFlags = flags::kPrimaryBuffer | flags::kCtrlPan | flags::kCtrlVolume;
constexpr uint32_t kSecondaryFlags =
    flags::kGetCurrentPosition2 | flags::kCtrlPositionNotify | flags::kCtrlVolume | flags::kLocSoftware;
static_assert(kPrimaryFlags == 0xC1 && kSecondaryFlags == 0x10188, "the flag words of the two kinds of buffer");
// The derived fields must agree: 2 channels of 16 bits give a 4-byte block, and 4 * 44100 = 176400
// bytes per second.
constexpr WaveFormat kPrimaryFormat = {kFormatPcm, 2, 44100, 176400, 4, 16, 18};
constexpr uint32_t kRingSeconds = 3;

Zendro::Mutex* globalMutex = nullptr;
// Changed only under the global mutex, but atomic because Instance, RunPass and CloseGlobalMutex
// read it without the lock.
std::atomic<AudioManager*> instance{nullptr};
std::thread audioThread;
std::atomic<bool> quit{false};
std::atomic<uint64_t> passes{0};
std::string lastThreadFailure;  // guarded by the global mutex

// Made by a static initialiser before the program's entry runs, closed when the process ends.
struct GlobalMutexLifetime {
    GlobalMutexLifetime() { AudioManager::CreateGlobalMutex(); }
    // Being declared last, this object is destroyed before audioThread, so CloseGlobalMutex can
    // still ask whether the thread is joinable.
    ~GlobalMutexLifetime() { AudioManager::CloseGlobalMutex(); }
} globalMutexLifetime;

// The line comes from the caller's __LINE__, so the exception names the failing call and not this
// helper.
[[noreturn]] void Fail(int32_t code, const std::string& message, int line) {
    Zendro::ThrowException(code, message, kUnit, line);
}

void CheckResult(Result result, const char* message, int line) {
    if (Failed(result)) Fail(Code(result), message, line);
}

// Closes the prototype that accepted a file on every way out of a load.
class Closer {
public:
    explicit Closer(SoundLoader* loader) : loader_(loader) {}
    // Destructors are noexcept by default, so an exception from Close that got out of here would
    // terminate the program.
    ~Closer() {
        try {
            if (loader_) loader_->Close();
        } catch (...) {
            // A prototype's Close has nothing to report on the way out.
        }
    }

private:
    SoundLoader* loader_;
};

}  // namespace

// Calls after the first change nothing, so a static initialiser elsewhere may take the lock before
// globalMutexLifetime is constructed.
void AudioManager::CreateGlobalMutex() {
    if (!globalMutex) globalMutex = new Zendro::Mutex();
}

void AudioManager::CloseGlobalMutex() {
    // Left alone while a thread may still use it (a manager that was never closed).
    if (instance.load() || audioThread.joinable()) return;
    delete globalMutex;
    globalMutex = nullptr;
}

void AudioManager::LockGlobal() {
    CreateGlobalMutex();
    globalMutex->Lock();
}

void AudioManager::UnlockGlobal() {
    if (globalMutex) globalMutex->Unlock();
}

AudioManager::AudioManager() = default;

// Buffers are released before the device that made them. The sounds are not deleted here: Done
// refuses to get this far while any remain.
AudioManager::~AudioManager() {
    pool.clear();
    primary.Reset();
    device.Reset();
}

// Throws at the first failing step and cleans up nothing itself; Init deletes the half-opened
// manager.
void AudioManager::Open(WindowHandle window) {
    CheckResult(CreateDevice(device), "AudioManager::Init: CoCreatelnstance for DirectSound failed.", __LINE__);
    CheckResult(device->Initialize(nullptr), "AudioManager::Init: IDirectSound_Initialize failed.", __LINE__);
    // DirectSound lets the primary buffer's format be changed only from the priority level up, so
    // this must precede SetFormat.
    CheckResult(device->SetCooperativeLevel(window, CooperativeLevel::Priority),
                "AudioManager::Init: SetCooperativeLevel failed.", __LINE__);
    BufferDesc desc;
    desc.flags = kPrimaryFlags;
    CheckResult(device->CreateSoundBuffer(desc, primary), "AudioManager::Init: CreateSoundBuffer failed.", __LINE__);
    CheckResult(primary->SetFormat(kPrimaryFormat), "AudioManager::Init: SetFormat failed.", __LINE__);
    CheckResult(primary->Play(kPlayLooping), "AudioManager::Init: Play failed.", __LINE__);
    // Last, because SetVolume throws while there is no primary buffer. It takes the mutex again,
    // which Init already holds.
    SetVolume(Volume(1.0));
}

void AudioManager::Init(WindowHandle window, AudioThread thread) {
    GlobalLock lock;
    if (instance.load()) Fail(0, "AudioManager allready initialized", __LINE__);
    std::unique_ptr<AudioManager> manager(new AudioManager());
    Startup();
    try {
        manager->Open(window);
    } catch (...) {
        // The manager goes first so that its device and buffer references are released before
        // Shutdown.
        manager.reset();
        Shutdown();
        throw;
    }
    instance = manager.release();
    // A manager opened again after Done gets a running thread again, and
    // reports only the failures of its own thread.
    quit = false;
    lastThreadFailure.clear();
    if (thread == AudioThread::Run) {
        try {
            // Its first pass waits for this lock, until Init has finished.
            audioThread = std::thread(&AudioManager::ThreadProc, instance.load());
        } catch (const std::system_error&) {
            // Clears the published pointer and deletes the manager in one statement, so a later
            // Init is not refused as a second one.
            delete instance.exchange(nullptr);
            Shutdown();
            Fail(0, "AudioManager::Init: CreateThread failed", __LINE__);
        }
    }
}

void AudioManager::Done() {
    {
        GlobalLock lock;
        // Set under the mutex, so no pass is halfway through. The thread still makes one more
        // walk, sees the flag at its end and leaves its loop.
        quit = true;
    }
    // Waited for without the mutex, which the thread needs to end its pass.
    if (audioThread.joinable()) audioThread.join();
    GlobalLock lock;
    AudioManager* manager = instance.load();
    if (!manager) return;
    // The thread has already been joined here, so the manager stays but nothing updates its
    // sounds. Once they are released, a second Done completes the shutdown.
    if (!manager->sounds.empty()) Fail(0, "There are opened sounds exist", __LINE__);
    instance = nullptr;
    delete manager;
    Shutdown();
}

AudioManager* AudioManager::Instance() {
    AudioManager* manager = instance.load();
    if (!manager) Fail(0, "AudioManager not initialized", __LINE__);
    return manager;
}

// Only the pointer is kept, so the loader must outlive every later LoadSound.
void AudioManager::RegisterLoader(SoundLoader* loader) {
    GlobalLock lock;
    loaders.push_back(loader);
}

Sound* AudioManager::LoadSound(const std::string& name, int type) {
    GlobalLock lock;
    if (loaders.empty()) return nullptr;
    SoundLoader* prototype = nullptr;
    for (SoundLoader* loader : loaders) {
        if (loader->Open(name)) {
            prototype = loader;
            break;
        }
        // A loader that refused the file is closed as well, before the next one is tried.
        loader->Close();
    }
    if (!prototype) Fail(0, "Can't load file " + name, __LINE__);
    Closer closer(prototype);

    const WaveFormat format = *prototype->GetFormat();
    const uint32_t size = prototype->GetSize();
    // A format without channels, whole bytes per sample or a rate cannot be timed.
    if (format.channels == 0 || format.bitsPerSample / 8 == 0 || format.samplesPerSec == 0)
        Fail(0, "Can't load file " + name, __LINE__);
    // Samples per channel: 352800 bytes of 16-bit stereo give 352800 / 2 / 2 = 88200 frames, which
    // at 44100 Hz last 2000 milliseconds.
    const uint32_t frames = size / format.channels / (format.bitsPerSample / 8);
    const uint32_t duration = TruncatedUint32(static_cast<double>(frames) / format.samplesPerSec * 1000.0);

    if (type == 0) {
        // The buffer is made and filled before the sound exists, so a failure
        // leaves no sound behind that nobody could release.
        Ref<Buffer> buffer;
        BufferDesc desc;
        desc.flags = kSecondaryFlags;
        desc.bytes = size;
        desc.format = &format;
        CheckResult(device->CreateSoundBuffer(desc, buffer), "AudioManager::LoadSound: Create ds buffer failed",
                    __LINE__);
        LockedRegions regions;
        // A lock that wraps past the buffer's end comes back as two regions; the file is read into
        // the first and then, without another Seek, into the second.
        CheckResult(buffer->Lock(0, size, kLockFromWriteCursor, regions),
                    "AudioManager::LoadSound: Lock ds buffer failed", __LINE__);
        if (regions.first.empty()) Fail(0, "AudioManager::LoadSound: bad pointer", __LINE__);
        prototype->Seek(0);
        prototype->Read(regions.first.data(), static_cast<uint32_t>(regions.first.size()));
        if (!regions.second.empty())
            prototype->Read(regions.second.data(), static_cast<uint32_t>(regions.second.size()));
        CheckResult(buffer->Unlock(regions), "AudioManager::LoadSound:Unlock ds buffer failed", __LINE__);
        auto* sound = new InMemorySound(duration, format.avgBytesPerSec, size, format.blockAlign);
        sound->buffer = std::move(buffer);
        sounds.push_back(sound);
        return sound;
    }

    std::unique_ptr<SoundLoader> own;
    if (type == 1) {
        // A stream goes on reading after this call, while the prototype is closed on return and
        // offered the next file, so the sound needs a loader of its own.
        own.reset(prototype->Clone());
    } else if (type == 2) {
        own = std::make_unique<FromMemLoader>(*prototype);
    } else {
        Fail(0, "Unknown sound type", __LINE__);
    }
    const WaveFormat& streamed = *own->GetFormat();
    // Three seconds of sound: 4 * 44100 * 3 = 529200 bytes for 16-bit stereo at 44100 Hz.
    const uint32_t ring = streamed.blockAlign * streamed.samplesPerSec * kRingSeconds;
    auto* sound = new StreamingSound(own.get(), duration, streamed.avgBytesPerSec, ring);
    // Given up only after the constructor has returned; if it throws, own still holds the loader
    // and deletes it.
    own.release();
    sounds.push_back(sound);
    return sound;
}

void AudioManager::ReleaseSound(Sound*& sound) {
    GlobalLock lock;
    const auto known = std::find(sounds.begin(), sounds.end(), sound);
    if (!sound || known == sounds.end()) return;
    // Taken off the playing list before the delete, otherwise the next pass would update a
    // destroyed sound. The iterator known points into sounds and stays valid.
    std::erase(playing, sound);
    sounds.erase(known);
    delete sound;
    sound = nullptr;
}

void AudioManager::AddSound(Sound* sound) {
    GlobalLock lock;
    // A second entry would be counted twice by GetTotalBytes and would dangle after ReleaseSound,
    // which erases just one.
    if (std::find(sounds.begin(), sounds.end(), sound) == sounds.end()) sounds.push_back(sound);
}

void AudioManager::AddPlayingSound(Sound* sound) {
    GlobalLock lock;
    if (std::find(playing.begin(), playing.end(), sound) == playing.end()) playing.push_back(sound);
}

Ref<Buffer> AudioManager::QuerySoundBuffer(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    GlobalLock lock;
    // Iterates by reference on purpose: a copied Ref would add a reference and make an idle ring
    // look busy.
    for (const Ref<Buffer>& ring : pool) {
        WaveFormat format{};
        CheckResult(ring->GetFormat(format), "QuerySoundBuffer failed: GetFormat error", __LINE__);
        if (format.channels != channels || format.samplesPerSec != samplesPerSec ||
            format.bitsPerSample != bitsPerSample)
            continue;
        // Idle when the pool's is the only reference.
        ring->AddRef();
        // Release returns the count that remains: 1 means just the pool holds the ring. The
        // returned copy raises it to 2, so later queries skip the ring until the caller lets go.
        if (ring->Release() == 1) return ring;
    }
    return nullptr;
}

Ref<Buffer> AudioManager::AddSoundBuffer(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    GlobalLock lock;
    // Whole bytes per sample times channels: 16 / 8 * 2 = 4.
    const uint16_t block = static_cast<uint16_t>(bitsPerSample / 8 * channels);
    const WaveFormat format = {kFormatPcm, channels, samplesPerSec, block * samplesPerSec, block, bitsPerSample, 18};
    BufferDesc desc;
    desc.flags = kSecondaryFlags;
    desc.bytes = kRingSeconds * format.avgBytesPerSec;
    desc.format = &format;
    // Made first and kept by the pool only once it exists.
    Ref<Buffer> ring;
    CheckResult(device->CreateSoundBuffer(desc, ring), "AudioManager::AddSoundBuffer: Create ds buffer failed",
                __LINE__);
    pool.push_back(ring);
    return ring;
}

// A DirectSound duplicate shares the source's sample memory but has its own play position. It does
// not join the pool.
void AudioManager::DuplicateDSBuffer(Buffer* source, Ref<Buffer>& out) {
    GlobalLock lock;
    CheckResult(device->DuplicateSoundBuffer(source, out), "DuplicateDSBuffer failed.", __LINE__);
}

void AudioManager::SetVolume(const Volume& volume) {
    GlobalLock lock;
    if (!primary) Fail(0, "udioManager::SetVolume: Buffer not initialized", __LINE__);
    // Applied to the primary buffer, into which the other buffers are mixed, so it scales them all
    // together.
    CheckResult(primary->SetVolume(volume.ToDirectSound()), "AudioManager::SetVolume: SetVolume failed.", __LINE__);
}

uint32_t AudioManager::GetTotalBytes() {
    GlobalLock lock;
    uint32_t total = 0;
    for (Sound* sound : sounds) total += sound->GetBufferBytes();
    return total;
}

unsigned AudioManager::ThreadProc(void* manager) {
    if (!manager) return 0;
    // The pointer was an AudioManager* before it became void*, so this cast restores exactly that
    // type.
    static_cast<AudioManager*>(manager)->ThreadLoop();
    return 0;
}

void AudioManager::ThreadLoop() {
    while (Pass(true)) {
    }
}

bool AudioManager::Pass(bool sleep) {
    GlobalLock lock;
    WalkPlaying();
    // Counted after the walk, so a count that has risen means a complete walk was made.
    passes.fetch_add(1);
    if (quit.load()) return false;
    // Still holding the mutex: the main thread's calls wait for the end of a pass.
    if (sleep) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void AudioManager::WalkPlaying() {
    // An index is used rather than an iterator because Update runs under a recursive mutex and may
    // append to this list, which can move its storage.
    for (size_t i = 0; i < playing.size(); ++i) {
        Sound* sound = playing[i];
        bool failed = false;
        try {
            sound->Update();
        } catch (const std::exception& e) {
            // Nothing on this thread can handle it: the sound stops and the thread goes on.
            failed = true;
            lastThreadFailure = e.what();
            std::fprintf(stderr, "audio thread: a sound failed and was stopped: %s\n", e.what());
            try {
                sound->Stop();
            } catch (const std::exception&) {
                // Its buffer refuses even to stop; it is dropped from the walk all the same.
            }
        }
        // The walk ends at the first sound that stopped; those after it wait for the next pass.
        if (failed || !sound->IsPlaying()) {
            // Only the playing list forgets the sound; it stays loaded until ReleaseSound. With A,
            // B, C playing and B finished, this pass updates A and B, and C waits for the next.
            playing.erase(playing.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
    }
}

bool AudioManager::RunPass() {
    // Without a manager this answers false, where Instance would throw.
    if (!instance.load()) return false;
    return Instance()->Pass(false);
}

// Init does not reset the count, so compare two readings rather than expecting it to start at
// zero.
uint64_t AudioManager::PassCount() { return passes.load(); }

std::string AudioManager::LastThreadFailure() {
    GlobalLock lock;
    // Returned as a copy made under the lock, since the audio thread may overwrite the string
    // later.
    return lastThreadFailure;
}

size_t AudioManager::SoundCount() {
    GlobalLock lock;
    return sounds.size();
}

std::vector<Sound*> AudioManager::PlayingSounds() {
    GlobalLock lock;
    // A snapshot: it does not follow later changes, and its pointers are valid only until the
    // sounds are released.
    return playing;
}

size_t AudioManager::PoolSize() {
    GlobalLock lock;
    // Counts rings in use as well as idle ones; the pool shrinks only when the manager is
    // destroyed.
    return pool.size();
}

}  // namespace Snd
