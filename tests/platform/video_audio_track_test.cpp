// The movie's sound track as the streaming thread hands it on: a tone whose
// loudness steps with each picture arrives resampled to the track's format,
// in order without gaps, as far as the pictures shown; a move to the start
// begins it again.
#include "platform/clock/clock.h"
#include "support/movie_writer.h"
#include "support/temp_dir.h"
#include "video_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace video_test;
using namespace testing_support;

constexpr int64_t kFramesPerPicture = video::kTrackRate / kMovieFps;

class VideoAudioTrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ColourMovie movie = ColourMovies()[1];
        ASSERT_GT(movie.spec.soundRate, 0);
        path = dir.Path() + "/" + movie.fileName;
        std::string why;
        ASSERT_TRUE(WriteMovie(path, movie.spec, &why)) << why;
    }

    // Takes what the track holds; checks that it continues what came before.
    void PullInto(video::AudioTrack& track, std::vector<int16_t>& samples) {
        video::PcmBlock block;
        while (track.Pull(block)) {
            EXPECT_EQ(block.restart, samples.empty());
            EXPECT_EQ(block.position, static_cast<int64_t>(samples.size() / video::kTrackChannels))
                << "blocks follow each other without gap or overlap";
            samples.insert(samples.end(), block.samples.begin(), block.samples.end());
        }
    }

    TempDir dir;
    std::string path;
    platform::ManualClock clock{0};
    video::ManualStreaming streaming;
};

TEST_F(VideoAudioTrackTest, TheToneArrivesInOrderAndInStepWithThePictures) {
    BuiltGraph built = BuildGraph(path);
    ASSERT_EQ(built.result, video::Result::Ok);
    std::shared_ptr<video::AudioTrack> track;
    ASSERT_EQ(built.graph->QueryAudioTrack(track), video::Result::Ok);
    built.control->Run();

    std::vector<int16_t> samples;
    for (int64_t picture = 0; picture < kMovieFrames; ++picture) {
        streaming.Step();
        PullInto(*track, samples);
        // By the time a picture shows, its sound has been decoded, and not
        // more than one picture's sound beyond it.
        const int64_t frames = static_cast<int64_t>(samples.size() / video::kTrackChannels);
        EXPECT_GE(frames, picture * kFramesPerPicture) << "picture " << picture;
        EXPECT_LE(frames, (picture + 2) * kFramesPerPicture) << "picture " << picture;
    }
    streaming.Step();
    EXPECT_TRUE(built.Completed());
    PullInto(*track, samples);
    const int64_t frames = static_cast<int64_t>(samples.size() / video::kTrackChannels);
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(kMovieFrames * kFramesPerPicture), 64.0);

    // The loudest sample of each picture's time (away from the steps between
    // them): both channels alike, in the proportion of the tone's steps.
    int32_t peaks[kMovieFrames] = {};
    for (int64_t f = 0; f < frames; ++f) {
        const int16_t left = samples[static_cast<size_t>(f) * 2], right = samples[static_cast<size_t>(f) * 2 + 1];
        EXPECT_EQ(left, right) << "frame " << f;
        const int64_t picture = f / kFramesPerPicture, into = f % kFramesPerPicture;
        if (picture < kMovieFrames && into > 200 && into < kFramesPerPicture - 200)
            peaks[picture] = std::max<int32_t>(peaks[picture], std::abs(left));
    }
    ASSERT_GT(peaks[0], 1000);
    for (int32_t picture = 0; picture < kMovieFrames; ++picture) {
        const double expected = static_cast<double>(ToneAmplitude(picture)) / ToneAmplitude(0);
        EXPECT_NEAR(static_cast<double>(peaks[picture]) / peaks[0], expected, 0.03 * expected) << picture;
    }
}

TEST_F(VideoAudioTrackTest, AMoveToTheStartBeginsTheTrackAgain) {
    BuiltGraph built = BuildGraph(path);
    ASSERT_EQ(built.result, video::Result::Ok);
    std::shared_ptr<video::AudioTrack> track;
    ASSERT_EQ(built.graph->QueryAudioTrack(track), video::Result::Ok);
    built.control->Run();
    streaming.Step();
    streaming.Step();
    EXPECT_GT(track->QueuedFrames(), 0u);

    built.control->Stop();
    built.position->SetCurrentPosition(0.0);
    built.control->Run();
    streaming.Step();
    video::PcmBlock block;
    ASSERT_TRUE(track->Pull(block));
    EXPECT_TRUE(block.restart);
    EXPECT_EQ(block.position, 0) << "what was queued before the move is gone";
}

TEST(AudioTrackQueue, WithNoOneToPullOnlyTheNewestSecondsStay) {
    video::AudioTrack track;
    const uint32_t blockFrames = video::kTrackRate / 10;
    for (int64_t i = 0; i < 100; ++i) {
        video::PcmBlock block;
        block.position = i * blockFrames;
        block.samples.assign(static_cast<size_t>(blockFrames) * video::kTrackChannels, static_cast<int16_t>(i));
        track.Push(std::move(block));
    }
    EXPECT_EQ(track.QueuedFrames(), video::AudioTrack::kMaxQueuedFrames);
    video::PcmBlock first;
    ASSERT_TRUE(track.Pull(first));
    EXPECT_TRUE(first.restart) << "blocks were lost before it";
    EXPECT_EQ(first.position, (100 - 40) * int64_t{blockFrames});
}

}  // namespace
