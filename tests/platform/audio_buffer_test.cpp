// Sound buffers: formats, locks, cursors, status, volume, duplicates and
// reference counts, and the failures tests can inject.
#include "audio_test_device.h"

namespace {

using namespace audio_test;

// Each case spoils one thing, so its result can be tied to that fault. Faults in the format give
// BadFormat, while a bad size gives InvalidParam, or OutOfMemory above the limit.
TEST_F(AudioDeviceTest, SecondaryBuffersArePcmOfWholeFrames) {
    struct Case {
        const char* what;
        WaveFormat format;
        uint32_t bytes;
        Result result;
    };
    WaveFormat adpcm = Pcm(11025, 16, 1);
    adpcm.formatTag = 2;
    // Pcm gives 4 bytes a frame and 176400 bytes a second here. Only the block size is changed, so
    // the refusal comes from its disagreement with 16 bits times two channels; the next case does
    // the same to the average.
    WaveFormat wrongBlock = Pcm(44100, 16, 2);
    wrongBlock.blockAlign = 2;
    WaveFormat wrongAverage = Pcm(44100, 16, 2);
    wrongAverage.avgBytesPerSec = 1000;
    WaveFormat extra = Pcm(44100, 16, 2);
    extra.extraSize = 18;  // ignored for PCM
    // The sizes are chosen against the 4-byte stereo frame: 402 bytes is 100 frames and 2 bytes
    // over, whereas the size past the limit adds one full frame.
    const Case cases[] = {
        {"8-bit mono", Pcm(8000, 8, 1), 100, Result::Ok},
        {"extra size", extra, 400, Result::Ok},
        {"not PCM", adpcm, 200, Result::BadFormat},
        {"three channels", Pcm(44100, 16, 3), 600, Result::BadFormat},
        {"24 bits", Pcm(44100, 24, 2), 600, Result::BadFormat},
        {"rate too low", Pcm(500, 16, 2), 400, Result::BadFormat},
        {"block alignment", wrongBlock, 400, Result::BadFormat},
        {"average bytes", wrongAverage, 400, Result::BadFormat},
        {"no bytes", Pcm(44100, 16, 2), 0, Result::InvalidParam},
        {"part of a frame", Pcm(44100, 16, 2), 402, Result::InvalidParam},
        {"too large", Pcm(44100, 16, 2), kMaxBufferBytes + 4, Result::OutOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferDesc desc{kSecondaryFlags, c.bytes, &c.format};
        Ref<Buffer> buffer;
        EXPECT_EQ(device->CreateSoundBuffer(desc, buffer), c.result);
        // A refused creation must leave the reference empty, so callers can test either the result
        // or the reference.
        EXPECT_EQ(static_cast<bool>(buffer), c.result == Result::Ok);
    }
    // A secondary buffer has no default format, so a null pointer is refused like a bad one.
    BufferDesc noFormat{kSecondaryFlags, 400, nullptr};
    Ref<Buffer> buffer;
    EXPECT_EQ(device->CreateSoundBuffer(noFormat, buffer), Result::BadFormat);
}

TEST_F(AudioDeviceTest, NewBytesAreSilenceOfTheirWidth) {
    // 8-bit samples are unsigned with their middle at 0x80, 16-bit samples are signed around 0.
    // Zero bytes in a new 8-bit buffer would be full negative swing, not silence.
    for (uint16_t bits : {8, 16}) {
        Ref<Buffer> buffer = Make(Pcm(22050, bits, 1), 8);
        LockedRegions regions;
        ASSERT_EQ(buffer->Lock(0, 8, 0, regions), Result::Ok);
        for (uint8_t byte : regions.first) EXPECT_EQ(byte, bits == 8 ? 0x80 : 0);
    }
}

TEST_F(AudioDeviceTest, LocksSplitAtTheEndAndStartAtTheWriteCursorOnRequest) {
    Ref<Buffer> buffer = Make(Pcm(44100, 16, 2), 4000);
    const uint8_t* start = static_cast<const uint8_t*>(buffer->Info().data);
    LockedRegions regions;
    // 3000 + 2000 runs 1000 bytes past the end of 4000, so the first part covers 3000 to 3999 and
    // the second wraps to 0 to 999.
    ASSERT_EQ(buffer->Lock(3000, 2000, 0, regions), Result::Ok);
    EXPECT_EQ(regions.first.data(), start + 3000);
    EXPECT_EQ(regions.first.size(), 1000u);
    EXPECT_EQ(regions.second.data(), start);
    EXPECT_EQ(regions.second.size(), 1000u);
    EXPECT_EQ(buffer->Unlock(regions), Result::Ok);

    // A buffer that never played has its write cursor at 0: the whole buffer in one part.
    ASSERT_EQ(buffer->Lock(1234, 4000, kLockFromWriteCursor, regions), Result::Ok);
    // The flag overrides the offset. Had 1234 counted, the first part would start there and hold
    // only 2766 bytes, with the rest in the second.
    EXPECT_EQ(regions.first.data(), start);
    EXPECT_EQ(regions.first.size(), 4000u);
    EXPECT_TRUE(regions.second.empty());

    // Playing, the write cursor leads the play cursor by the output's lead (441 frames here).
    ASSERT_EQ(buffer->Play(kPlayLooping), Result::Ok);
    // 100 frames of 4 bytes put the play cursor at 400; the lead of 441 frames adds 1764 bytes, so
    // the write cursor stands at 2164.
    sink.Render(100);
    Cursors cursors;
    ASSERT_EQ(buffer->GetCurrentPosition(cursors), Result::Ok);
    EXPECT_EQ(cursors.play, 400u);
    EXPECT_EQ(cursors.write, 400u + 441 * 4);
    ASSERT_EQ(buffer->Lock(0, 4, kLockFromWriteCursor, regions), Result::Ok);
    EXPECT_EQ(regions.first.data(), start + cursors.write);

    // In turn: no bytes, more bytes than the buffer holds, and an offset equal to the size, which
    // is already outside. The regions still hold the last good lock, so the check for emptiness
    // shows that a failed lock clears them.
    for (auto [offset, bytes] : {std::pair{0u, 0u}, {0u, 4004u}, {4000u, 4u}}) {
        EXPECT_EQ(buffer->Lock(offset, bytes, 0, regions), Result::InvalidParam);
        EXPECT_TRUE(regions.first.empty());
    }
    // Unlock takes back only memory of the buffer itself; a span from elsewhere is refused.
    uint8_t elsewhere[4];
    EXPECT_EQ(buffer->Unlock({std::span<uint8_t>(elsewhere, 4), {}}), Result::InvalidParam);
    // The primary buffer gives no access to its bytes, and says so with InvalidCall even though
    // the range is a plain one.
    EXPECT_EQ(primary->Lock(0, 4, 0, regions), Result::InvalidCall);
}

TEST_F(AudioDeviceTest, PositionsAreWholeFramesInsideTheBuffer) {
    Ref<Buffer> buffer = Make(Pcm(44100, 16, 2), 4000);
    // Positions are in bytes and round down to a frame: 1003 / 4 is 250 whole frames, so the
    // cursor lands on 1000. Starting mid-frame would mix up the halves of samples and the
    // channels.
    ASSERT_EQ(buffer->SetCurrentPosition(1003), Result::Ok);
    EXPECT_EQ(PlayCursor(*buffer), 1000u);
    // The size itself is no valid position, and a refused call leaves the cursor where it was.
    EXPECT_EQ(buffer->SetCurrentPosition(4000), Result::InvalidParam);
    EXPECT_EQ(PlayCursor(*buffer), 1000u);
    // Stop keeps the cursor; Play goes on from it.
    ASSERT_EQ(buffer->Play(0), Result::Ok);
    // These 10 frames move the cursor by 40 bytes to 1040; the 10 rendered after the stop must add
    // nothing.
    sink.Render(10);
    ASSERT_EQ(buffer->Stop(), Result::Ok);
    sink.Render(10);
    EXPECT_EQ(PlayCursor(*buffer), 1040u);
}

TEST_F(AudioDeviceTest, AStartedBufferReportsPlayingToTheFirstStatusRead) {
    // 40 bytes are 10 frames, far fewer than the 100 rendered below, so the buffer has ended
    // before its status is read.
    Ref<Buffer> buffer = Make(Pcm(44100, 16, 2), 40);
    ASSERT_EQ(buffer->Play(0), Result::Ok);
    sink.Render(100);  // it ends before anyone looks
    uint32_t status = 0;
    // The first read after Play still reports playing, so a caller polling for the end can't miss
    // a very short sound. That read uses up the report, and the second one tells the real state.
    ASSERT_EQ(buffer->GetStatus(status), Result::Ok);
    EXPECT_EQ(status, kStatusPlaying);
    ASSERT_EQ(buffer->GetStatus(status), Result::Ok);
    EXPECT_EQ(status, 0u);
    // A stop before the read is seen as a stop.
    ASSERT_EQ(buffer->Play(0), Result::Ok);
    ASSERT_EQ(buffer->Stop(), Result::Ok);
    ASSERT_EQ(buffer->GetStatus(status), Result::Ok);
    EXPECT_EQ(status, 0u);
}

TEST_F(AudioDeviceTest, VolumesAreKeptExactlyWithinTheirRange) {
    Ref<Buffer> buffer = Make(Pcm(44100, 16, 2), 40);
    // Starting from 1, which is outside the range, shows that GetVolume really wrote the default
    // of 0.
    int32_t volume = 1;
    ASSERT_EQ(buffer->GetVolume(volume), Result::Ok);
    EXPECT_EQ(volume, 0);
    // Both ends of the range, -10000 and 0, are valid and come back unrounded; one step beyond
    // either end is refused below.
    for (int32_t set : {-602, -10000, 0, -1}) {
        ASSERT_EQ(buffer->SetVolume(set), Result::Ok);
        ASSERT_EQ(buffer->GetVolume(volume), Result::Ok);
        EXPECT_EQ(volume, set);
    }
    EXPECT_EQ(buffer->SetVolume(1), Result::InvalidParam);
    EXPECT_EQ(buffer->SetVolume(-10001), Result::InvalidParam);
    // Without the volume control flag at creation, reading the volume is refused as well as
    // setting it.
    Ref<Buffer> fixed = Make(Pcm(44100, 16, 2), 40, flags::kLocSoftware);
    EXPECT_EQ(fixed->SetVolume(-100), Result::ControlUnavailable);
    EXPECT_EQ(fixed->GetVolume(volume), Result::ControlUnavailable);
}

TEST_F(AudioDeviceTest, DuplicatesShareBytesAndPlayOnTheirOwn) {
    Ref<Buffer> source = MakeWith(Pcm(44100, 16, 1), Bytes16({1000, 2000, 3000, 4000}));
    ASSERT_EQ(source->SetVolume(-1204), Result::Ok);
    Ref<Buffer> first, second;
    ASSERT_EQ(device->DuplicateSoundBuffer(source.Get(), first), Result::Ok);
    ASSERT_EQ(device->DuplicateSoundBuffer(source.Get(), second), Result::Ok);
    // The same data pointer proves that the samples are shared, not copied. The volume is taken
    // over from the source at this moment and is separate afterwards.
    EXPECT_EQ(first->Info().data, source->Info().data);
    EXPECT_EQ(first->Info().volume, -1204);
    // The source and its two duplicates are counted; the primary buffer is not.
    EXPECT_EQ(device->CreatedBuffers(), 3u);

    // The bytes outlive the buffer they were loaded into.
    source.Reset();
    EXPECT_EQ(device->LiveBuffers(), 2u);
    ASSERT_EQ(first->SetVolume(0), Result::Ok);
    ASSERT_EQ(second->SetVolume(-10000), Result::Ok);
    ASSERT_EQ(first->Play(0), Result::Ok);
    // Two frames bring the first duplicate to the sample 3000.
    sink.Render(2);
    // Byte 4 is frame 2 in 16-bit mono, so the second duplicate joins at the same sample. The sums
    // 6000 and 8000 each appear twice because mono feeds both output channels.
    ASSERT_EQ(second->SetCurrentPosition(4), Result::Ok);
    ASSERT_EQ(second->SetVolume(0), Result::Ok);
    ASSERT_EQ(second->Play(0), Result::Ok);
    EXPECT_EQ(sink.Render(2), (std::vector<int16_t>{3000 + 3000, 3000 + 3000, 4000 + 4000, 4000 + 4000}));

    Ref<Buffer> none;
    // The primary buffer and a null source can't be duplicated.
    EXPECT_EQ(device->DuplicateSoundBuffer(primary.Get(), none), Result::InvalidParam);
    EXPECT_EQ(device->DuplicateSoundBuffer(nullptr, none), Result::InvalidParam);
}

TEST_F(AudioDeviceTest, ReferenceCountsAreExactAndTheLastReleaseEndsTheBuffer) {
    Ref<Buffer> buffer = Make(Pcm(44100, 16, 2), 400);
    // A plain pointer holds no reference, so the counts seen are those of the one Ref plus the
    // explicit calls. It must not be used after the Reset below.
    Buffer* raw = buffer.Get();
    EXPECT_EQ(raw->AddRef(), 2u);
    EXPECT_EQ(raw->Release(), 1u);
    ASSERT_EQ(raw->Play(kPlayLooping), Result::Ok);
    EXPECT_EQ(device->LiveBuffers(), 1u);
    // Releasing the last reference ends the buffer even while it loops; the mixer keeps no
    // reference of its own that would hold it alive.
    buffer.Reset();
    EXPECT_EQ(device->LiveBuffers(), 0u);
    sink.Render(10);  // nothing left to mix

    // The device's primary buffer is one object.
    Ref<Buffer> again;
    BufferDesc desc{flags::kPrimaryBuffer | flags::kCtrlVolume, 0, nullptr};
    ASSERT_EQ(device->CreateSoundBuffer(desc, again), Result::Ok);
    // A second request returns the existing object with one more reference: the fixture's and this
    // one.
    EXPECT_EQ(again.Get(), primary.Get());
    EXPECT_EQ(primary->Info().refs, 2u);
}

TEST_F(AudioDeviceTest, InjectedFailuresHitTheirCallAndObjectOnly) {
    Ref<Buffer> one = Make(Pcm(44100, 16, 2), 400);
    Ref<Buffer> other = Make(Pcm(44100, 16, 2), 400);
    // The last two arguments mean fail twice after letting one call pass. Only calls on the named
    // object count, so the one on the other buffer doesn't use up the skipped call.
    FailNext(Call::SetCurrentPosition, Result::Generic, one.Get(), 2, 1);
    EXPECT_EQ(other->SetCurrentPosition(4), Result::Ok);
    EXPECT_EQ(one->SetCurrentPosition(4), Result::Ok);  // skipped
    EXPECT_EQ(one->SetCurrentPosition(8), Result::Generic);
    EXPECT_EQ(one->SetCurrentPosition(8), Result::Generic);
    EXPECT_EQ(one->SetCurrentPosition(8), Result::Ok);
    EXPECT_EQ(PlayCursor(*one), 8u);

    // With no object or counts given, the failure hits the next such call once, and the one after
    // succeeds.
    FailNext(Call::CreateSoundBuffer, Result::OutOfMemory);
    const WaveFormat format = Pcm(44100, 16, 2);
    BufferDesc desc{kSecondaryFlags, 400, &format};
    Ref<Buffer> buffer;
    EXPECT_EQ(device->CreateSoundBuffer(desc, buffer), Result::OutOfMemory);
    EXPECT_FALSE(buffer);
    EXPECT_EQ(device->CreateSoundBuffer(desc, buffer), Result::Ok);

    FailNext(Call::CreateDevice, Result::NoDriver);
    Ref<Device> second;
    EXPECT_EQ(CreateDevice(second), Result::NoDriver);
    EXPECT_FALSE(second);
}

TEST(AudioDevice, BuffersNeedAnInitializedDevice) {
    Ref<Device> device;
    ASSERT_EQ(CreateDevice(device), Result::Ok);
    const WaveFormat format = Pcm(44100, 16, 2);
    BufferDesc desc{kSecondaryFlags, 400, &format};
    Ref<Buffer> buffer;
    // CreateDevice alone isn't enough: until Initialize succeeds, even a valid description is
    // refused.
    EXPECT_EQ(device->CreateSoundBuffer(desc, buffer), Result::Uninitialized);
    int marker = 0;
    // A non-null argument is refused and leaves the device uninitialized, which is why the plain
    // Initialize below can still succeed.
    EXPECT_EQ(device->Initialize(&marker), Result::InvalidParam);
    // The sink is made before Initialize, which then chooses the manual output instead of a
    // real-time one.
    ManualSink sink;
    ASSERT_EQ(device->Initialize(), Result::Ok);
    EXPECT_EQ(device->Initialize(), Result::AlreadyInitialized);
    EXPECT_EQ(device->Output(), OutputKind::Manual);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, CooperativeLevel::Priority), Result::Ok);
    EXPECT_EQ(device->Level(), CooperativeLevel::Priority);
    EXPECT_EQ(device->CreateSoundBuffer(desc, buffer), Result::Ok);
}

}  // namespace
