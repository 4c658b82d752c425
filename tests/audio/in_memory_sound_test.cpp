// In-memory sounds on the manual sink: ranges, loops, pause, resume, stop,
// reset, volumes, fades and clones, byte for byte.
#include "audio/in_memory_sound.h"
#include "sound_fixture.h"

namespace {

using namespace sound_test;

// One second of 44100 Hz, 16 bits, stereo: 176400 bytes.
constexpr uint32_t kSecond = 176400;
constexpr uint32_t kStepBytes = 441 * 4;  // what one step of 10 ms consumes

class InMemorySoundTest : public SoundTest {
protected:
    Snd::Sound* LoadSeconds(double seconds, uint32_t seed = 1) {
        pcm = NoiseBytes(static_cast<size_t>(seconds * kSecond) / 4 * 4, seed);
        return Load(PcmWav(44100, 16, 2, pcm));
    }
    std::string pcm;
};

TEST_F(InMemorySoundTest, PlaysTheWholeSoundOnceAndEnds) {
    Snd::Sound* sound = LoadSeconds(0.5);
    EXPECT_EQ(sound->GetDuration(), 500u);
    sound->Play(0, 0, false);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(IsPlayingInManager(sound));
    Steps(60);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(IsPlayingInManager(sound));
    // The range ends at the duration's whole millisecond, up to one step late.
    const std::string tap = Tap(sound);
    ASSERT_GE(tap.size(), kSecond / 2 - kStepBytes);
    EXPECT_SAME_BYTES(tap, pcm.substr(0, tap.size()));
}

TEST_F(InMemorySoundTest, ALoopingRangePlaysItsBytesOverAndOver) {
    Snd::Sound* sound = LoadSeconds(1.0);
    sound->Play(250, 500, true);
    EXPECT_EQ(CursorOf(sound), 44100u);
    Steps(80);  // 0.8 s: three times round the range
    EXPECT_TRUE(sound->IsPlaying());
    const std::string tap = Tap(sound);
    // Each lap plays bytes 44100 .. 88200 and jumps back at the first update past its end.
    // The update that finds the cursor past the end (not at it) jumps back.
    const size_t lap = (44100 / kStepBytes + 1) * kStepBytes;
    ASSERT_GE(tap.size(), 3 * lap);
    for (size_t start = 0; start + lap <= tap.size(); start += lap) {
        EXPECT_SAME_BYTES(tap.substr(start, lap), pcm.substr(44100, lap)) << "lap at " << start;
    }
}

TEST_F(InMemorySoundTest, RangeBytesAreWholeFramesAndAnEndBeyondTheSoundIsNeverReached) {
    Snd::Sound* sound = LoadSeconds(0.2);
    sound->Play(3, 0, false);  // 529.2 bytes: the frame before, 528
    EXPECT_EQ(CursorOf(sound), 528u);
    sound->Stop();
    EXPECT_EQ(CursorOf(sound), 0u);

    // Not looping: ends at the buffer's end; looping: loops the whole buffer.
    sound->Play(100, 5000, false);
    Steps(15);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_SAME_BYTES(Tap(sound), pcm.substr(kSecond / 10));
    sound->Play(100, 5000, true);
    Steps(15);
    EXPECT_TRUE(sound->IsPlaying());
    const std::string tap = Tap(sound);
    EXPECT_SAME_BYTES(tap, (pcm.substr(kSecond / 10) + pcm).substr(0, tap.size()));
}

TEST_F(InMemorySoundTest, RangesAndFadesBeyondTheByteRangeDoNotWrapRoundIntoTheSound) {
    // 24347988 ms are 2^32 + 17787 bytes: wrapped round, 0.1 s into the sound.
    constexpr uint32_t kBeyond = 24347988;
    Snd::Sound* sound = LoadSeconds(0.2);
    sound->Play(0, kBeyond, false);
    Steps(25);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_SAME_BYTES(Tap(sound), pcm);
    // A start there is past the end like any other.
    EXPECT_THROW(sound->Play(kBeyond, 0, false), std::exception);

    // A fade that long takes no step in the time a wrapped one would have ended.
    Snd::Sound* looping = LoadSeconds(2.0);
    looping->Play(0, 0, true);
    const int32_t before = VolumeOf(looping);
    looping->FadeTo(Snd::Volume(0.0), kBeyond, false);
    Steps(20);
    EXPECT_EQ(VolumeOf(looping), before);
}

TEST_F(InMemorySoundTest, PauseResumeResetAndStop) {
    Snd::Sound* sound = LoadSeconds(1.0);
    sound->Play(500, 0, false);
    Steps(10);
    sound->Pause();
    EXPECT_FALSE(sound->IsPlaying());
    Step();  // the audio thread drops it
    EXPECT_FALSE(IsPlayingInManager(sound));
    const uint32_t stood = CursorOf(sound);
    Steps(5);
    EXPECT_EQ(CursorOf(sound), stood);
    sound->Resume();
    EXPECT_TRUE(IsPlayingInManager(sound));
    Steps(10);
    EXPECT_SAME_BYTES(Tap(sound), pcm.substr(88200, 20 * kStepBytes));
    // Reset goes to the start of the sound, not of the range, and keeps playing.
    sound->Reset();
    EXPECT_EQ(sound->GetPosition(), 0u);
    Step();
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_SAME_BYTES(Tap(sound), pcm.substr(0, kStepBytes));
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetPosition(), 0u);
}

TEST_F(InMemorySoundTest, VolumesLiveInTheBuffer) {
    Snd::Sound* sound = LoadSeconds(0.1);
    sound->SetVolume(Snd::Volume(0.5));
    EXPECT_EQ(VolumeOf(sound), -602);
    Snd::Volume read;
    EXPECT_NEAR(sound->GetVolume(read).value, 0.50003, 1e-5);
}

// Fades on a sound that loops over 2 seconds: one step (at most) per update,
// each every 5000 played bytes or more, and the target exactly at the end.
TEST_F(InMemorySoundTest, FadesStepByStepToTheirTarget) {
    struct Case {
        uint32_t ms;
        double target;
        int updatesToEnd;  // updates of 1764 bytes until the fade has ended
        int32_t stepSize;  // hundredths of a decibel per step (0: no steps)
    };
    const Case cases[] = {
        {1000, 0.25, 100, -34},  // 176400 bytes, 35 steps of (-1204 - 0) / 35
        {2000, 0.0, 200, -142},  // 70 steps
        {20, 0.5, 2, 0},         // 3528 bytes: shorter than one step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        Snd::Sound* sound = LoadSeconds(2.0);
        sound->Play(0, 0, true);
        sound->FadeTo(Snd::Volume(c.target), c.ms, false);
        const int32_t target = Snd::Volume(c.target).ToDirectSound();
        int32_t last = VolumeOf(sound);
        for (int update = 1; update < c.updatesToEnd; ++update) {
            Step();
            const int32_t now = VolumeOf(sound);
            EXPECT_TRUE(now == last || now == last + c.stepSize) << "update " << update << ": " << last << " to " << now;
            last = now;
        }
        EXPECT_NE(last, target);
        Step();
        EXPECT_EQ(VolumeOf(sound), target);
        Steps(10);
        EXPECT_EQ(VolumeOf(sound), target);
        Release(sound);
    }
}

TEST_F(InMemorySoundTest, AFadeThatStopsEndsTheSoundAndOfNothingDoesNothing) {
    Snd::Sound* sound = LoadSeconds(2.0);
    sound->Play(0, 0, true);
    sound->FadeTo(Snd::Volume(0.0), 100, true);  // 17640 bytes: 10 updates
    Steps(9);
    EXPECT_TRUE(sound->IsPlaying());
    Step();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(CursorOf(sound), 0u);

    // 0 ms starts no fade.
    sound->SetVolume(Snd::Volume(1.0));
    sound->Play(0, 0, true);
    sound->FadeTo(Snd::Volume(0.0), 0, true);
    Steps(5);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(VolumeOf(sound), 0);
}

TEST_F(InMemorySoundTest, AFadeOfASoundThatDoesNotLoopEndsWithIt) {
    Snd::Sound* sound = LoadSeconds(2.0);
    sound->Play(1000, 0, false);
    sound->FadeTo(Snd::Volume(0.0), 3000, false);  // one second is left
    Steps(99);
    EXPECT_GT(VolumeOf(sound), -10000);
    EXPECT_LT(VolumeOf(sound), -9000);
    Step();
    EXPECT_EQ(VolumeOf(sound), -10000);
}

// A fade over a looping range counts what was played: the jump back to the
// range start is not a trip round the buffer.
TEST_F(InMemorySoundTest, AFadeCountsPlayedBytesAcrossTheJumpBack) {
    Snd::Sound* sound = LoadSeconds(10.0);
    sound->Play(250, 500, true);
    sound->FadeTo(Snd::Volume(0.0), 2000, true);
    Steps(150);  // 1.5 s: six jumps back
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_LT(VolumeOf(sound), -5000);
    Steps(60);
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(InMemorySoundTest, ClonesShareTheBytesAndPlayOnTheirOwn) {
    Snd::Sound* sound = LoadSeconds(1.0);
    Snd::Sound* first = Clone(sound);
    Snd::Sound* second = Clone(sound);
    EXPECT_EQ(BufferOf(first)->Info().data, BufferOf(sound)->Info().data);
    EXPECT_EQ(first->GetDuration(), 1000u);
    EXPECT_FALSE(first->IsPlaying());
    first->Play(0, 0, false);
    Steps(5);
    second->Play(500, 0, false);
    second->SetVolume(Snd::Volume(0.25));
    Steps(5);
    EXPECT_EQ(VolumeOf(first), 0);
    EXPECT_EQ(VolumeOf(second), -1204);
    EXPECT_SAME_BYTES(Tap(first), pcm.substr(0, 10 * kStepBytes));
    EXPECT_SAME_BYTES(Tap(second), pcm.substr(88200, 5 * kStepBytes));
    EXPECT_EQ(manager->GetTotalBytes(), 3 * kSecond);
}

TEST_F(InMemorySoundTest, FailuresOfTheAudioServiceThrowWithTheirMessagesAndCodes) {
    Snd::Sound* sound = LoadSeconds(0.5);
    Buffer* buffer = BufferOf(sound);
    struct Case {
        Call call;
        const char* message;
        std::function<void()> action;
    };
    const Case cases[] = {
        {Call::SetCurrentPosition, "InMemorySound::Play: SetCurrentPosition failed.", [&] { sound->Play(0, 0, false); }},
        {Call::Play, "InMemorySound::Play: Play failed.", [&] { sound->Play(0, 0, false); }},
        {Call::Stop, "SoundImpl::Pause: Stop failed.", [&] { sound->Pause(); }},
        {Call::Play, "SoundImpl::Resume: Play failed.", [&] { sound->Resume(); }},
        {Call::SetVolume, "SoundImpl::SetVolume: SetVolume failed.", [&] { sound->SetVolume(0.5); }},
        {Call::GetVolume, "SoundImpl::GetVolume: GetVolume failed.", [&] { Snd::Volume v; sound->GetVolume(v); }},
        {Call::SetCurrentPosition, "", [&] { sound->Reset(); }},
        {Call::GetCurrentPosition, "", [&] { sound->GetPosition(); }},
        {Call::DuplicateSoundBuffer, "DuplicateDSBuffer failed.", [&] { sound->Clone(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const void* object = c.call == Call::DuplicateSoundBuffer ? static_cast<const void*>(manager->GetDevice())
                                                                  : static_cast<const void*>(buffer);
        platform::audio::FailNext(c.call, Result::Generic, object);
        try {
            c.action();
            ADD_FAILURE() << "no exception";
        } catch (const Zendro::Exception& e) {
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.code, platform::audio::Code(Result::Generic));
        }
    }
    EXPECT_EQ(manager->SoundCount(), 1u);  // the failed clone left nothing behind
}

TEST_F(InMemorySoundTest, AFailingUpdateStopsThatSoundAndTheAudioThreadGoesOn) {
    Snd::Sound* failing = LoadSeconds(1.0, 1);
    Snd::Sound* other = LoadSeconds(1.0, 2);
    failing->Play(0, 0, false);
    other->Play(0, 0, false);
    platform::audio::FailNext(Call::GetStatus, Result::Generic, BufferOf(failing));
    Step();
    EXPECT_EQ(Snd::AudioManager::LastThreadFailure(), "InMemorySound::Update: GetStatus failed.");
    EXPECT_FALSE(failing->IsPlaying());
    EXPECT_FALSE(IsPlayingInManager(failing));
    Steps(3);
    EXPECT_TRUE(other->IsPlaying());
    EXPECT_SAME_BYTES(Tap(other), pcm.substr(0, 4 * kStepBytes));
}

}  // namespace
