// A sound held whole in one buffer of the audio service (its PCM was copied in
// when it was loaded). Clones share that buffer's bytes and play on their own.
#pragma once

#include "audio/sound_impl.h"

namespace Snd {

class InMemorySound : public SoundImpl {
public:
    InMemorySound(uint32_t duration, uint32_t bytesPerSecond, uint32_t bufferBytes, uint16_t blockAlign);

    void Update() override;
    // A Play while playing jumps to the new range start.
    void Play(uint32_t fromMs, uint32_t toMs, bool loop) override;
    // Moves to the start of the buffer (not of the range); state and range stay.
    void Reset() override;
    // The play cursor, read without the lock.
    uint32_t GetPosition() override;
    Sound* Clone() override;

private:
    uint32_t ResumeFlags() const override;

    uint16_t blockAlign;
};

}  // namespace Snd
