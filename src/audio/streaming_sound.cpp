/*
 * Plays a sound through a looping ring buffer that is refilled from a loader while it plays. Play
 * fills the whole ring from the range start and starts it; Update then overwrites the stretch
 * played since its last call with the next source bytes, and stops or restarts at the range end.
 * played, lastCursor and nextSourceByte advance together and must be reset together. Play resumes
 * the loader and takes a ring; Stop suspends the one and lets go of the other.
 */
#include "audio/streaming_sound.h"

#include "audio/audio_manager.h"
#include "zendro/exception.h"

#include <algorithm>
#include <cstring>

namespace Snd {

namespace {
constexpr const char* kUnit = "streamingsound";
}

using namespace platform::audio;

namespace {

// An idle ring of the format from the pool, else a new one.
Ref<Buffer> RingFor(const WaveFormat& format) {
    AudioManager* manager = AudioManager::Instance();
    Ref<Buffer> ring = manager->QuerySoundBuffer(format.channels, format.samplesPerSec, format.bitsPerSample);
    if (!ring) ring = manager->AddSoundBuffer(format.channels, format.samplesPerSec, format.bitsPerSample);
    return ring;
}

}  // namespace

StreamingSound::StreamingSound(SoundLoader* ownLoader, uint32_t duration, uint32_t bytesPerSecond,
                               uint32_t bufferBytes)
    : SoundImpl(duration, bytesPerSecond, bufferBytes), loader(ownLoader) {
    if (!loader) Zendro::ThrowException(0, "StreamingSound::StreamingSound: Bad pointer.", kUnit, __LINE__);
}

StreamingSound::~StreamingSound() { loader.reset(); }

// Without a loader the answer is 0, which RangeBytes takes as no rounding.
uint16_t StreamingSound::BlockAlign() const { return loader ? loader->GetFormat()->blockAlign : 0; }

// Loops even when the sound does not: the cursor goes round the ring many times in a long sound,
// and Update decides where it ends.
uint32_t StreamingSound::ResumeFlags() const { return kPlayLooping; }

// source and end are bytes of the PCM (an end of 0 means none), while offset and count lie in the
// ring. Callers split a stretch that crosses the ring's end, so the first region is the one to
// fill.
void StreamingSound::Fill(uint32_t source, uint32_t offset, uint32_t count, uint32_t end) {
    LockedRegions regions;
    Check(buffer->Lock(offset, count, 0, regions), "StreamingSound::Update: Lock failed.", kUnit, __LINE__);
    uint8_t* bytes = regions.first.data();
    const uint32_t length = static_cast<uint32_t>(regions.first.size());
    const WaveFormat& format = *loader->GetFormat();
    // 8-bit PCM is unsigned with its middle at 0x80; 16-bit PCM is signed around 0.
    const uint8_t silence = format.bitsPerSample == 8 ? 0x80 : 0;
    const uint32_t size = loader->GetSize();
    // Keeps the seek inside the PCM, since a loader may throw for an offset at or past its size.
    if (source < size) {
        loader->Seek(source);
        const uint32_t wanted = std::min(length, size - source);
        const uint32_t got = std::min(loader->Read(bytes, wanted), wanted);
        if (got < length) {
            std::memset(bytes + got, silence, length - got);
        } else if (end > 0 && source + got > end) {
            // With source 5000, 1000 bytes read and end 5600, the last 400 bytes become silence. A
            // source already beyond the end gives more than length, hence the minimum.
            uint32_t past = std::min(length, source + got - end);
            if (format.blockAlign) past -= past % format.blockAlign;
            std::memset(bytes + length - past, silence, past);
        }
    } else {
        std::memset(bytes, silence, length);
    }
    Check(buffer->Unlock(regions), "", kUnit, __LINE__);
}

void StreamingSound::Play(uint32_t fromMs, uint32_t toMs, bool loopRange) {
    // Ends any fade and lets go of the old ring before another is asked for. It also throws when
    // there is no loader, so the next line can dereference it.
    Stop();
    // The ring is asked for before the lock (lock order: the manager first).
    Ref<Buffer> ring = RingFor(*loader->GetFormat());
    if (!ring) Zendro::ThrowException(0, "StreamingSound::Play: Buffer not initialized", kUnit, __LINE__);
    {
        Lock lock(*this);
        buffer = std::move(ring);
        const uint16_t block = BlockAlign();
        rangeStart = RangeBytes(fromMs, block);
        rangeEnd = RangeBytes(toMs == 0 ? duration : toMs, block);
        Check(buffer->SetCurrentPosition(0), "", kUnit, __LINE__);
        loop = loopRange;
        if (!loader) Zendro::ThrowException(0, "There are no loader", kUnit, __LINE__);
        // Stop suspended the loader, and Fill needs it open.
        loader->Resume();
        // A ring from the pool may still hold another stream's bytes, so all of it is overwritten
        // before it starts.
        Fill(rangeStart, 0, bufferBytes, rangeEnd);
        played = 0;
        lastCursor = 0;
        // This may lie past the end of the sound; Fill then writes silence.
        nextSourceByte = rangeStart + bufferBytes;
        // The ring always loops; the range end is watched by Update.
        Check(buffer->Play(kPlayLooping), "", kUnit, __LINE__);
        WaitUntilPlaying(kUnit);
        playing = true;
    }
    AudioManager::Instance()->AddPlayingSound(this);
}

void StreamingSound::Update() {
    if (!playing) return;
    Lock lock(*this);
    // Stopped while this thread waited for the lock: nothing to refill.
    if (!playing) return;
    if (!buffer) {
        // Only here, on the audio thread under the global mutex, may a stream ask
        // for a ring while it holds its own lock.
        buffer = RingFor(*loader->GetFormat());
        if (!buffer) Zendro::ThrowException(0, "StreamingSound::Update: Buffer not initialized", kUnit, __LINE__);
    }
    Cursors cursors;
    Check(buffer->GetCurrentPosition(cursors), "", kUnit, __LINE__);
    const uint32_t cursor = cursors.play;
    const uint32_t ring = bufferBytes;
    // The cursor went round: in a ring of 10000 bytes, going from 9000 to 500 counts 1500 played
    // bytes and refills 1000 at 9000, then 500 at 0. A full lap between two calls cannot be seen,
    // so Update must come more often than the ring lasts.
    if (cursor < lastCursor) {
        played += ring - lastCursor + cursor;
        if (ring - lastCursor > 0) {
            Fill(nextSourceByte, lastCursor, ring - lastCursor, rangeEnd);
            nextSourceByte += ring - lastCursor;
        }
        if (cursor > 0) {
            Fill(nextSourceByte, 0, cursor, rangeEnd);
            nextSourceByte += cursor;
        }
    } else {
        played += cursor - lastCursor;
        if (cursor - lastCursor > 0) {
            Fill(nextSourceByte, lastCursor, cursor - lastCursor, rangeEnd);
            nextSourceByte += cursor - lastCursor;
        }
    }
    lastCursor = cursor;
    if (rangeEnd > 0 && played >= rangeEnd - rangeStart) {
        if (!loop) {
            Stop();
            return;
        }
        // The fade counts the bytes played up to the restart, then goes on from 0.
        const uint32_t playedToEnd = played;
        Reset();
        FadeStep(playedToEnd);
        // played is back at 0. With the old count left here, the next FadeStep would take the
        // smaller position for a turn of the buffer.
        lastPosition = 0;
        return;
    }
    FadeStep(played);
}

void StreamingSound::Reset() {
    Lock lock(*this);
    if (!buffer) return;
    Check(buffer->Stop(), "StreamingSound::Update: Stop failed.", kUnit, __LINE__);
    if (!loader) Zendro::ThrowException(0, "There are no loader", kUnit, __LINE__);
    // Fill seeks for itself, so the position the loader resumes at does not matter.
    loader->Resume();
    Fill(rangeStart, 0, bufferBytes, rangeEnd);
    nextSourceByte = rangeStart + bufferBytes;
    played = 0;
    lastCursor = 0;
    Check(buffer->SetCurrentPosition(0), "StreamingSound::Update: SetCurrentPosition failed.", kUnit, __LINE__);
    // The ring was halted above for the refill, so a playing stream has to be started again.
    if (playing) {
        buffer->Play(kPlayLooping);
    } else {
        loader->Suspend();
    }
}

void StreamingSound::Stop() {
    Lock lock(*this);
    if (!loader) Zendro::ThrowException(0, "There are no loader", kUnit, __LINE__);
    loader->Suspend();
    // Needs the buffer to stop and rewind it, so it comes before the release.
    SoundImpl::Stop();
    // The pool keeps its own reference: the ring is idle for the next stream of its format.
    buffer.Reset();
}

uint32_t StreamingSound::GetPosition() {
    Lock lock(*this);
    // Counted from the range start: a Play from 2000 ms begins at 0. Stop leaves the count
    // standing until the next Play.
    return played;
}

Sound* StreamingSound::Clone() {
    AudioManager* manager = AudioManager::Instance();
    StreamingSound* clone;
    {
        Lock lock(*this);
        std::unique_ptr<SoundLoader> own(loader->Clone());
        clone = new StreamingSound(own.get(), duration, bytesPerSecond, bufferBytes);
        // Until the constructor has returned, own frees the loader if the allocation fails; from
        // here the clone owns it.
        own.release();
    }
    manager->AddSound(clone);
    return clone;
}

}  // namespace Snd
