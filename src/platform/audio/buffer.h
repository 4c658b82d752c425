// A sound buffer: the primary buffer (the output: its format and the master
// volume) or a secondary buffer of PCM bytes that the mixer plays. Secondary
// buffers have a play cursor that moves at their own rate as the output
// consumes them, a write cursor a little ahead of it, a volume and a status.
// Duplicates share their bytes. Every call is safe from any thread.
#pragma once

#include "platform/audio/ref.h"
#include "platform/audio/types.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform::audio {

class Mixer;

// The bytes a lock hands out: `first` from the offset on, and `second` from
// the start of the buffer when the locked range runs past its end.
struct LockedRegions {
    std::span<uint8_t> first;
    std::span<uint8_t> second;
};

struct Cursors {
    uint32_t play = 0;   // the next byte the mixer consumes
    uint32_t write = 0;  // where it is safe to write: the play cursor plus the mixer's lead
};

// What a test sees of a buffer.
struct BufferInfo {
    bool primary = false;
    uint32_t flags = 0;
    uint32_t bytes = 0;
    WaveFormat format{};
    int32_t volume = 0;
    bool playing = false;
    bool looping = false;
    uint32_t play = 0;
    uint32_t refs = 0;
    const void* data = nullptr;  // the bytes, shared by duplicates
};

class Buffer : public RefCounted {
public:
    // The primary buffer only: sets the output format (16-bit PCM, one or two channels).
    Result SetFormat(const WaveFormat& format);
    // Copies min(bytes, 18) bytes of the format record into `out`.
    Result GetFormat(WaveFormat& out);
    // The flags the buffer was made with and its size in bytes.
    Result GetCaps(BufferCaps& out);

    // `bytes` from `offset` (or from the write cursor), split in two at the
    // buffer's end. Fails for 0 bytes, more than the buffer, or an offset past it.
    Result Lock(uint32_t offset, uint32_t bytes, uint32_t lockFlags, LockedRegions& out);
    // Ends a lock; the regions must be ones this buffer handed out.
    Result Unlock(const LockedRegions& regions);

    // Plays from the play cursor; kPlayLooping wraps at the end, otherwise the
    // buffer stops at its end and its cursor goes back to 0. A buffer that was
    // started reports playing to the first status read after Play even when it
    // ended before that read. Play while playing only changes the looping flag.
    Result Play(uint32_t playFlags);
    // Stops where the cursor stands.
    Result Stop();
    Result GetCurrentPosition(Cursors& out);
    // Moves the play cursor (rounded down to a whole sample frame); an offset
    // at or past the end fails.
    Result SetCurrentPosition(uint32_t offset);
    // kVolumeMin .. kVolumeMax hundredths of a decibel; the value set is the value read.
    Result SetVolume(int32_t volume);
    Result GetVolume(int32_t& out);
    Result GetStatus(uint32_t& out);

    // Test hooks.
    BufferInfo Info();
    // The bytes the mixer consumed since the last call, in order, while the
    // device's tap is on.
    std::vector<uint8_t> TakeTap();

private:
    friend class Mixer;
    friend class Device;
    Buffer(std::shared_ptr<Mixer> mixer, bool primary, uint32_t flags, const WaveFormat& format,
           std::shared_ptr<std::vector<uint8_t>> data);
    ~Buffer() override;

    bool Has(uint32_t flag) const { return (flags_ & flag) != 0; }
    uint32_t Frames() const;

    const std::shared_ptr<Mixer> mixer_;
    const bool primary_;
    const uint32_t flags_;
    WaveFormat format_;
    const std::shared_ptr<std::vector<uint8_t>> data_;  // empty for the primary buffer

    // Guarded by the mixer's mutex.
    bool playing_ = false;
    bool looping_ = false;
    bool startUnseen_ = false;  // started, and no status read since
    uint32_t frame_ = 0;        // the play cursor in sample frames
    uint32_t phase_ = 0;        // how far into that frame, in 1/output rate of a frame
    int32_t volume_ = 0;
    int32_t gain_ = 1 << 15;    // the volume as a factor, 1.15 fixed point
    std::vector<uint8_t> tap_;
};

}  // namespace platform::audio
