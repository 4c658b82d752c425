/*
 * Controls the one buffer a sound plays through, and runs its fades. FadeTo turns milliseconds
 * into a length in bytes and a level change per step; the Update of the derived class then feeds
 * positions to FadeStep, which counts the bytes moved and applies the steps. Locked methods call
 * each other (FadeTo calls GetVolume, FadeStep may call Stop), so one thread must be able to take
 * the sound's mutex again while holding it.
 */
#include "audio/sound_impl.h"

#include "audio/audio_manager.h"
#include "zendro/exception.h"

#include <algorithm>
#include <limits>

namespace Snd {

namespace {
constexpr const char* kUnit = "soundimpl";
constexpr uint32_t kBytesPerFadeStep = 5000;
}  // namespace

using platform::audio::Failed;
using platform::audio::Result;

Sound::~Sound() = default;

void Check(Result result, const char* message, const char* file, int line) {
    if (Failed(result)) Zendro::ThrowException(platform::audio::Code(result), message, file, line);
}

SoundImpl::SoundImpl(uint32_t duration, uint32_t bytesPerSecond, uint32_t bufferBytes)
    : duration(duration), bytesPerSecond(bytesPerSecond), bufferBytes(bufferBytes) {}

SoundImpl::~SoundImpl() {
    if (buffer) buffer->Stop();
    buffer.Reset();
}

uint32_t TruncatedUint32(double value) {
    // Converting a double outside the target's range is undefined, so both ends are handled before
    // the cast. The negated test also sends NaN to 0.
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

uint32_t SoundImpl::RangeBytes(uint32_t ms, uint16_t block) const {
    // At 176400 bytes per second and frames of 4 bytes, 333 ms is 58741.2, truncated to 58741 and
    // rounded down to 58740. A block of 0 skips the rounding, which would divide by zero.
    const uint32_t bytes = TruncatedUint32(ms / 1000.0 * bytesPerSecond);
    return block ? bytes - bytes % block : bytes;
}

void SoundImpl::WaitUntilPlaying(const char* file) {
    uint32_t status = 0;
    do {
        Check(buffer->GetStatus(status), "", file, __LINE__);
    } while (!(status & platform::audio::kStatusPlaying));
}

void SoundImpl::Stop() {
    Lock lock(*this);
    // A missing buffer is no error here: a stream calls this before it has a ring.
    if (buffer) {
        Check(buffer->Stop(), "", kUnit, __LINE__);
        Check(buffer->SetCurrentPosition(0), "", kUnit, __LINE__);
    }
    fadeLength = 0;
    playing = false;
}

void SoundImpl::Pause() {
    Lock lock(*this);
    if (!buffer) Zendro::ThrowException(0, "SoundImpl::Pause: Buffer not initialized", kUnit, __LINE__);
    Check(buffer->Stop(), "SoundImpl::Pause: Stop failed.", kUnit, __LINE__);
    // The fade counters stay as they are, so an unfinished fade goes on after Resume.
    playing = false;
}

void SoundImpl::Resume() {
    {
        Lock lock(*this);
        if (!buffer) Zendro::ThrowException(0, "SoundImpl::Resume: Buffer not initialized", kUnit, __LINE__);
        Check(buffer->Play(ResumeFlags()), "SoundImpl::Resume: Play failed.", kUnit, __LINE__);
        playing = true;
    }
    AudioManager::Instance()->AddPlayingSound(this);
}

void SoundImpl::SetVolume(const Volume& volume) {
    Lock lock(*this);
    if (!buffer) Zendro::ThrowException(0, "SoundImpl::SetVolume: Buffer not initialized", kUnit, __LINE__);
    Check(buffer->SetVolume(volume.ToDirectSound()), "SoundImpl::SetVolume: SetVolume failed.", kUnit, __LINE__);
}

Volume& SoundImpl::GetVolume(Volume& out) {
    Lock lock(*this);
    if (!buffer) Zendro::ThrowException(0, "SoundImpl::GetVolume: Buffer not initialized", kUnit, __LINE__);
    int32_t level = 0;
    Check(buffer->GetVolume(level), "SoundImpl::GetVolume: GetVolume failed.", kUnit, __LINE__);
    out.FromDirectSound(level);
    return out;
}

void SoundImpl::FadeTo(const Volume& target, uint32_t ms, bool stopAtEndOfFade) {
    Lock lock(*this);
    fadeTarget = target;
    stopAtEnd = stopAtEndOfFade;
    Volume current;
    GetVolume(current);
    const uint32_t position = GetPosition();
    if (!loop) {
        // 64 bits: a position of a few megabytes times 1000 does not fit 32.
        const uint64_t positionMs = static_cast<uint64_t>(position) * 1000 / bytesPerSecond;
        // Shortens the fade to what is left of the sound: at 9000 of 10000 ms, a fade of 3000 ms
        // becomes 1000. A looping sound keeps the full time.
        if (positionMs + ms > duration) ms = positionMs >= duration ? 0 : static_cast<uint32_t>(duration - positionMs);
    }
    fadeLength = TruncatedUint32(ms / 1000.0 * bytesPerSecond);
    // One second at 176400 bytes per second makes 35 steps; from level 0 to -3500 each step is
    // -100. Under 5000 bytes there are no steps, and the level changes only when the fade ends.
    const uint32_t steps = fadeLength / kBytesPerFadeStep;
    fadeStep = steps ? (target.ToDirectSound() - current.ToDirectSound()) / static_cast<int32_t>(steps) : 0;
    lastPosition = position;
    bytesFaded = 0;
    bytesAtLastStep = 0;
}

void SoundImpl::FadeStep(uint32_t position) {
    if (fadeLength == 0) {
        lastPosition = position;
        return;
    }
    // Below the last position the cursor went round the buffer.
    const uint32_t moved = position >= lastPosition ? position - lastPosition : bufferBytes - lastPosition + position;
    bytesFaded += moved;
    if (bytesFaded - bytesAtLastStep >= kBytesPerFadeStep) {
        int32_t level = 0;
        Check(buffer->GetVolume(level), "SoundImpl::Update: GetVolume failed.", kUnit, __LINE__);
        // The level was read back from the buffer, so a SetVolume during the fade shifts the steps
        // that follow.
        level = std::clamp(level + fadeStep, platform::audio::kVolumeMin, platform::audio::kVolumeMax);
        Check(buffer->SetVolume(level), "SoundImpl::Update: SetVolume failed.", kUnit, __LINE__);
        bytesAtLastStep = bytesFaded;
    }
    if (bytesFaded >= fadeLength) {
        if (stopAtEnd) {
            // Stop is virtual: a stream also releases its buffer in it, so nothing after this may
            // touch buffer. It sets fadeLength to 0 as well.
            Stop();
        } else {
            // Sets the exact target, since the division in FadeTo drops a remainder.
            Check(buffer->SetVolume(fadeTarget.ToDirectSound()), "SoundImpl::Update: SetVolume failed.", kUnit,
                  __LINE__);
            fadeLength = 0;
        }
    }
    lastPosition = position;
}

}  // namespace Snd
