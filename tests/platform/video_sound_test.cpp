// The movie's sound played through a ring of the audio service and heard on
// the manual sink: every sample of the tone comes out in order at the moment
// of the movie it belongs to, through a loop to the start, a pause and a stop;
// a ring the graph cannot play is refused.
#include "audio_test_device.h"
#include "platform/clock/clock.h"
#include "platform/video/sound_renderer.h"
#include "support/movie_writer.h"
#include "support/temp_dir.h"
#include "video_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace video_test;
using namespace testing_support;
namespace audio = platform::audio;

// The test's step: 10 ms of the clock and of the output.
constexpr uint32_t kStepMs = 10;
constexpr uint32_t kStepFrames = video::kTrackRate / 100;
constexpr uint32_t kPictureFrames = video::kTrackRate / kMovieFps;
constexpr uint32_t kMovieLength = kMovieFrames * kPictureFrames;

class VideoSoundTest : public audio_test::AudioDeviceTest {
protected:
    void SetUp() override {
        AudioDeviceTest::SetUp();
        for (const ColourMovie& movie : ColourMovies()) {
            std::string why;
            ASSERT_TRUE(WriteMovie(dir.Path() + "/" + movie.fileName, movie.spec, &why)) << why;
        }
        toned = dir.Path() + "/" + ColourMovies()[1].fileName;
        silent = dir.Path() + "/" + ColourMovies()[0].fileName;
    }

    // The whole sound track as the graph decodes it, from position 0.
    std::vector<int16_t> Track() {
        BuiltGraph built = BuildGraph(toned);
        std::shared_ptr<video::AudioTrack> track;
        EXPECT_EQ(built.graph->QueryAudioTrack(track), video::Result::Ok);
        if (!track) return {};
        built.control->Run();
        std::vector<int16_t> samples;
        for (int i = 0; i <= kMovieFrames; ++i) {
            streaming.Step();
            for (video::PcmBlock block; track->Pull(block);) {
                EXPECT_EQ(block.position, static_cast<int64_t>(samples.size() / 2));
                samples.insert(samples.end(), block.samples.begin(), block.samples.end());
            }
        }
        return samples;
    }

    audio::Ref<audio::Buffer> Ring(uint32_t frames, const audio::WaveFormat& format = audio_test::Pcm(44100, 16, 2)) {
        return Make(format, frames * format.blockAlign);
    }

    // The toned movie playing its sound through `ring`.
    struct Playing : BuiltGraph {
        bool running = false;
    };
    Playing Running(const audio::Ref<audio::Buffer>& ring) {
        Playing built{BuildGraph(toned)};
        if (video::Failed(built.result) || video::Failed(built.graph->SetSoundOutput(ring))) return built;
        built.control->Run();
        built.running = true;
        return built;
    }

    // One step: the stream does what is due, then the output plays 10 ms.
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            streaming.Settle();
            const std::vector<int16_t> out = sink.Render(kStepFrames);
            heard.insert(heard.end(), out.begin(), out.end());
            clock.Advance(kStepMs);
        }
    }

    testing_support::TempDir dir;
    std::string toned, silent;
    platform::ManualClock clock{0};
    video::ManualStreaming streaming;
    std::vector<int16_t> heard;
};

// `frames` sample frames of the track from `from` on, silence past its end.
std::vector<int16_t> Part(const std::vector<int16_t>& track, uint32_t from, uint32_t frames) {
    std::vector<int16_t> part(static_cast<size_t>(frames) * 2, 0);
    for (size_t i = 0; i < part.size(); ++i)
        if (from * 2 + i < track.size()) part[i] = track[from * 2 + i];
    return part;
}

// `frames` sample frames of a stereo ring from frame `from` on.
std::vector<int16_t> RingAt(audio::Buffer& ring, uint32_t from, uint32_t frames) {
    audio::LockedRegions regions;
    EXPECT_EQ(ring.Lock(from * 4, frames * 4, 0, regions), audio::Result::Ok);
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    std::memcpy(samples.data(), regions.first.data(), regions.first.size());
    if (!regions.second.empty())
        std::memcpy(reinterpret_cast<uint8_t*>(samples.data()) + regions.first.size(), regions.second.data(),
                    regions.second.size());
    ring.Unlock(regions);
    return samples;
}

// The first sample frame where two sounds differ, or -1.
int64_t FirstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) return static_cast<int64_t>(i / 2);
    return a.size() == b.size() ? -1 : static_cast<int64_t>(common / 2);
}

// The movie as the player runs it: to its end, again from the start, a pause
// of 50 ms after 150 ms, and a stop 150 ms later, then the ring let go.
// What the output plays is the track itself, sample for sample, each at the
// stream time of its place: the pictures' time.
TEST_F(VideoSoundTest, TheTrackSoundsSampleForSampleAtItsTimeThroughALoopAPauseAndAStop) {
    const std::vector<int16_t> track = Track();
    ASSERT_GT(track.size(), size_t{kMovieLength});
    audio::Ref<audio::Buffer> ring = Ring(video::kTrackRate);
    Playing built = Running(ring);
    ASSERT_TRUE(built.running);

    int steps = 0;
    for (; steps < 100; ++steps) {
        streaming.Settle();
        if (built.Completed()) break;
        // The sound of the next 200 ms is in the ring already: on the real
        // clock it is there before the output reaches it, however long a
        // picture takes to decode. (The ring started at 0 with the movie.)
        const uint32_t now = steps * kStepFrames;
        const uint32_t ahead = std::min(now + video::kTrackRate / 5, kMovieLength) - now;
        EXPECT_EQ(FirstDifference(RingAt(*ring, now, ahead), Part(track, now, ahead)), -1) << "at " << now;
        Step();
        // The picture shown is the one whose sound plays.
        ASSERT_EQ(built.renderer->Count(), static_cast<size_t>(steps) * kStepMs / 100 + 1);
    }
    ASSERT_EQ(steps, 40) << "the end is posted at 400 ms";
    built.control->Stop();
    built.position->SetCurrentPosition(0.0);
    built.control->Run();
    Step(15);
    // The stream's time is the clock's at its last command: as in a frame.
    streaming.Settle();
    built.control->Pause();
    Step(5);
    built.control->Run();
    Step(15);
    streaming.Settle();
    built.control->Stop();
    ASSERT_EQ(built.graph->SetSoundOutput(nullptr), video::Result::Ok);
    Step(5);

    // The first run is cut where the pictures end.
    std::vector<int16_t> expected = Part(track, 0, kMovieLength);
    auto then = [&](const std::vector<int16_t>& part) { expected.insert(expected.end(), part.begin(), part.end()); };
    const std::vector<int16_t> quiet(5 * kStepFrames * 2, 0);
    then(Part(track, 0, 15 * kStepFrames));
    then(quiet);
    then(Part(track, 15 * kStepFrames, 15 * kStepFrames));
    then(quiet);
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_EQ(FirstDifference(heard, expected), -1);

    const audio::BufferInfo info = ring->Info();
    EXPECT_FALSE(info.playing);
    EXPECT_EQ(info.refs, 1u) << "the graph let go of the ring";
}

// A ring shorter than the movie goes round as it plays: the whole track is
// heard once, and after the end (with the graph left running) only silence,
// never the last ring's worth again.
TEST_F(VideoSoundTest, AShortRingPlaysTheTrackOnceAndThenSilence) {
    const std::vector<int16_t> track = Track();
    audio::Ref<audio::Buffer> ring = Ring(video::SoundRenderer::kShortestRingFrames);
    Playing built = Running(ring);
    ASSERT_TRUE(built.running);
    Step(90);
    EXPECT_TRUE(built.Completed());
    std::vector<int16_t> expected = track;
    expected.resize(heard.size(), 0);
    EXPECT_EQ(FirstDifference(heard, expected), -1);
}

// The output plays on for longer than the ring without a feed (the streaming
// thread stalled): the ring has gone round unseen, so it is tied to the
// stream time again and sounds with the pictures from just past its write
// cursor on.
TEST_F(VideoSoundTest, AfterAStallLongerThanTheRingTheSoundFollowsTheStreamAgain) {
    const std::vector<int16_t> track = Track();
    audio::Ref<audio::Buffer> ring = Ring(video::SoundRenderer::kShortestRingFrames);
    Playing built = Running(ring);
    ASSERT_TRUE(built.running);
    Step(5);
    sink.Render(30 * kStepFrames);
    clock.Advance(30 * kStepMs);
    heard.clear();
    Step(10);

    // Within twice the output's lead (the manual sink's: 441 frames) of the
    // cursor nothing could be written.
    constexpr uint32_t kUnwritten = 2 * 441;
    const uint32_t now = 35 * kStepFrames;
    const std::vector<int16_t> after(heard.begin() + 2 * kUnwritten, heard.end());
    EXPECT_EQ(FirstDifference(after, Part(track, now + kUnwritten, 10 * kStepFrames - kUnwritten)), -1);
}

// A ring a graph cannot play: before Render, for a movie without a sound
// track, and of another format or too short. None is ever started.
TEST_F(VideoSoundTest, ARingTheGraphCannotPlayIsRefused) {
    std::shared_ptr<video::Graph> unrendered;
    ASSERT_EQ(video::Graph::Create(unrendered), video::Result::Ok);
    EXPECT_EQ(unrendered->SetSoundOutput(Ring(video::kTrackRate)), video::Result::NotConnected);

    BuiltGraph mute = BuildGraph(silent);
    ASSERT_EQ(mute.result, video::Result::Ok);
    EXPECT_EQ(mute.graph->SetSoundOutput(Ring(video::kTrackRate)), video::Result::NoInterface);

    BuiltGraph built = BuildGraph(toned);
    ASSERT_EQ(built.result, video::Result::Ok);
    const struct {
        const char* what;
        audio::WaveFormat format;
        uint32_t frames;
    } cases[] = {
        {"mono", audio_test::Pcm(44100, 16, 1), 44100},
        {"8 bits", audio_test::Pcm(44100, 8, 2), 44100},
        {"22050 Hz", audio_test::Pcm(22050, 16, 2), 44100},
        {"a tenth of a second", audio_test::Pcm(44100, 16, 2), 4410},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        audio::Ref<audio::Buffer> ring = Ring(c.frames, c.format);
        EXPECT_EQ(built.graph->SetSoundOutput(ring), video::Result::InvalidArg);
        built.control->Run();
        Step(3);
        EXPECT_FALSE(ring->Info().playing);
        EXPECT_EQ(ring->Info().refs, 1u);
    }
}

}  // namespace
