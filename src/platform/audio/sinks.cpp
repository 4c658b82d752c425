// The outputs a device can pull its mixer with: SDL's audio device, and the
// null output that consumes in real time where no device opens.
#include "platform/audio/mixer.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace platform::audio {

namespace {

// About 12 ms at 44100 Hz: short enough for a game's sound, long enough for a busy machine.
constexpr uint16_t kSdlFrames = 512;

// SDL's audio thread calls Pull, which mixes straight into SDL's own buffer. SDL holds a raw
// pointer to this object, so the device must be closed before the object goes.
class SdlSink : public Sink {
public:
    explicit SdlSink(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
    ~SdlSink() override { Close(); }

    // A successful open keeps one reference on SDL's audio subsystem, which Close gives back; a
    // failed one gives it back here. Call it without the mixer's mutex, which it locks.
    bool Open(const WaveFormat& format) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(format.samplesPerSec);
        // Native byte order, because the mixer writes plain int16_t values.
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = kSdlFrames;
        want.callback = &SdlSink::Pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to what the hardware takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // SDL opens a device paused, so these fields and the lead are in place before the unpause
        // below lets the first pull run.
        channels_ = format.channels;
        frameBytes_ = channels_ * 2;
        {
            std::lock_guard lock(mixer_->mutex);
            mixer_->leadFrames = have.samples;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    OutputKind Kind() const override { return OutputKind::Sdl; }

    // The caller must not hold the mixer's mutex, or closing would wait forever for a pull that
    // needs it. After a failed reopen no device is left, and nothing pulls the mixer.
    bool Reformat(const WaveFormat& format) override {
        Close();
        return Open(format);
    }

private:
    static void Pull(void* self, Uint8* stream, int length) {
        auto* sink = static_cast<SdlSink*>(self);
        // SDL gives the length in bytes: 2048 bytes of stereo are 512 frames.
        sink->mixer_->Render(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / sink->frameBytes_,
                             sink->channels_);
    }

    void Close() {
        // Makes a second close harmless, as when the destructor follows a failed reopen, and keeps
        // the subsystem references balanced.
        if (device_ == 0) return;
        // Waits for a running pull to end; the pull only takes the mixer's mutex.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const std::shared_ptr<Mixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
    uint32_t channels_ = 2;
    uint32_t frameBytes_ = 4;
};

// Pulls what real time has played, every few milliseconds, and drops it.
class NullSink : public Sink {
public:
    explicit NullSink(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {
        {
            std::lock_guard lock(mixer_->mutex);
            // One period of lead: 44100 * 5 / 1000 is 220 frames.
            mixer_->leadFrames = mixer_->output.samplesPerSec * kPeriodMs / 1000;
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~NullSink() override {
        {
            // Setting the flag under the mutex keeps the thread from missing the signal between
            // its test and its wait. The join then ends all use of the members before they are
            // destroyed.
            std::lock_guard lock(stopMutex_);
            stop_ = true;
        }
        stopSignal_.notify_all();
        thread_.join();
    }

    OutputKind Kind() const override { return OutputKind::Null; }
    bool Reformat(const WaveFormat&) override { return true; }

private:
    static constexpr uint32_t kPeriodMs = 5;
    static constexpr uint32_t kChunkFrames = 4096;

    // Counts the frames due from the whole time since `start`, not per wake-up, so late wake-ups
    // cause no drift: 10 ms after the start at 44100, 441 frames are due in total.
    void Run() {
        using Clock = std::chrono::steady_clock;
        std::vector<int16_t> scratch(kChunkFrames * 2);
        Clock::time_point start = Clock::now();
        uint64_t rendered = 0;
        uint32_t rate = 0;
        // The wait releases this lock, but rendering holds it, so the destructor waits for the
        // current round to finish.
        std::unique_lock lock(stopMutex_);
        while (!stopSignal_.wait_for(lock, std::chrono::milliseconds(kPeriodMs), [this] { return stop_; })) {
            uint32_t now;
            {
                std::lock_guard mixerLock(mixer_->mutex);
                now = mixer_->output.samplesPerSec;
            }
            if (now != rate) {  // a new output rate counts from here
                // Without the restart, the new rate would be applied to time already played at the
                // old one. The initial 0 makes the first round pass through here too.
                rate = now;
                start = Clock::now();
                rendered = 0;
            }
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            const uint64_t due = static_cast<uint64_t>(elapsed.count()) * rate / 1000000;
            while (rendered < due) {
                // A long delay is caught up in pieces that fit the scratch buffer: 10000 frames
                // due become 4096, 4096 and 1808.
                const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(due - rendered, kChunkFrames));
                mixer_->Render(scratch.data(), frames, 2);
                rendered += frames;
            }
        }
    }

    const std::shared_ptr<Mixer> mixer_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<Sink> OpenSdlSink(const std::shared_ptr<Mixer>& mixer) {
    auto sink = std::make_unique<SdlSink>(mixer);
    WaveFormat format;
    {
        // Copied under a short lock, as Open takes the same mutex.
        std::lock_guard lock(mixer->mutex);
        format = mixer->output;
    }
    if (!sink->Open(format)) return nullptr;
    return sink;
}

std::unique_ptr<Sink> OpenNullSink(const std::shared_ptr<Mixer>& mixer) {
    return std::make_unique<NullSink>(mixer);
}

}  // namespace platform::audio
