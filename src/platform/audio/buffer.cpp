/*
 * Implements the control side of a sound buffer: callers change cursor, volume and play state
 * here, under the mutex of the mixer that shares this state. Play and Stop enter a secondary
 * buffer in the mixer's list of playing buffers and take it out. The primary buffer holds no bytes
 * and stands for the mixer's output, so calls that need bytes or a cursor refuse it or report
 * zeros. Calls that return a Result first ask for an injected failure, before they change any
 * buffer state.
 */
#include "platform/audio/buffer.h"

#include "platform/audio/failures.h"
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::audio {

namespace {

// Volume is in hundredths of a decibel, so the factor is 10^(volume / 2000) scaled by 32768: -600
// gives about 0.501, stored as 16423. The two ends are handled apart, so the minimum is exact
// silence instead of a tiny gain.
int32_t GainOf(int32_t volume) {
    if (volume <= kVolumeMin) return 0;
    if (volume >= kVolumeMax) return 1 << 15;
    return static_cast<int32_t>(std::lround(std::pow(10.0, volume / 2000.0) * 32768.0));
}

bool Inside(std::span<uint8_t> region, const std::vector<uint8_t>& data) {
    if (region.empty()) return true;
    const uint8_t* begin = data.data();
    return region.data() >= begin && region.data() + region.size() <= begin + data.size();
}

}  // namespace

Buffer::Buffer(std::shared_ptr<Mixer> mixer, bool primary, uint32_t flags, const WaveFormat& format,
               std::shared_ptr<std::vector<uint8_t>> data)
    : mixer_(std::move(mixer)), primary_(primary), flags_(flags), format_(format), data_(std::move(data)) {}

Buffer::~Buffer() {
    // The mixer's lists hold plain pointers, so the buffer has to leave them under the mutex
    // before its memory goes.
    std::lock_guard lock(mixer_->mutex);
    if (primary_) {
        if (mixer_->primary == this) mixer_->primary = nullptr;
        return;
    }
    std::erase(mixer_->live, this);
    std::erase(mixer_->playing, this);
}

uint32_t Buffer::Frames() const {
    return static_cast<uint32_t>(data_->size() / format_.blockAlign);
}

Result Buffer::SetFormat(const WaveFormat& format) {
    if (const Result failure = TakeInjectedFailure(Call::SetFormat, this); Failed(failure)) return failure;
    if (!primary_) return Result::InvalidCall;
    if (!IsOutputFormat(format)) return Result::BadFormat;
    // Held for the whole change, so two format changes cannot interleave and the device cannot
    // withdraw the sink midway. It is taken before the mixer's mutex.
    std::lock_guard sinkLock(mixer_->sinkMutex);
    WaveFormat old;
    {
        std::lock_guard lock(mixer_->mutex);
        old = mixer_->output;
        if (std::memcmp(&old, &format, sizeof format) == 0) return Result::Ok;
        mixer_->output = format;
    }
    // The output follows outside the mixer's mutex: an output thread may be
    // waiting for it to deliver its last frames (in its own channel count).
    if (mixer_->sink && !mixer_->sink->Reformat(format)) {
        {
            std::lock_guard lock(mixer_->mutex);
            mixer_->output = old;
        }
        mixer_->sink->Reformat(old);
        return Result::BadFormat;
    }
    return Result::Ok;
}

Result Buffer::GetFormat(WaveFormat& out) {
    if (const Result failure = TakeInjectedFailure(Call::GetFormat, this); Failed(failure)) return failure;
    std::lock_guard lock(mixer_->mutex);
    // The primary buffer reports the mixer's current output, not the format it was made with,
    // which a later SetFormat leaves unchanged.
    out = primary_ ? mixer_->output : format_;
    return Result::Ok;
}

Result Buffer::GetCaps(BufferCaps& out) {
    if (const Result failure = TakeInjectedFailure(Call::GetCaps, this); Failed(failure)) return failure;
    out.flags = flags_;
    out.bytes = primary_ ? 0 : static_cast<uint32_t>(data_->size());
    return Result::Ok;
}

Result Buffer::Lock(uint32_t offset, uint32_t bytes, uint32_t lockFlags, LockedRegions& out) {
    out = {};
    if (const Result failure = TakeInjectedFailure(Call::Lock, this); Failed(failure)) return failure;
    if (primary_) return Result::InvalidCall;
    std::lock_guard lock(mixer_->mutex);
    const uint32_t size = static_cast<uint32_t>(data_->size());
    if (lockFlags & kLockFromWriteCursor) {
        const uint32_t play = frame_ * format_.blockAlign;
        // The caller's offset is replaced here. The sum can pass the end, so it wraps: size 1000,
        // play 900 and a lead of 200 give 100.
        offset = playing_ ? (play + mixer_->LeadBytes(*this)) % size : play;
    }
    if (bytes == 0 || bytes > size || offset >= size) return Result::InvalidParam;
    // With size 1000, offset 900 and 300 bytes, the first region takes the 100 bytes up to the end
    // and the second the 200 from the start.
    const uint32_t first = std::min(bytes, size - offset);
    out.first = std::span<uint8_t>(data_->data() + offset, first);
    if (first < bytes) out.second = std::span<uint8_t>(data_->data(), bytes - first);
    return Result::Ok;
}

Result Buffer::Unlock(const LockedRegions& regions) {
    if (const Result failure = TakeInjectedFailure(Call::Unlock, this); Failed(failure)) return failure;
    if (primary_) return Result::InvalidCall;
    // The mutex orders the writes made under the lock before the mixer's next reads.
    std::lock_guard lock(mixer_->mutex);
    if (!Inside(regions.first, *data_) || !Inside(regions.second, *data_)) return Result::InvalidParam;
    return Result::Ok;
}

Result Buffer::Play(uint32_t playFlags) {
    if (const Result failure = TakeInjectedFailure(Call::Play, this); Failed(failure)) return failure;
    std::lock_guard lock(mixer_->mutex);
    looping_ = (playFlags & kPlayLooping) != 0;
    // The buffer joins the list only when it was stopped, which keeps it there once however often
    // Play is called. The cursor is not touched, so playing resumes where Stop left it.
    if (!playing_) {
        playing_ = true;
        if (!primary_) mixer_->playing.push_back(this);
    }
    startUnseen_ = true;
    return Result::Ok;
}

Result Buffer::Stop() {
    if (const Result failure = TakeInjectedFailure(Call::Stop, this); Failed(failure)) return failure;
    std::lock_guard lock(mixer_->mutex);
    playing_ = false;
    // Without this, a status read after Stop could still report a start that had not been seen.
    startUnseen_ = false;
    if (!primary_) std::erase(mixer_->playing, this);
    return Result::Ok;
}

Result Buffer::GetCurrentPosition(Cursors& out) {
    if (const Result failure = TakeInjectedFailure(Call::GetCurrentPosition, this); Failed(failure)) return failure;
    std::lock_guard lock(mixer_->mutex);
    if (primary_) {
        out = {};
        return Result::Ok;
    }
    const uint32_t size = static_cast<uint32_t>(data_->size());
    out.play = frame_ * format_.blockAlign;
    out.write = playing_ ? (out.play + mixer_->LeadBytes(*this)) % size : out.play;
    return Result::Ok;
}

Result Buffer::SetCurrentPosition(uint32_t offset) {
    if (const Result failure = TakeInjectedFailure(Call::SetCurrentPosition, this); Failed(failure)) return failure;
    if (primary_) return Result::InvalidCall;
    std::lock_guard lock(mixer_->mutex);
    if (offset >= data_->size()) return Result::InvalidParam;
    // The division drops a partial frame: with 4-byte frames, offset 10 becomes frame 2, byte 8.
    // The fraction in phase_ belonged to the old position and is cleared.
    frame_ = offset / format_.blockAlign;
    phase_ = 0;
    return Result::Ok;
}

Result Buffer::SetVolume(int32_t volume) {
    if (const Result failure = TakeInjectedFailure(Call::SetVolume, this); Failed(failure)) return failure;
    if (!Has(flags::kCtrlVolume)) return Result::ControlUnavailable;
    if (volume < kVolumeMin || volume > kVolumeMax) return Result::InvalidParam;
    const int32_t gain = GainOf(volume);
    std::lock_guard lock(mixer_->mutex);
    volume_ = volume;
    gain_ = gain;
    return Result::Ok;
}

Result Buffer::GetVolume(int32_t& out) {
    if (const Result failure = TakeInjectedFailure(Call::GetVolume, this); Failed(failure)) return failure;
    if (!Has(flags::kCtrlVolume)) return Result::ControlUnavailable;
    std::lock_guard lock(mixer_->mutex);
    out = volume_;
    return Result::Ok;
}

Result Buffer::GetStatus(uint32_t& out) {
    if (const Result failure = TakeInjectedFailure(Call::GetStatus, this); Failed(failure)) return failure;
    std::lock_guard lock(mixer_->mutex);
    out = 0;
    if (playing_ || startUnseen_) out |= kStatusPlaying | (looping_ ? kStatusLooping : 0);
    // Reading the status uses up the pending start: a sound that ended before the first read shows
    // as playing once, then as stopped.
    startUnseen_ = false;
    return Result::Ok;
}

BufferInfo Buffer::Info() {
    std::lock_guard lock(mixer_->mutex);
    BufferInfo info;
    info.primary = primary_;
    info.flags = flags_;
    info.bytes = static_cast<uint32_t>(data_->size());
    info.format = primary_ ? mixer_->output : format_;
    info.volume = volume_;
    // The plain state: a pending start is neither reported nor used up here, unlike in GetStatus.
    info.playing = playing_;
    info.looping = looping_;
    info.play = primary_ ? 0 : frame_ * format_.blockAlign;
    info.refs = RefCount();
    info.data = data_->data();
    return info;
}

std::vector<uint8_t> Buffer::TakeTap() {
    std::lock_guard lock(mixer_->mutex);
    return std::exchange(tap_, {});
}

}  // namespace platform::audio
