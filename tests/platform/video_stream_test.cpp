// The streaming thread: pictures in order, upright once turned back, each at
// its time on the manual clock, the end posted once per run through the
// stream, pause and the move back to the start, and one stream on the real
// clock (the thread's own pacing, for the ThreadSanitizer run).
#include "platform/clock/clock.h"
#include "support/movie_writer.h"
#include "support/temp_dir.h"
#include "video_test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace video_test;
using namespace testing_support;

constexpr uint32_t kFrameMs = 1000 / kMovieFps;

class VideoStreamTest : public ::testing::TestWithParam<ColourMovie> {
protected:
    std::string Write(const MovieSpec& spec, const std::string& name) {
        const std::string path = dir.Path() + "/" + name;
        std::string why;
        EXPECT_TRUE(WriteMovie(path, spec, &why)) << why;
        return path;
    }

    // Which of the movie's pictures this is, from its top half; none when it
    // matches no colour, or its bottom half is not black.
    std::optional<int32_t> Shown(const Picture& p) const {
        const int32_t tolerance = GetParam().tolerance;
        if (!ColourNear(p.At(p.width / 2, p.height - 2), 0xFF000000u, tolerance)) return std::nullopt;
        for (int32_t i = 0; i < kMovieFrames; ++i)
            if (ColourNear(p.At(p.width / 2, 1), kMovieColours[i], tolerance) &&
                ColourNear(p.At(1, p.height / 4), kMovieColours[i], tolerance))
                return i;
        return std::nullopt;
    }
    std::vector<int32_t> ShownSequence(const RecordingRenderer& renderer) const {
        std::vector<int32_t> shown;
        for (const Picture& p : renderer.Pictures()) shown.push_back(Shown(p).value_or(-1));
        return shown;
    }

    TempDir dir;
    platform::ManualClock clock{5000};
};

TEST_P(VideoStreamTest, PicturesComeInOrderUprightAndThenTheEndOnce) {
    video::ManualStreaming streaming;
    BuiltGraph built = BuildGraph(Write(GetParam().spec, GetParam().fileName));
    ASSERT_EQ(built.result, video::Result::Ok);
    ASSERT_EQ(built.control->Run(), video::Result::Ok);
    for (int32_t i = 0; i < kMovieFrames; ++i) {
        streaming.Step();
        EXPECT_FALSE(built.Completed()) << "after picture " << i;
    }
    EXPECT_EQ(ShownSequence(*built.renderer), (std::vector<int32_t>{0, 1, 2, 3}));
    const std::vector<Picture> pictures = built.renderer->Pictures();
    for (int32_t i = 0; i < kMovieFrames; ++i) EXPECT_EQ(pictures[i].timeUs, int64_t{i} * kFrameMs * 1000);

    streaming.Step();
    EXPECT_TRUE(built.Completed());
    streaming.Step();
    streaming.Step();
    EXPECT_FALSE(built.Completed()) << "the end is posted once";
    EXPECT_EQ(built.renderer->Count(), static_cast<size_t>(kMovieFrames));
}

TEST_P(VideoStreamTest, TheManualClockDecidesWhichPictureIsShown) {
    video::ManualStreaming streaming;
    BuiltGraph built = BuildGraph(Write(GetParam().spec, GetParam().fileName));
    ASSERT_EQ(built.result, video::Result::Ok);
    streaming.Settle();
    EXPECT_EQ(built.renderer->Count(), 0u) << "nothing before Run";
    built.control->Run();
    // (ms after Run, pictures shown by then, end posted)
    const struct {
        uint32_t at;
        size_t pictures;
        bool complete;
    } steps[] = {{0, 1, false}, {99, 1, false}, {100, 2, false}, {250, 3, false}, {399, 4, false}, {400, 4, true}};
    const uint32_t start = clock.Value();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        clock.Set(start + s.at);
        streaming.Settle();
        EXPECT_EQ(built.renderer->Count(), s.pictures);
        EXPECT_EQ(built.Completed(), s.complete);
    }
    EXPECT_EQ(ShownSequence(*built.renderer), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_P(VideoStreamTest, PauseHoldsTheStreamAndAMoveToTheStartPlaysItAgain) {
    video::ManualStreaming streaming;
    BuiltGraph built = BuildGraph(Write(GetParam().spec, GetParam().fileName));
    ASSERT_EQ(built.result, video::Result::Ok);
    built.control->Run();
    clock.Advance(150);
    streaming.Settle();
    EXPECT_EQ(built.renderer->Count(), 2u);

    // Paused at 150 ms: a second of the clock shows nothing new.
    built.control->Pause();
    clock.Advance(1000);
    streaming.Settle();
    EXPECT_EQ(built.renderer->Count(), 2u);
    // Going on from 150 ms: picture 2 is due 50 ms later.
    built.control->Run();
    clock.Advance(49);
    streaming.Settle();
    EXPECT_EQ(built.renderer->Count(), 2u);
    clock.Advance(1);
    streaming.Settle();
    EXPECT_EQ(built.renderer->Count(), 3u);

    // To the end, then back to the start as a looping player does.
    clock.Advance(1000);
    streaming.Settle();
    EXPECT_TRUE(built.Completed());
    for (int round = 0; round < 2; ++round) {
        built.control->Stop();
        EXPECT_EQ(built.position->SetCurrentPosition(0.0), video::Result::Ok);
        built.control->Run();
        streaming.Settle();
        clock.Advance(kFrameMs * kMovieFrames);
        streaming.Settle();
        EXPECT_TRUE(built.Completed()) << "round " << round;
    }
    EXPECT_EQ(ShownSequence(*built.renderer), (std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
    EXPECT_EQ(built.position->SetCurrentPosition(-1.0), video::Result::InvalidArg);
}

TEST_P(VideoStreamTest, OnTheRealClockTheStreamPacesItselfToItsEnd) {
    MovieSpec fast = GetParam().spec;
    fast.framesPerSecond = 200;
    BuiltGraph built = BuildGraph(Write(fast, "fast-" + GetParam().fileName));
    ASSERT_EQ(built.result, video::Result::Ok);
    built.control->Run();
    video::EventCode code{};
    // Waits on the graph's event, not on a clock: the movie lasts 20 ms.
    ASSERT_EQ(built.events->GetEvent(code, 20000), video::Result::Ok);
    EXPECT_EQ(code, video::EventCode::Complete);
    EXPECT_EQ(ShownSequence(*built.renderer), (std::vector<int32_t>{0, 1, 2, 3}));
    // Stopping and letting go while it runs again ends the thread cleanly.
    built.control->Stop();
    built.position->SetCurrentPosition(0.0);
    built.control->Run();
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoStreamTest, ::testing::ValuesIn(ColourMovies()),
                         [](const auto& info) { return info.param.spec.container; });

}  // namespace
