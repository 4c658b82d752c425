// A movie's sound track as the streaming thread decodes it: blocks of
// interleaved 16-bit PCM at one fixed format, each with the place in the movie
// where it starts, queued in order for one consumer to pull (the sound output
// that plays the movie's sound). The streaming thread never waits for the
// consumer: when more than kMaxQueuedFrames are queued the oldest blocks go.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace platform::video {

// The one format of every block: 16-bit samples, two channels, 44100 a second.
constexpr uint32_t kTrackRate = 44100;
constexpr uint32_t kTrackChannels = 2;

struct PcmBlock {
    // Where the block starts: sample frames at kTrackRate from the start of the movie.
    int64_t position = 0;
    // The first block after the movie started, was moved or lost blocks: what
    // the consumer still holds from before does not continue into this one.
    bool restart = false;
    std::vector<int16_t> samples;  // kTrackChannels values a sample frame

    uint32_t Frames() const { return static_cast<uint32_t>(samples.size() / kTrackChannels); }
};

class AudioTrack {
public:
    static constexpr uint32_t kMaxQueuedFrames = 4 * kTrackRate;

    // Consumer side, any thread: the oldest block, false when none is queued.
    bool Pull(PcmBlock& out);
    uint32_t QueuedFrames() const;

    // Producer side (the streaming thread).
    void Push(PcmBlock block);
    // Drops what is queued: the movie was moved (or started again).
    void Restart();

private:
    mutable std::mutex mutex_;
    std::deque<PcmBlock> blocks_;
    uint32_t queuedFrames_ = 0;
    bool nextRestarts_ = true;
};

}  // namespace platform::video
