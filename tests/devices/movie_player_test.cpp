// The movie player in a running game, seen through the screen capture: the
// picture shown at each frame of the manual clock, loops, the waiting
// scenario, stopMovie, replacing a movie, files that cannot play, the drawn
// size, the movie's layer in the draw pass, a device reset, and a game
// without a device; and once on the real clock while the frames draw. Then
// the movie's sound, heard on the manual sink with the sound device open.
#include "animation/animation_fixture.h"
#include "audio/audio_manager.h"
#include "core/scenario.h"
#include "devices/graphic_device.h"
#include "devices/movie_player.h"
#include "platform/audio/manual_sink.h"
#include "platform/gfx/device.h"
#include "platform/video/manual_streaming.h"
#include "sound/sound_device.h"
#include "platform/window/window.h"
#include "support/frame_capture.h"
#include "support/movie_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

using namespace testing_support;
namespace video = platform::video;

constexpr int32_t kScreenWidth = 160;
constexpr int32_t kScreenHeight = 120;
// What the capture shows where a movie is expected.
constexpr int32_t kNothing = -1;  // transparent: no movie drawn
constexpr int32_t kOther = -2;    // drawn, but none of the movie's pictures

class MovieTest : public animation_test::AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        ASSERT_TRUE(Game().graphicDevice->Init(kScreenWidth, kScreenHeight, false, false, "movie test", nullptr,
                                               nullptr));
        engine.WriteFile("data/notes.avi", "these are not pictures\n");
        engine.WriteFile("data/huge.y4m", "YUV4MPEG2 W9000 H16 F10:1 Ip A1:1 C420jpeg\n");
        for (const ColourMovie& movie : ColourMovies()) Write(movie.fileName, movie.spec);
        MovieSpec soundOnly = ColourMovies()[1].spec;
        soundOnly.video = false;
        Write("sound.mkv", soundOnly);

        engine.frameStepMs = 50;
        engine.onFrame = [this](int frame) {
            if (streaming) streaming->Settle();
            if (perFrame) perFrame(frame);
        };
        // The movie texture is made as the frame loop starts.
        engine.RunFrames(1);
        platform::window::ClearRecordedMessageBoxes();
    }

    void Write(const std::string& name, const MovieSpec& spec) {
        engine.WriteFile("data/" + name, "");
        std::string why;
        ASSERT_TRUE(WriteMovie(engine.GameDir() + "/data/" + name, spec, &why)) << why;
    }

    // One draw pass into the capture.
    void Capture() { ASSERT_TRUE(capture_.Take(Game())); }
    uint32_t At(int32_t x, int32_t y) const { return capture_.At(x, y); }

    // Which picture of `movie` the capture shows at (x, y), its own size.
    int32_t ShownAt(const ColourMovie& movie, int32_t x = 0, int32_t y = 0) {
        Capture();
        const uint32_t top = At(x + movie.spec.width / 2, y + 1);
        const uint32_t bottom = At(x + movie.spec.width / 2, y + movie.spec.height - 2);
        if (top == 0 && bottom == 0) return kNothing;
        if (!ColourNear(bottom, 0xFF000000u, movie.tolerance)) return kOther;
        for (int32_t i = 0; i < kMovieFrames; ++i)
            if (ColourNear(top, kMovieColours[i], movie.tolerance)) return i;
        return kOther;
    }

    // Runs `frames` frames; what each shows at its start (after the stream
    // did what was due), and whether a movie played then.
    struct Frames {
        std::vector<int32_t> shown;
        std::vector<bool> playing;
    };
    Frames Run(int frames, const ColourMovie& movie, int32_t x = 0, int32_t y = 0) {
        Frames seen;
        perFrame = [&](int) {
            seen.shown.push_back(ShownAt(movie, x, y));
            seen.playing.push_back(Game().moviePlaying);
        };
        engine.RunFrames(frames);
        perFrame = nullptr;
        return seen;
    }

    std::string Path(const ColourMovie& movie) const { return "../data/" + movie.fileName; }
    static ColourMovie Avi() { return ColourMovies()[0]; }
    static ColourMovie Mkv() { return ColourMovies()[1]; }

    // Declared after the engine, so it is gone first: what still plays then
    // goes on by the real clock until the engine shuts down.
    std::optional<video::ManualStreaming> streaming{std::in_place};
    std::function<void(int)> perFrame;
    FrameCapture capture_{kScreenWidth, kScreenHeight};
};

class MovieEachContainerTest : public MovieTest, public ::testing::WithParamInterface<ColourMovie> {};

// Four pictures of 100 ms, a frame every 50 ms: each picture shows for two
// frames; the end is posted at 400 ms and the movie goes in that frame.
const std::vector<int32_t> kOneRun = {0, 0, 1, 1, 2, 2, 3, 3, 3};

TEST_P(MovieEachContainerTest, PlaysOnceAboveTheCursorInItsOwnSizeOneClockTickAfterAnother) {
    const ColourMovie movie = GetParam();
    engine.Lua("playMovie('" + Path(movie) + "')");
    EXPECT_EQ(Game().MovieLayer(), kMovieAboveCursor);
    engine.Lua("playing = isMoviePlaing()");
    EXPECT_EQ(engine.Number("playing"), 1);

    const Frames seen = Run(11, movie);
    std::vector<int32_t> expected = kOneRun;
    expected.insert(expected.end(), {kNothing, kNothing});
    EXPECT_EQ(seen.shown, expected);
    EXPECT_EQ(seen.playing, (std::vector<bool>{true, true, true, true, true, true, true, true, true, false, false}));
    engine.Lua("playing = isMoviePlaing()");
    EXPECT_EQ(engine.Number("playing"), 0);
}

TEST_P(MovieEachContainerTest, LoopsStartAgainAtTheFirstPictureAndZeroLoopsUntilStopped) {
    const ColourMovie movie = GetParam();
    engine.Lua("playMovie('" + Path(movie) + "', false, 2)");
    std::vector<int32_t> twice = kOneRun;
    twice.insert(twice.end(), kOneRun.begin(), kOneRun.end());
    twice.push_back(kNothing);
    EXPECT_EQ(Run(19, movie).shown, twice);

    engine.Lua("playMovie('" + Path(movie) + "', false, 0)");
    const Frames endless = Run(40, movie);
    int restarts = 0;
    for (size_t i = 1; i < endless.shown.size(); ++i) restarts += endless.shown[i - 1] == 3 && endless.shown[i] == 0;
    EXPECT_EQ(restarts, 4);
    EXPECT_TRUE(Game().moviePlaying);
    engine.Lua("stopMovie()");
    EXPECT_FALSE(Game().moviePlaying);
    EXPECT_EQ(Run(1, movie).shown, std::vector<int32_t>{kNothing});
}

INSTANTIATE_TEST_SUITE_P(Containers, MovieEachContainerTest, ::testing::ValuesIn(ColourMovies()),
                         [](const auto& info) { return info.param.spec.container; });

TEST_F(MovieTest, TheWaitingScenarioGoesOnInTheFrameAfterTheEndOrAtStopMovie) {
    engine.Lua("function watch() playMovie(movieName, true) resumed = true end");
    engine.Lua("movieName = '" + Path(Avi()) + "' playScn('watch', 0, 1)");
    std::vector<bool> playing, resumed;
    perFrame = [&](int) {
        playing.push_back(Game().moviePlaying);
        resumed.push_back(!engine.IsNil("resumed"));
    };
    engine.RunFrames(14);
    // The scenario starts the movie in frame 0; it ends in frame 9 (400 ms
    // after it started) and the scenario goes on in frame 10.
    const auto firstOver = std::find(playing.begin() + 1, playing.end(), false) - playing.begin();
    const auto firstResumed = std::find(resumed.begin(), resumed.end(), true) - resumed.begin();
    EXPECT_EQ(firstOver, 10);
    EXPECT_EQ(firstResumed, firstOver + 1);

    engine.Lua("resumed = nil playScn('watch', 0, 1)");
    perFrame = nullptr;
    engine.RunFrames(3);
    ASSERT_NE(Game().movieWaiter, nullptr);
    EXPECT_TRUE(engine.IsNil("resumed"));
    engine.Lua("stopMovie()");
    EXPECT_EQ(Game().movieWaiter, nullptr);
    for (Scenario* s : Game().scenarios) EXPECT_FALSE(s->waiting);
    engine.RunFrames(1);
    EXPECT_FALSE(engine.IsNil("resumed"));
}

TEST_F(MovieTest, AScenarioKilledWhileItWaitsLeavesNoWaiterBehind) {
    engine.Lua("function watch() playMovie('" + Path(Avi()) + "', true) resumed = true end playScn('watch', 0, 1)");
    engine.RunFrames(3);
    ASSERT_NE(Game().movieWaiter, nullptr);
    engine.Lua("function killer() killScn('watch') end playScn('killer', 0, 1)");
    engine.RunFrames(1);
    EXPECT_EQ(Game().movieWaiter, nullptr);
    // The movie plays to its end with no one to release.
    EXPECT_EQ(Run(8, Avi()).playing.back(), false);
    EXPECT_TRUE(engine.IsNil("resumed"));
}

TEST_F(MovieTest, ASecondMovieReplacesTheFirstAndReleasesItsWaiter) {
    engine.Lua("function watch() playMovie('" + Path(Avi()) + "', true) resumed = true end playScn('watch', 0, 1)");
    engine.RunFrames(3);
    ASSERT_NE(Game().movieWaiter, nullptr);
    engine.Lua("playMovie('" + Path(Mkv()) + "', false, 1, -2, 40, 20)");
    EXPECT_EQ(Game().movieWaiter, nullptr);
    ASSERT_TRUE(streaming);
    EXPECT_EQ(streaming->StreamCount(), 1u) << "the first movie's stream is gone";
    const Frames seen = Run(2, Mkv(), 40, 20);
    EXPECT_EQ(seen.shown, (std::vector<int32_t>{0, 0}));
    EXPECT_FALSE(engine.IsNil("resumed"));
    Capture();
    EXPECT_EQ(At(2, 2), 0u) << "nothing is left where the first movie was";
}

TEST_F(MovieTest, FilesThatCannotPlayEndAtTheirFirstFrameAndReleaseTheirWaiter) {
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"../data/missing.avi", "Could not add source filter to graph!  (hr==VFW_E_NOT_FOUND)\r\n\r\n"},
        {"../data/notes.avi", "Could not add source filter to graph!  hr=0xfffffffa"},
        {"../data/sound.mkv", "Could not render source output pin!  hr=0xfffffff9"},
        {"../data/huge.y4m", "Could not render source output pin!  hr=0xfffffff8"},
    };
    engine.Lua("function watch() playMovie(movieName, true) resumed = true end");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        platform::window::ClearRecordedMessageBoxes();
        engine.Lua(std::string("resumed = nil movieName = '") + c.file + "' playScn('watch', 0, 1)");
        engine.RunFrames(1);
        const auto& boxes = platform::window::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Video encoding Error!");
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_FALSE(Game().moviePlaying) << "ended in the frame it was played in";
        EXPECT_EQ(Game().movieWaiter, nullptr);
        engine.RunFrames(1);
        EXPECT_FALSE(engine.IsNil("resumed"));
    }
    ASSERT_TRUE(streaming);
    EXPECT_EQ(streaming->StreamCount(), 0u);
}

TEST_F(MovieTest, TheMovieIsScaledOnlyWhenBothSidesAreGiven) {
    const ColourMovie movie = Avi();  // 32 x 24
    const struct {
        int32_t width, height;
        int32_t drawnWidth, drawnHeight;
    } cases[] = {{0, 0, 32, 24}, {64, 48, 64, 48}, {16, 12, 16, 12}, {64, 12, 64, 12},
                 {64, 0, 32, 24}, {0, 48, 32, 24}, {-64, 48, 32, 24}};
    constexpr int32_t x = 20, y = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        engine.Lua("playMovie('" + Path(movie) + "', false, 0, -2, 20, 10, " + std::to_string(c.width) + ", " +
                   std::to_string(c.height) + ")");
        engine.RunFrames(1);
        Capture();
        EXPECT_TRUE(ColourNear(At(x + c.drawnWidth - 1, y + 1), kMovieColours[0], movie.tolerance));
        EXPECT_EQ(At(x + c.drawnWidth, y + 1), 0u);
        EXPECT_TRUE(ColourNear(At(x + 1, y + c.drawnHeight - 1), 0xFF000000u, movie.tolerance));
        EXPECT_EQ(At(x + 1, y + c.drawnHeight), 0u);
        EXPECT_EQ(At(x - 1, y + 1), 0u);
    }
}

TEST_F(MovieTest, TheMoviesLayerPlacesItAmongTheLayersAndTheCursor) {
    // 8 x 8 squares at x 0 (layer 1), x 8 (layer 2) and x 16 (the cursor);
    // the movie covers x 0 to 31 with its first picture (red) at the top.
    constexpr uint32_t kLow = 0xFFFF00FFu, kHigh = 0xFF00FFFFu, kCursor = 0xFFFFFF00u;
    TestPicture atlas = SolidPicture(24, 8, 0);
    FillRect(atlas, 0, 0, 8, 8, kLow);
    FillRect(atlas, 8, 0, 8, 8, kHigh);
    FillRect(atlas, 16, 0, 8, 8, kCursor);
    AtFile file;
    for (int32_t i = 0; i < 3; ++i) {
        AtFrame frame;
        frame.x = 8 * i;
        frame.width = frame.height = 8;
        file.frames.push_back(frame);
    }
    file.textures = {EncodePng(atlas)};
    Data("squares.at", EncodeAt30(file));
    Game().SetGroupLayer("low", 1);
    Game().SetGroupLayer("high", 2);
    AniTemplateDefaults d;
    d.subLayer = 1;
    for (const char* name : {"low", "high", "Cursor_square"}) new AniTemplate(name, "squares.at", d);
    auto show = [&](const char* name, int32_t frame, int32_t x) {
        return Play({.templateName = name, .loops = 0, .visible = true, .firstFrame = frame, .lastFrame = frame,
                     .startX = x, .startY = 0, .endX = x, .endY = 0});
    };
    show("low", 1, 0);
    show("high", 2, 8);
    CAnimation* cursor = PlaceCursor("Cursor_square");
    cursor->visible = true;
    cursor->currentFrame = 2;
    cursor->x = 16;
    cursor->y = 0;
    const uint32_t kMovie = kMovieColours[0];
    const struct {
        int32_t layer;
        uint32_t atLow, atHigh, atCursor, beside;
    } cases[] = {
        {0, kLow, kHigh, kCursor, kMovie},      {1, kMovie, kHigh, kCursor, kMovie},
        {2, kMovie, kMovie, kCursor, kMovie},   {kMovieAfterAllLayers, kMovie, kMovie, kCursor, kMovie},
        {kMovieAboveCursor, kMovie, kMovie, kMovie, kMovie}, {5, kLow, kHigh, kCursor, 0},
    };
    const ColourMovie movie = Mkv();  // lossless: exact colours
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        engine.Lua("playMovie('" + Path(movie) + "', false, 0, " + std::to_string(c.layer) + ")");
        ASSERT_TRUE(streaming);
        streaming->Settle();
        Capture();
        EXPECT_EQ(At(4, 4), c.atLow);
        EXPECT_EQ(At(12, 4), c.atHigh);
        EXPECT_EQ(At(20, 4), c.atCursor);
        EXPECT_EQ(At(28, 4), c.beside);
    }
}

TEST_F(MovieTest, ADeviceResetHoldsTheMovieOnlyWhileItLasts) {
    engine.Lua("playMovie('" + Path(Mkv()) + "')");
    platform::gfx::Device* device = Game().graphicDevice->GetD3DDevice();
    Frames seen = Run(2, Mkv());
    device->SimulateDeviceLost();
    const Frames lost = Run(1, Mkv());
    device->SimulateDeviceNotReset();
    const Frames reset = Run(8, Mkv());
    EXPECT_EQ(device->ResetCount(), 1u);
    seen.shown.insert(seen.shown.end(), lost.shown.begin(), lost.shown.end());
    seen.shown.insert(seen.shown.end(), reset.shown.begin(), reset.shown.end());
    std::vector<int32_t> expected = kOneRun;
    expected.insert(expected.end(), {kNothing, kNothing});
    // The capture at the top of the frame that resets cannot draw on the lost device.
    expected[3] = kNothing;
    EXPECT_EQ(seen.shown, expected) << "the movie keeps its time across the reset";
}

TEST_F(MovieTest, WithoutADeviceAMovieHasNoTextureAndEndsAtOnce) {
    Game().graphicDevice->Shutdown();
    Game().ReleaseMovieTexture();
    engine.RunFrames(1);
    EXPECT_EQ(Game().moviePlayer->MovieTexture.Get(), nullptr);
    engine.Lua("playMovie('" + Path(Avi()) + "')");
    EXPECT_TRUE(Game().moviePlaying);
    engine.RunFrames(1);
    EXPECT_FALSE(Game().moviePlaying);
    EXPECT_TRUE(platform::window::RecordedMessageBoxes().empty());
}

// The streaming thread on the real clock writes the texture while the frames
// draw it, through three loops: the run ends with the movie.
TEST_F(MovieTest, OnTheRealClockTheMovieDrawsWhileItsThreadWritesTheTexture) {
    streaming.reset();
    MovieSpec fast = Avi().spec;
    fast.framesPerSecond = 200;
    Write("fast.avi", fast);
    engine.Lua("playMovie('../data/fast.avi', false, 3)");
    const int ran = engine.RunFrames(2000000, [&] { return !Game().moviePlaying; });
    EXPECT_LT(ran, 2000000);
    EXPECT_FALSE(Game().moviePlaying);
}

// The same with the sound device's own output: the streaming thread fills
// the ring while the output thread plays it.
TEST_F(MovieTest, OnTheRealClockTheSoundIsFedWhileTheOutputPlaysIt) {
    streaming.reset();
    ASSERT_TRUE(Game().soundDevice->Init());
    const platform::audio::OutputKind output = Snd::AudioManager::Instance()->GetDevice()->Output();
    ASSERT_TRUE(output == platform::audio::OutputKind::Sdl || output == platform::audio::OutputKind::Null);
    MovieSpec fast = Mkv().spec;
    fast.framesPerSecond = 50;
    Write("fast.mkv", fast);
    engine.Lua("playMovie('../data/fast.mkv', false, 3)");
    EXPECT_TRUE(Game().moviePlayer->soundBuffer);
    const int ran = engine.RunFrames(2000000, [&] { return !Game().moviePlaying; });
    EXPECT_LT(ran, 2000000);
    EXPECT_FALSE(Game().moviePlayer->soundBuffer);
}

// The same game with its sound device open on the manual sink: each frame
// also plays its 50 ms of output after the stream did what was due.
class MovieSoundTest : public MovieTest {
protected:
    static constexpr uint32_t kFrameOutput = 2205;
    static constexpr int32_t kSilent = -1;

    void OpenSound() {
        ASSERT_TRUE(Game().soundDevice->Init());
        ASSERT_TRUE(sink.Attached());
    }

    // What each frame shows, and which picture's tone it plays (kSilent: none).
    struct Heard {
        std::vector<int32_t> shown;
        std::vector<int32_t> tone;
    };
    Heard Play(int frames, const ColourMovie& movie) {
        Heard heard;
        perFrame = [&](int) {
            heard.shown.push_back(ShownAt(movie));
            heard.tone.push_back(ToneOf(sink.Render(kFrameOutput)));
        };
        engine.RunFrames(frames);
        perFrame = nullptr;
        return heard;
    }

    // The picture whose loudness the middle of the frame's sound has, away
    // from the steps between pictures; kSilent when it is silent, kOther when
    // it is no picture's.
    static int32_t ToneOf(const std::vector<int16_t>& out) {
        int32_t peak = 0;
        for (size_t i = 2 * 200; i + 2 * 200 < out.size(); ++i) {
            peak = std::max(peak, std::abs(static_cast<int32_t>(out[i])));
            if (i % 2 == 1 && out[i] != out[i - 1]) return kOther;  // both channels alike
        }
        if (peak == 0) return kSilent;
        for (int32_t picture = 0; picture < kMovieFrames; ++picture)
            if (std::abs(peak - ToneAmplitude(picture)) <= ToneAmplitude(picture) / 30) return picture;
        return kOther;
    }

    // Declared after the engine: the sound device lets go of it as it shuts down.
    platform::audio::ManualSink sink;
};

// Each frame plays the tone of the picture it shows, through a loop; the end
// frame, which still shows the last picture, is silent: the sound ended with
// the pictures' time. stopMovie silences an endless movie at once and gives
// its ring back to the audio library.
TEST_F(MovieSoundTest, TheSoundPlaysWithThePicturesThroughALoopUntilTheMovieStops) {
    OpenSound();
    engine.Lua("playMovie('" + Path(Mkv()) + "', false, 2)");
    ASSERT_TRUE(Game().moviePlayer->soundBuffer);
    const Heard twice = Play(19, Mkv());
    std::vector<int32_t> shown = kOneRun, tone = {0, 0, 1, 1, 2, 2, 3, 3, kSilent};
    shown.insert(shown.end(), kOneRun.begin(), kOneRun.end());
    tone.insert(tone.end(), tone.begin(), tone.end());
    shown.push_back(kNothing);
    tone.push_back(kSilent);
    EXPECT_EQ(twice.shown, shown);
    EXPECT_EQ(twice.tone, tone);
    EXPECT_FALSE(Game().moviePlayer->soundBuffer);

    engine.Lua("playMovie('" + Path(Mkv()) + "', false, 0)");
    const Heard endless = Play(23, Mkv());
    EXPECT_EQ(std::vector<int32_t>(endless.tone.begin() + 18, endless.tone.end()),
              (std::vector<int32_t>{0, 0, 1, 1, 2}));
    engine.Lua("stopMovie()");
    EXPECT_EQ(Play(2, Mkv()).tone, (std::vector<int32_t>{kSilent, kSilent}));
    Snd::AudioManager* manager = Snd::AudioManager::Instance();
    EXPECT_EQ(manager->PoolSize(), 1u) << "both movies played through one ring";
    EXPECT_TRUE(manager->QuerySoundBuffer(2, 44100, 16)) << "the ring is idle again";
}

// A movie without a sound track while the device is open, and one with a
// sound track while it is closed, play their pictures in silence, with no
// message and no ring.
TEST_F(MovieSoundTest, AMovieWithoutSoundOrWithoutASoundDevicePlaysSilently) {
    const struct {
        const char* what;
        ColourMovie movie;
        bool open;
    } cases[] = {{"no sound track", Avi(), true}, {"no sound device", Mkv(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.open) OpenSound();
        platform::window::ClearRecordedMessageBoxes();
        engine.Lua("playMovie('" + Path(c.movie) + "')");
        EXPECT_FALSE(Game().moviePlayer->soundBuffer);
        const Heard heard = Play(4, c.movie);
        EXPECT_EQ(heard.shown, (std::vector<int32_t>{0, 0, 1, 1}));
        EXPECT_EQ(heard.tone, (std::vector<int32_t>(4, kSilent)));
        EXPECT_TRUE(platform::window::RecordedMessageBoxes().empty());
        engine.Lua("stopMovie()");
        Game().soundDevice->Shutdown();
    }
}

}  // namespace
