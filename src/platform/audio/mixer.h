// Inside the audio service: the state a device shares with its buffers and its
// output, and the mixer that sums the playing buffers into the output. One
// mutex guards all of it; the mixer takes nothing else, so an output thread
// never waits for a caller's own locks.
#pragma once

#include "platform/audio/types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::audio {

class Buffer;
class Sink;

class Mixer {
public:
    Mixer();

    // Mixes `frames` output frames at the output rate into `out`, interleaved
    // 16-bit samples of `channels` (1 or 2: the caller's own, which may still be
    // the old count while the output format changes), and moves the play
    // cursors of the buffers by what they gave.
    void Render(int16_t* out, uint32_t frames, uint32_t channels);

    // Everything below is guarded by `mutex`.
    std::mutex mutex;
    WaveFormat output{};
    Buffer* primary = nullptr;     // not owned: it clears this when it goes
    std::vector<Buffer*> live;     // every secondary buffer alive
    std::vector<Buffer*> playing;  // the secondary buffers the mixer plays
    uint32_t leadFrames = 0;       // how far the output reads ahead, output frames
    uint64_t created = 0;
    bool tap = false;

    // Guarded by `sinkMutex` (never taken by an output thread): the output,
    // told when the primary buffer's format changes.
    std::mutex sinkMutex;
    Sink* sink = nullptr;

    // The lead as bytes of a buffer's own format, whole frames.
    uint32_t LeadBytes(const Buffer& buffer) const;

private:
    // Adds `frames` output frames of one buffer to the accumulator; answers the
    // sample frames of the buffer consumed (more than its length when it looped).
    uint64_t MixBuffer(Buffer& buffer, int32_t* acc, uint32_t frames);
    void RecordTap(Buffer& buffer, uint32_t startFrame, uint64_t frames);

    std::vector<int32_t> accumulator_;  // stereo, one pair per output frame
};

// Where mixed frames go: it pulls them from the mixer at its own pace.
class Sink {
public:
    virtual ~Sink() = default;
    virtual OutputKind Kind() const = 0;
    // The output format changed: go on in it. False when it cannot.
    virtual bool Reformat(const WaveFormat& format) = 0;
};

// SDL's audio device in the output format, or null when none opens.
std::unique_ptr<Sink> OpenSdlSink(const std::shared_ptr<Mixer>& mixer);
// Consumes the output in real time and throws it away.
std::unique_ptr<Sink> OpenNullSink(const std::shared_ptr<Mixer>& mixer);
// The test's manual sink when one is active, else null.
std::unique_ptr<Sink> AttachManualSink(const std::shared_ptr<Mixer>& mixer);

// The output format a device starts with: 44100 Hz, 16 bits, stereo.
WaveFormat DefaultOutputFormat();
// Whether the primary buffer can take this format.
bool IsOutputFormat(const WaveFormat& format);

}  // namespace platform::audio
