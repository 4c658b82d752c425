// The mixer: cursors move at each buffer's own rate by exactly what the output
// consumed, buffers loop or end, and the output is their sum at their volumes.
#include "audio_test_device.h"

#include <numeric>

namespace {

using namespace audio_test;

TEST_F(AudioDeviceTest, CursorsMoveAtTheBuffersOwnRateWithoutDrift) {
    struct Case {
        uint32_t rate;
        uint16_t bits, channels;
    };
    const Case cases[] = {{44100, 16, 2}, {22050, 8, 1}, {11025, 8, 2}, {48000, 16, 1}, {8000, 16, 2}, {96000, 8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.bits << " bits " << c.channels << " channels");
        const WaveFormat format = Pcm(c.rate, c.bits, c.channels);
        Ref<Buffer> buffer = Make(format, format.avgBytesPerSec * 2);  // 2 seconds
        ASSERT_EQ(buffer->Play(kPlayLooping), Result::Ok);
        // One second of output in uneven pieces.
        for (uint32_t frames : {1u, 999u, 7u, 20000u, 23093u}) sink.Render(frames);
        EXPECT_EQ(PlayCursor(*buffer), c.rate * format.blockAlign);
    }
}

TEST_F(AudioDeviceTest, LoopingBuffersWrapAndOthersEndAtTheirEnd) {
    const WaveFormat format = Pcm(44100, 16, 2);
    std::vector<uint8_t> pattern(4000);
    std::iota(pattern.begin(), pattern.end(), uint8_t{0});
    Ref<Buffer> once = MakeWith(format, pattern);
    Ref<Buffer> looping = MakeWith(format, pattern);
    device->SetTap(true);
    ASSERT_EQ(once->Play(0), Result::Ok);
    ASSERT_EQ(looping->Play(kPlayLooping), Result::Ok);

    sink.Render(999);
    EXPECT_EQ(PlayCursor(*once), 999u * 4);
    EXPECT_TRUE(once->Info().playing);
    sink.Render(1501);
    // The one-shot buffer stopped at its end and went back to 0; the other wrapped.
    EXPECT_FALSE(once->Info().playing);
    EXPECT_EQ(PlayCursor(*once), 0u);
    EXPECT_EQ(PlayCursor(*looping), 500u * 4);
    EXPECT_EQ(once->TakeTap(), pattern);
    std::vector<uint8_t> expected = pattern;
    expected.insert(expected.end(), pattern.begin(), pattern.end());
    expected.insert(expected.end(), pattern.begin(), pattern.begin() + 2000);
    EXPECT_EQ(looping->TakeTap(), expected);

    uint32_t status = 0;
    ASSERT_EQ(looping->GetStatus(status), Result::Ok);
    EXPECT_EQ(status, kStatusPlaying | kStatusLooping);
}

TEST_F(AudioDeviceTest, OutputIsTheSumAtEachVolumeSaturated) {
    Ref<Buffer> loud = MakeWith(Pcm(44100, 16, 2), Bytes16({30000, -32000, 1000, -1000}));
    Ref<Buffer> half = MakeWith(Pcm(44100, 16, 2), Bytes16({10000, -10000, 1000, 1000}));
    // 8-bit mono feeds both channels; 0x80 is silence.
    Ref<Buffer> bytes = MakeWith(Pcm(44100, 8, 1), {0x80 + 10, 0x80 - 20});
    ASSERT_EQ(half->SetVolume(-602), Result::Ok);  // a factor of 0.5 (to the nearest 1/32768)
    for (Buffer* buffer : {loud.Get(), half.Get(), bytes.Get()}) ASSERT_EQ(buffer->Play(0), Result::Ok);
    const std::vector<int16_t> out = sink.Render(3);
    const std::vector<int16_t> expected = {32767, -32768, 1000 + 500 - 5120, -1000 + 500 - 5120, 0, 0};
    EXPECT_EQ(out, expected);
}

TEST_F(AudioDeviceTest, ThePrimaryVolumeIsTheMasterVolume) {
    Ref<Buffer> buffer = MakeWith(Pcm(44100, 16, 2), Bytes16({16000, -16000}));
    ASSERT_EQ(buffer->Play(kPlayLooping), Result::Ok);
    ASSERT_EQ(primary->SetVolume(-10000), Result::Ok);
    EXPECT_EQ(sink.Render(1), (std::vector<int16_t>{0, 0}));
    ASSERT_EQ(primary->SetVolume(-602), Result::Ok);
    const std::vector<int16_t> out = sink.Render(1);
    EXPECT_NEAR(out[0], 8000, 2);
    EXPECT_NEAR(out[1], -8000, 2);
}

TEST_F(AudioDeviceTest, OtherRatesAreInterpolatedLinearly) {
    // 22050 Hz mono: every second output frame lies half-way between two frames.
    Ref<Buffer> buffer = MakeWith(Pcm(22050, 16, 1), Bytes16({0, 1000, 3000, -1000}));
    ASSERT_EQ(buffer->Play(0), Result::Ok);
    const std::vector<int16_t> out = sink.Render(10);
    const std::vector<int16_t> expected = {0, 0, 500, 500, 1000, 1000, 2000, 2000, 3000, 3000,
                                           1000, 1000, -1000, -1000, -1000, -1000, 0, 0, 0, 0};
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(buffer->Info().playing);
}

TEST_F(AudioDeviceTest, TheOutputFollowsThePrimaryFormat) {
    // Mono output at 22050 Hz: a 44100 Hz buffer moves two frames per output frame.
    ASSERT_EQ(primary->SetFormat(Pcm(22050, 16, 1)), Result::Ok);
    WaveFormat format{};
    ASSERT_EQ(primary->GetFormat(format), Result::Ok);
    EXPECT_EQ(format.samplesPerSec, 22050u);
    Ref<Buffer> buffer = MakeWith(Pcm(44100, 16, 2), Bytes16({100, 300, 100, 300, 100, 300, 100, 300}));
    ASSERT_EQ(buffer->Play(kPlayLooping), Result::Ok);
    EXPECT_EQ(sink.Render(1), (std::vector<int16_t>{200}));
    EXPECT_EQ(PlayCursor(*buffer), 2u * 4);

    // The output is 16-bit PCM of one or two channels only.
    EXPECT_EQ(primary->SetFormat(Pcm(22050, 8, 1)), Result::BadFormat);
    EXPECT_EQ(primary->SetFormat(Pcm(22050, 16, 3)), Result::BadFormat);
    EXPECT_EQ(buffer->SetFormat(Pcm(44100, 16, 2)), Result::InvalidCall);
}

}  // namespace
