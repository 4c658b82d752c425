/*
 * Plays a sound whose bytes already lie whole in its buffer, so it only has to place the cursor
 * and watch it. Play turns the range into byte offsets, starts the buffer and registers the sound
 * with the audio manager. Update then compares the cursor with the range end, jumps back or stops
 * there, and hands the cursor to FadeStep.
 */
#include "audio/in_memory_sound.h"

#include "audio/audio_manager.h"
#include "zendro/exception.h"

namespace Snd {

namespace {
constexpr const char* kUnit = "inmemorysound";
}

using namespace platform::audio;

InMemorySound::InMemorySound(uint32_t duration, uint32_t bytesPerSecond, uint32_t bufferBytes, uint16_t blockAlign)
    : SoundImpl(duration, bytesPerSecond, bufferBytes), blockAlign(blockAlign) {}

uint32_t InMemorySound::ResumeFlags() const { return loop ? kPlayLooping : 0; }

void InMemorySound::Play(uint32_t fromMs, uint32_t toMs, bool loopRange) {
    {
        Lock lock(*this);
        if (!buffer) Zendro::ThrowException(0, "InMemorySound::Play: Buffer not initialized", kUnit, __LINE__);
        rangeStart = RangeBytes(fromMs, blockAlign);
        // A sound of 0 ms played to its end leaves rangeEnd at 0, which Update takes as no end to
        // watch.
        rangeEnd = RangeBytes(toMs == 0 ? duration : toMs, blockAlign);
        Check(buffer->SetCurrentPosition(rangeStart), "InMemorySound::Play: SetCurrentPosition failed.", kUnit,
              __LINE__);
        loop = loopRange;
        // The whole buffer loops; the range end is watched by Update.
        Check(buffer->Play(loop ? kPlayLooping : 0), "InMemorySound::Play: Play failed.", kUnit, __LINE__);
        WaitUntilPlaying(kUnit);
        playing = true;
    }
    // Called after the lock is let go, because the global audio mutex comes before a sound's in
    // the lock order.
    AudioManager::Instance()->AddPlayingSound(this);
}

void InMemorySound::Update() {
    if (!playing) return;
    Lock lock(*this);
    if (!buffer) Zendro::ThrowException(0, "InMemorySound::Update: Buffer not initialized", kUnit, __LINE__);
    Cursors cursors;
    Check(buffer->GetCurrentPosition(cursors), "InMemorySound::Update: GetCurrentPosition failed.", kUnit, __LINE__);
    const uint32_t cursor = cursors.play;
    bool jumpedBack = false;
    if (rangeEnd > 0 && cursor > rangeEnd) {
        if (loop) {
            Check(buffer->SetCurrentPosition(rangeStart), "InMemorySound::Update: SetCurrentPosition failed.", kUnit,
                  __LINE__);
            jumpedBack = true;
        } else {
            Check(buffer->Stop(), "", kUnit, __LINE__);
            Check(buffer->SetCurrentPosition(0), "InMemorySound::Update: SetCurrentPosition failed.", kUnit, __LINE__);
            playing = false;
        }
    }
    uint32_t status = 0;
    Check(buffer->GetStatus(status), "InMemorySound::Update: GetStatus failed.", kUnit, __LINE__);
    // Following the buffer's own status also ends playing when the buffer stopped without the
    // cursor passing rangeEnd, as when the range is the whole buffer.
    playing = (status & kStatusPlaying) != 0;
    FadeStep(cursor);
    // After the jump the fade counts on from the range start, not round the
    // buffer (which would count the bytes skipped as played).
    if (jumpedBack) lastPosition = rangeStart;
}

void InMemorySound::Reset() {
    Lock lock(*this);
    if (!buffer) Zendro::ThrowException(0, "InMemorySound::Reset: Buffer not initialized", kUnit, __LINE__);
    Check(buffer->SetCurrentPosition(0), "", kUnit, __LINE__);
}

uint32_t InMemorySound::GetPosition() {
    if (!buffer) Zendro::ThrowException(0, "InMemorySound::GetPosition: Buffer not initialized", kUnit, __LINE__);
    Cursors cursors;
    Check(buffer->GetCurrentPosition(cursors), "", kUnit, __LINE__);
    return cursors.play;
}

Sound* InMemorySound::Clone() {
    AudioManager* manager = AudioManager::Instance();
    InMemorySound* clone;
    {
        // The lock covers only the copying of the sizes; the manager is called once it is
        // released. Range, loop flag and fade are not copied, so the clone starts with their
        // defaults.
        Lock lock(*this);
        clone = new InMemorySound(duration, bytesPerSecond, bufferBytes, blockAlign);
    }
    try {
        manager->DuplicateDSBuffer(buffer.Get(), clone->buffer);
    } catch (...) {
        // The manager does not have the clone until AddSound, so a failed duplication must free it
        // here.
        delete clone;
        throw;
    }
    manager->AddSound(clone);
    return clone;
}

}  // namespace Snd
