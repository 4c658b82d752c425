// What in-memory and streaming sounds share: one buffer of the audio service,
// a mutex per sound, the range played, the loop and playing flags, and a fade
// taken in steps of 5000 played bytes.
//
// Lock order: the global audio mutex first, then a sound's. A sound holding its
// own mutex calls the audio manager only on the audio thread (which holds the
// global mutex for its whole pass); on any other thread it calls the manager
// before it takes its mutex or after it let it go.
#pragma once

#include "audio/sound.h"
#include "platform/audio/buffer.h"
#include "zendro/object_level_lockable.h"

#include <atomic>

namespace Snd {

class AudioManager;

// A byte count or a time worked out in double precision, truncated to 32 bits
// unsigned. What lies beyond that range stands at its end (a range or a fade
// of days of milliseconds is past the end of any sound), not wrapped round.
uint32_t TruncatedUint32(double value);

class SoundImpl : public Sound, protected Zendro::ObjectLevelLockable<SoundImpl, Zendro::Mutex> {
public:
    // Stops and releases the buffer, without the lock.
    ~SoundImpl() override;

    void Stop() override;
    bool IsPlaying() override { return playing.load(); }
    void Pause() override;
    void Resume() override;
    void SetVolume(const Volume& volume) override;
    Volume& GetVolume(Volume& out) override;
    void FadeTo(const Volume& target, uint32_t ms, bool stopAtEnd) override;
    uint32_t GetDuration() override { return duration; }
    uint32_t GetBufferBytes() override { return bufferBytes; }

    // The sound's buffer in the audio service, or null (a stream that is not
    // playing holds none). For inspection; the sound owns it.
    platform::audio::Buffer* GetBuffer() const { return buffer.Get(); }

protected:
    friend class AudioManager;
    SoundImpl(uint32_t duration, uint32_t bytesPerSecond, uint32_t bufferBytes);

    // One fade step at this position (called by Update under the lock).
    void FadeStep(uint32_t position);
    // Milliseconds as bytes of the sound, rounded down to whole frames of `block` bytes.
    uint32_t RangeBytes(uint32_t ms, uint16_t block) const;
    // Reads the buffer's status until it reports playing. The audio service
    // reports a started buffer playing to the first read after Play, so this
    // ends at once.
    void WaitUntilPlaying(const char* file);
    // The play flags Resume plays the buffer with.
    virtual uint32_t ResumeFlags() const = 0;

    platform::audio::Ref<platform::audio::Buffer> buffer;
    uint32_t duration = 0;        // ms of the whole sound
    uint32_t bytesPerSecond = 0;
    uint32_t bufferBytes = 0;
    uint32_t rangeStart = 0, rangeEnd = 0;
    bool loop = false;
    std::atomic<bool> playing{false};  // read without the lock by both threads
    int32_t fadeStep = 0;              // hundredths of a decibel per step
    Volume fadeTarget{1.0};
    uint32_t fadeLength = 0;           // bytes; 0: no fade
    uint32_t lastPosition = 0;
    uint32_t bytesAtLastStep = 0;
    uint32_t bytesFaded = 0;
    bool stopAtEnd = false;
};

// Throws the library's exception from unit `file` when `result` is a failure.
void Check(platform::audio::Result result, const char* message, const char* file, int line);

}  // namespace Snd
