// Decoding a 640 x 480 movie and handing every picture to the movie's
// renderer, which copies it into the 1024 x 1024 movie texture: the streaming
// thread's whole work per picture, on one core (the decoder runs one thread;
// the caller only waits). "realtime" is how many seconds of movie one second
// of that work plays: the multiple of real time.
#include "devices/movie_player.h"
#include "devices/texture_renderer.h"
#include "platform/gfx/texture.h"
#include "platform/video/graph.h"
#include "platform/video/manual_streaming.h"
#include "support/movie_graph.h"
#include "support/movie_writer.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

namespace gfx = platform::gfx;
namespace video = platform::video;
using namespace testing_support;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kFps = 25;
constexpr int32_t kFrames = 50;

// Moving gradients with a square travelling across: motion for the encoder
// to predict, detail for it to code, as a filmed scene has.
uint32_t ScenePixel(int32_t frame, int32_t x, int32_t y) {
    const bool square = x >= frame * 10 && x < frame * 10 + 120 && y >= 180 && y < 300;
    if (square) return 0xFFF0F0F0u;
    const uint32_t r = static_cast<uint32_t>((x + frame * 4) & 0xFF);
    const uint32_t g = static_cast<uint32_t>((y * 2 + frame * 3) & 0xFF);
    const uint32_t b = static_cast<uint32_t>(((x ^ y) + frame) & 0xFF);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

void BM_MovieDecodeAndUpload(benchmark::State& state, const char* container, const char* codec) {
    TempDir dir;
    MovieSpec spec;
    spec.container = container;
    spec.codec = codec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.framesPerSecond = kFps;
    spec.frames = kFrames;
    spec.pixel = ScenePixel;
    const std::string path = dir.Path() + "/scene." + container;
    std::string why;
    if (!WriteMovie(path, spec, &why)) {
        state.SkipWithError(("cannot write the movie: " + why).c_str());
        return;
    }

    video::ManualStreaming streaming;
    gfx::Ref<gfx::Texture> texture = gfx::Texture::Create(kMovieTextureSide, kMovieTextureSide, 1, gfx::UsageNone,
                                                          gfx::Format::X8R8G8B8, gfx::Pool::Managed);
    MovieParameters parameters;
    video::Result result;
    auto renderer = std::make_shared<CTextureRenderer>(texture, parameters, result);
    const MovieGraph built = BuildMovieGraph(path, renderer, "renderer");
    if (video::Failed(built.result)) {
        state.SkipWithError("cannot build the graph");
        return;
    }

    for (auto _ : state) {
        built.control->Stop();
        built.position->SetCurrentPosition(0.0);
        built.control->Run();
        // Every picture, then the end.
        for (int32_t i = 0; i <= kFrames; ++i) streaming.Step();
        video::EventCode code{};
        if (built.events->GetEvent(code, 0) != video::Result::Ok || code != video::EventCode::Complete) {
            state.SkipWithError("the movie did not end");
            return;
        }
    }
    const double movieSeconds = static_cast<double>(kFrames) / kFps;
    state.counters["realtime"] =
        benchmark::Counter(movieSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pictures/s"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_MovieDecodeAndUpload, mpeg4_avi, "avi", "mpeg4")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_MovieDecodeAndUpload, ffv1_mkv, "matroska", "ffv1")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
