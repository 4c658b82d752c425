// The movie's sound output: plays the AudioTrack through a looping buffer of
// the audio service (the ring) so that every sample sounds when the stream
// time reaches its place in the movie.
//
// When the ring starts, its play cursor is tied to the stream time of that
// moment; from then on a block goes into the ring where its position falls,
// the part too close to the play cursor (within twice the output's lead) is
// dropped, and what the cursor has played comes round again as silence until
// sound arrives for it. So nothing old is ever heard again, gaps in the track
// are silent, and the sound stays with the pictures. Should the ring drift
// from the stream time by more than 100 ms (the output keeps a clock of its
// own, or nothing fed it for longer than its length), it is tied to the
// stream time again just past its write cursor.
//
// The stream drives it and serialises every call with its own mutex: Start
// and Hold as the stream time runs and stops, Locate when the stream moves,
// Feed from the streaming thread while the stream runs.
#pragma once

#include "platform/audio/buffer.h"
#include "platform/video/audio_track.h"
#include "platform/video/types.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace platform::video {

class SoundRenderer {
public:
    // The shortest ring that is taken: it must hold more than the output's lead
    // and the time between two feeds.
    static constexpr uint32_t kShortestRingFrames = kTrackRate / 4;

    // InvalidArg unless `ring` is a secondary buffer of the track's format
    // (16-bit PCM, kTrackChannels, kTrackRate) of at least kShortestRingFrames.
    static Result Open(std::shared_ptr<AudioTrack> track, platform::audio::Ref<platform::audio::Buffer> ring,
                       std::unique_ptr<SoundRenderer>& out);
    // Stops the ring.
    ~SoundRenderer();
    SoundRenderer(const SoundRenderer&) = delete;
    SoundRenderer& operator=(const SoundRenderer&) = delete;

    // The stream time runs from here on: the ring starts at the next feed that
    // has sound to play.
    void Start();
    // The stream time stops: so does the ring.
    void Hold();
    // The stream moves: what was pulled belongs to the old place. A ring that
    // plays stops until the next feed after the move.
    void Locate();
    // Takes what the track holds and writes what belongs into the ring;
    // `streamTimeUs` is where the stream stands now.
    void Feed(int64_t streamTimeUs);

private:
    // A pulled block and how far it has been written (or passed by the cursor),
    // as a position in the movie.
    struct Staged {
        PcmBlock block;
        int64_t doneTo = 0;
        int64_t End() const { return block.position + block.Frames(); }
    };

    SoundRenderer(std::shared_ptr<AudioTrack> track, platform::audio::Ref<platform::audio::Buffer> ring,
                  uint32_t frames);
    void Pull();
    // Ties the play cursor to the movie's position `now` and writes the ring
    // again from ring frame `from` on (silence, then the staged sound).
    void Retie(int64_t now, int64_t from);
    // Writes the staged sound that falls between ring frames `from` and `to`.
    void WriteStaged(int64_t from, int64_t to);
    // Writes `frames` frames (at most the ring's length) at ring frame `at`:
    // `samples`, or silence when null.
    void Put(int64_t at, const int16_t* samples, int64_t frames);

    const std::shared_ptr<AudioTrack> track_;
    const platform::audio::Ref<platform::audio::Buffer> ring_;
    const uint32_t ringFrames_;
    std::deque<Staged> staged_;
    uint64_t stagedFrames_ = 0;
    bool playing_ = false;       // the ring plays (this renderer started it)
    bool startPending_ = false;  // the stream runs and the ring waits for sound to start
    // Ring frames are counted from the anchor, the ring's play cursor when it
    // last started; ring frame n lies at byte (anchor + n) x 4 of the ring.
    uint32_t anchor_ = 0;
    uint32_t lastPlay_ = 0;   // the play cursor at the last feed, frames into the ring
    int64_t played_ = 0;      // ring frames played since the anchor
    int64_t origin_ = 0;      // the movie's position at ring frame 0
    int64_t readyTo_ = 0;     // the ring holds this lap's sound or silence up to here
};

}  // namespace platform::video
