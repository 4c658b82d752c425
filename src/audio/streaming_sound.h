// A sound that never holds its whole PCM: it plays through a ring, a looping
// buffer of 3 seconds of its format taken from the audio manager's pool when it
// starts and given back when it stops, and the audio thread refills the ring
// behind the play cursor with exactly the bytes played since the last update.
// So the ring always holds the next 3 seconds of the range ahead of the
// cursor (silence past the range end or the data end).
#pragma once

#include "audio/sound_impl.h"
#include "audio/sound_loader.h"

#include <memory>

namespace Snd {

class StreamingSound : public SoundImpl {
public:
    // Takes ownership of `loader`, which may not be null.
    StreamingSound(SoundLoader* loader, uint32_t duration, uint32_t bytesPerSecond, uint32_t bufferBytes);
    // Deletes the loader, then releases the ring.
    ~StreamingSound() override;

    void Update() override;
    void Play(uint32_t fromMs, uint32_t toMs, bool loop) override;
    // Suspends the loader and gives the ring back to the pool.
    void Stop() override;
    // Refills the whole ring from the range start and starts again from there.
    void Reset() override;
    // Bytes played since Play or the last rewind.
    uint32_t GetPosition() override;
    // A stream of the same file with no ring until it plays.
    Sound* Clone() override;

private:
    uint32_t ResumeFlags() const override;
    // Writes `count` bytes at `offset` of the ring (a region that does not run
    // past its end) from source byte `source`; silence past the data end, and
    // past `end` when that falls inside what was read.
    void Fill(uint32_t source, uint32_t offset, uint32_t count, uint32_t end);
    uint16_t BlockAlign() const;

    uint32_t played = 0;
    uint32_t lastCursor = 0;
    uint32_t nextSourceByte = 0;
    std::unique_ptr<SoundLoader> loader;
};

}  // namespace Snd
