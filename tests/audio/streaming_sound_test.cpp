// Streaming sounds over their 3-second ring: what the output consumed (the
// tap) must be exactly the source bytes of the range, in order, across the
// ring's wraps, then silence up to the range's length, then the end or the
// restart of the range.
#include "audio/streaming_sound.h"
#include "sound_fixture.h"

namespace {

using namespace sound_test;
using namespace sound_files;

class StreamingSoundTest : public SoundTest {};

// The byte of source position `at` as the ring holds it: the data, or silence past its end.
char ValueAt(const std::string& pcm, uint64_t at, char silence) {
    return at < pcm.size() ? pcm[static_cast<size_t>(at)] : silence;
}

TEST_F(StreamingSoundTest, TheOutputGetsExactlyTheRangeInOrder) {
    struct Case {
        const char* what;
        uint32_t rate;
        uint16_t bits, channels;
        double seconds;        // of source
        uint32_t fromMs, toMs;
        bool loop;
        uint32_t stepFrames;   // output frames between two updates
        int laps;              // how often the range is played through
    };
    const Case cases[] = {
        {"longer than the ring", 8000, 16, 1, 7.5, 0, 0, false, 441, 1},
        {"shorter than the ring", 8000, 16, 1, 1.2, 0, 0, false, 441, 1},
        {"from the middle", 8000, 16, 2, 5.0, 1250, 0, false, 441, 1},
        {"to beyond the end", 8000, 16, 1, 1.0, 0, 2500, false, 441, 1},
        {"8 bits", 11025, 8, 1, 4.0, 0, 0, false, 441, 1},
        {"looping", 8000, 16, 1, 5.0, 500, 4000, true, 441, 3},
        {"looping a short range", 8000, 8, 2, 1.0, 100, 600, true, 441, 4},
        {"the output's own format", 44100, 16, 2, 4.0, 300, 0, false, 441, 1},
        {"updates 2.9 s apart", 8000, 16, 1, 9.0, 0, 0, false, 127890, 1},
        {"updates of odd sizes", 22050, 16, 1, 4.0, 0, 0, false, 1013, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t block = c.bits / 8 * c.channels;
        const uint32_t perSecond = block * c.rate;
        const std::string pcm = NoiseBytes(static_cast<size_t>(c.seconds * perSecond) / block * block, c.rate);
        Snd::Sound* sound = Load(PcmWav(c.rate, c.bits, c.channels, pcm), 1);
        EXPECT_EQ(sound->GetBufferBytes(), 3 * perSecond);
        const char silence = c.bits == 8 ? '\x80' : '\0';
        const auto bytesOf = [&](uint32_t ms) {
            const uint32_t bytes = static_cast<uint32_t>(ms / 1000.0 * perSecond);
            return bytes - bytes % block;
        };
        const uint32_t start = bytesOf(c.fromMs);
        const uint32_t end = bytesOf(c.toMs ? c.toMs : sound->GetDuration());
        const uint32_t length = end - start;
        // About this many bytes of the ring go by between two updates.
        const uint32_t step = static_cast<uint32_t>(static_cast<uint64_t>(c.stepFrames) * c.rate / 44100 + 1) * block;

        sound->Play(c.fromMs, c.toMs, c.loop);
        Buffer* ring = BufferOf(sound);
        std::string range;
        for (uint32_t j = 0; j < length; ++j) range += ValueAt(pcm, uint64_t{start} + j, silence);
        if (!c.loop) {
            std::string tap;
            for (int steps = 0; sound->IsPlaying() && steps < 5000; ++steps) {
                Step(c.stepFrames);
                tap += TapOf(ring);
            }
            EXPECT_FALSE(sound->IsPlaying());
            // The update that finds the range played through stops the stream.
            ASSERT_GE(tap.size(), length);
            EXPECT_LE(tap.size(), length + step);
            EXPECT_SAME_BYTES(tap.substr(0, length), range);
        } else {
            // Each lap ends with the update that finds the range played through;
            // the ring then starts again from the range start. The steps here divide evenly.
            const uint32_t even = c.stepFrames * c.rate / 44100 * block;
            const uint32_t lap = (length + even - 1) / even * even;
            std::string tap;
            while (tap.size() < static_cast<size_t>(lap) * c.laps) {
                Step(c.stepFrames);
                tap += TapOf(ring);
            }
            ASSERT_EQ(tap.size(), static_cast<size_t>(lap) * c.laps);
            for (int l = 0; l < c.laps; ++l)
                EXPECT_SAME_BYTES(tap.substr(static_cast<size_t>(l) * lap, length), range) << "lap " << l;
            EXPECT_TRUE(sound->IsPlaying());
            EXPECT_EQ(sound->GetPosition(), 0u);  // counts from 0 again after each restart
        }
        sound->Stop();
    }
}

TEST_F(StreamingSoundTest, PauseAndResumeGoOnFromWhereTheStreamStood) {
    const std::string pcm = NoiseBytes(16000 * 4);
    Snd::Sound* sound = Load(PcmWav(8000, 16, 1, pcm), 1);
    sound->Play(0, 0, false);
    Buffer* ring = BufferOf(sound);
    std::string tap;
    for (int i = 0; i < 150; ++i) {
        Step();
        tap += TapOf(ring);
    }
    sound->Pause();
    Steps(50);
    EXPECT_TRUE(Tap(sound).empty());
    EXPECT_EQ(sound->GetPosition(), 150u * 160);
    sound->Resume();
    for (int i = 0; i < 500 && sound->IsPlaying(); ++i) {
        Step();
        tap += TapOf(ring);
    }
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_SAME_BYTES(tap.substr(0, pcm.size()), pcm);
}

TEST_F(StreamingSoundTest, ARingKeepsTheVolumeItsLastStreamLeft) {
    const std::string file = PcmWav(8000, 16, 1, NoiseBytes(16000));
    Snd::Sound* first = Load(file, 1);
    Snd::Sound* second = Load(file, 1);
    EXPECT_SOUND_FAILURE(first->SetVolume(Snd::Volume(0.5)), "SoundImpl::SetVolume: Buffer not initialized");
    first->Play(0, 0, false);
    first->SetVolume(Snd::Volume(0.5));
    first->Stop();
    second->Play(0, 0, false);
    Snd::Volume volume;
    EXPECT_NEAR(second->GetVolume(volume).value, 0.5, 0.001);
}

// A fade over a looping stream counts the bytes played up to each restart.
TEST_F(StreamingSoundTest, AFadeCountsPlayedBytesAcrossARestart) {
    Snd::Sound* sound = Load(PcmWav(8000, 16, 1, NoiseBytes(16000 * 5)), 1);
    sound->Play(0, 1000, true);
    sound->FadeTo(Snd::Volume(0.0), 2500, true);
    Steps(150);  // 1.5 s: one restart
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_LT(BufferOf(sound)->Info().volume, -3000);
    Steps(120);
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(StreamingSoundTest, StreamsAnOggFileAsVorbisfileDecodesIt) {
    const std::string path = kThemeSounds + "complete.oga";
    ReadInstalled(path);
    const std::string reference = DecodeOggReference(path);
    Snd::Sound* sound = LoadPath(path, 1);
    sound->Play(0, 0, false);
    Buffer* ring = BufferOf(sound);
    std::string tap;
    for (int i = 0; i < 1000 && sound->IsPlaying(); ++i) {
        Step();
        tap += TapOf(ring);
    }
    const uint32_t length = static_cast<uint32_t>(sound->GetDuration() / 1000.0 * 176400) / 4 * 4;
    ASSERT_GE(tap.size(), length);
    EXPECT_SAME_BYTES(tap.substr(0, length), reference.substr(0, length));
}

TEST_F(StreamingSoundTest, ClonesHaveNoRingUntilTheyPlay) {
    const std::string pcm = NoiseBytes(16000 * 2);
    Snd::Sound* sound = Load(PcmWav(8000, 16, 1, pcm), 1);
    Snd::Sound* clone = Clone(sound);
    EXPECT_EQ(BufferOf(clone), nullptr);
    EXPECT_EQ(clone->GetDuration(), 2000u);
    sound->Play(0, 0, false);
    clone->Play(1000, 0, false);
    Steps(10);
    EXPECT_NE(BufferOf(clone), BufferOf(sound));
    EXPECT_SAME_BYTES(Tap(clone), pcm.substr(16000, 1600));
    EXPECT_SAME_BYTES(Tap(sound), pcm.substr(0, 1600));
    // A stream read from memory plays the same bytes.
    Snd::Sound* fromMemory = Load(PcmWav(8000, 16, 1, pcm), 2, "memory.wav");
    fromMemory->Play(0, 0, false);
    Steps(10);
    EXPECT_SAME_BYTES(Tap(fromMemory), pcm.substr(0, 1600));
}

}  // namespace
