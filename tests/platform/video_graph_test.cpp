// The video service's graph: which files it refuses and where, the one media
// type it offers the renderer, and the parts that need a rendered graph.
#include "support/movie_writer.h"
#include "support/temp_dir.h"
#include "video_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace video_test;
using namespace testing_support;

// Builds graphs over movies written into a temporary directory and checks results step by step:
// opening the source, agreeing on a media type with the renderer, then running. Most tests go
// through BuildGraph and look at what its recording renderer was offered and given; the last also
// assembles a graph by hand to reach the states in between. No test steps the streaming, so no
// pictures are played.
class VideoGraphTest : public ::testing::Test {
protected:
    // Returns the path even when writing failed, since only a non-fatal check is possible in a
    // function with a result; the failure is recorded with its reason.
    std::string Movie(const std::string& name, const MovieSpec& spec) {
        const std::string path = dir.Path() + "/" + name;
        std::string why;
        EXPECT_TRUE(WriteMovie(path, spec, &why)) << why;
        return path;
    }

    TempDir dir;
    video::ManualStreaming streaming;
};

TEST_F(VideoGraphTest, FilesThatHoldNoMovieFailAtTheirStep) {
    MovieSpec soundOnly = ColourMovies()[1].spec;
    // The same movie with its pictures left out.
    soundOnly.video = false;
    // The files are written while this table is being filled, before the first graph is built. The
    // two picture sizes fail differently: a width and height of 0 is no movie at all, while 9000 x
    // 16 is understood and then refused for its size. That file has a header and no frame, so the
    // size must be judged from the header alone.
    const struct {
        const char* what;
        std::string path;
        video::Result expected;
    } cases[] = {
        {"a missing file", dir.Path() + "/missing.avi", video::Result::NotFound},
        {"a directory", dir.MakeDir("folder.avi"), video::Result::NotFound},
        {"a text file", dir.Write("notes.avi", "these are not pictures\n"), video::Result::NotAMovie},
        {"an empty file", dir.Write("empty.mkv", ""), video::Result::NotAMovie},
        {"sound alone", Movie("sound.mkv", soundOnly), video::Result::NoVideo},
        {"pictures without area", dir.Write("flat.y4m", "YUV4MPEG2 W0 H0 F10:1 Ip A1:1 C420jpeg\nFRAME\n"),
         video::Result::NotAMovie},
        {"pictures beyond any texture", dir.Write("huge.y4m", "YUV4MPEG2 W9000 H16 F10:1 Ip A1:1 C420jpeg\n"),
         video::Result::BadSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuiltGraph built = BuildGraph(c.path);
        EXPECT_EQ(built.result, c.expected);
        // The failure has to come before a type is set on the renderer.
        EXPECT_EQ(built.renderer->setCalls, 0);
    }
    EXPECT_EQ(streaming.StreamCount(), 0u) << "no streaming thread for a graph that was not rendered";
}

TEST_F(VideoGraphTest, TheRendererIsOfferedRgb24BottomUpInThePicturesSize) {
    for (const ColourMovie& movie : ColourMovies()) {
        SCOPED_TRACE(movie.fileName);
        BuiltGraph built = BuildGraph(Movie(movie.fileName, movie.spec));
        ASSERT_EQ(built.result, video::Result::Ok);
        // Exactly one type is offered; the renderer gets no list to choose from.
        ASSERT_EQ(built.renderer->offered.size(), 1u);
        const video::MediaType& type = built.renderer->offered[0];
        EXPECT_EQ(type.majorType, video::MajorType::Video);
        EXPECT_EQ(type.subType, video::SubType::Rgb24);
        EXPECT_EQ(type.formatType, video::FormatType::VideoInfo);
        EXPECT_EQ(type.videoInfo.width, movie.spec.width);
        EXPECT_EQ(type.videoInfo.height, movie.spec.height) << "positive: rows bottom-up";
        EXPECT_EQ(type.videoInfo.bitCount, 24);
        // Rows are padded to a multiple of four bytes: a width of 10 needs 30 bytes, and (30 + 3)
        // & ~3 gives 32.
        const uint32_t pitch = (static_cast<uint32_t>(movie.spec.width) * 3 + 3) & ~3u;
        EXPECT_EQ(type.videoInfo.imageSize, pitch * static_cast<uint32_t>(movie.spec.height));
        EXPECT_EQ(built.renderer->setCalls, 1);
    }
}

TEST_F(VideoGraphTest, ARefusedTypeOrAMissingPartFailsTheGraph) {
    const ColourMovie movie = ColourMovies()[0];
    const std::string path = Movie(movie.fileName, movie.spec);

    // The second argument makes the renderer turn down the type it is offered.
    BuiltGraph refused = BuildGraph(path, true);
    EXPECT_EQ(refused.result, video::Result::TypeNotAccepted);
    EXPECT_EQ(refused.renderer->setCalls, 0);

    // Assembled by hand from here on, because BuildGraph does not stop between the source and the
    // renderer.
    std::shared_ptr<video::Graph> graph;
    ASSERT_EQ(video::Graph::Create(graph), video::Result::Ok);
    std::shared_ptr<video::SourceFilter> source;
    ASSERT_EQ(graph->AddSourceFilter(path, "source", source), video::Result::Ok);
    std::shared_ptr<video::Pin> pin;
    EXPECT_EQ(source->FindPin("Input", pin), video::Result::NotFound);
    ASSERT_EQ(source->FindPin("Output", pin), video::Result::Ok);
    // The same result stands for a graph without a renderer and, further down, for one already
    // rendered, so callers cannot tell the two apart by it.
    EXPECT_EQ(graph->Render(pin.get()), video::Result::AlreadyConnected) << "no renderer yet";
    EXPECT_EQ(graph->AddFilter(nullptr, "none"), video::Result::Pointer);

    std::shared_ptr<video::MediaControl> control;
    std::shared_ptr<video::MediaPosition> position;
    std::shared_ptr<video::AudioTrack> track;
    // Both parts can be had before rendering; it is their calls that fail. Stop is the exception
    // and succeeds with nothing running.
    graph->QueryMediaControl(control);
    graph->QueryMediaPosition(position);
    EXPECT_EQ(control->Run(), video::Result::NotConnected);
    EXPECT_EQ(control->Stop(), video::Result::Ok);
    EXPECT_EQ(position->SetCurrentPosition(0.0), video::Result::NotConnected);
    EXPECT_EQ(graph->QueryAudioTrack(track), video::Result::NoInterface);

    auto renderer = std::make_shared<RecordingRenderer>();
    ASSERT_EQ(graph->AddFilter(renderer, "recorder"), video::Result::Ok);
    // A graph takes one renderer; the refused second one does not disturb the first, which renders
    // next.
    EXPECT_EQ(graph->AddFilter(std::make_shared<RecordingRenderer>(), "second"), video::Result::AlreadyConnected);
    // The pin that failed to render earlier works now, so that failure left nothing behind.
    ASSERT_EQ(graph->Render(pin.get()), video::Result::Ok);
    EXPECT_EQ(graph->Render(pin.get()), video::Result::AlreadyConnected);
    // Before rendering this was the answer as well; now it holds for a complete graph, so callers
    // must expect it from a movie that plays.
    EXPECT_EQ(graph->QueryAudioTrack(track), video::Result::NoInterface) << "the AVI movie is silent";
}

}  // namespace
