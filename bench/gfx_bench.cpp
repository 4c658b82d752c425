// Fill rate of alpha-blended sprite draws at 1024 x 768 (unscaled, scaled,
// turned; small and full-screen sprites) on the software renderer, next to
// memcpy of the same bytes and SDL's own software renderer drawing the same
// scene; and a frame of 200 mixed 128 x 128 sprites through the graphics device.
// Rates are destination pixels a second of wall-clock time ("pixels/s");
// "threads" is the number of threads the compositor may use.
#include "devices/d3d_graphic_device.h"
#include "devices/d3d_image.h"
#include "platform/gfx/device.h"
#include "platform/gfx/sprite.h"
#include "platform/gfx/worker_pool.h"
#include "platform/window/window.h"
#include "sprite_picture.h"
#include "support/engine_fixture.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace gfx = platform::gfx;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kPi = 3.14159265f;
constexpr float kTurn = 30.0f;  // degrees of the turned draws

using bench_support::SpriteTexel;

std::vector<uint32_t> SpritePixels(int w, int h) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = SpriteTexel(x, y, w, h);
    return p;
}

// The placements of the fill-rate benchmarks: a sprite of side x side texels
// (full screen: 1024 x 768) drawn once per iteration.
enum class Kind { Unscaled, Scaled, Turned };

struct Scene {
    int width, height;  // source texels
    Kind kind;
    // Destination pixels of one draw (the quad's area).
    double Pixels() const {
        const double s = kind == Kind::Scaled ? 1.5 : 1.0;
        return width * s * height * s;
    }
};

Scene SceneOf(const benchmark::State& state) {
    const bool full = state.range(1) != 0;
    const Kind kind = static_cast<Kind>(state.range(0));
    if (!full) return {128, 128, kind};
    // Full screen: the scaled one is enlarged to cover the screen.
    if (kind == Kind::Scaled) return {683, 512, kind};
    return {kWidth, kHeight, kind};
}

gfx::Matrix Placement(const Scene& s, int i) {
    const float x = static_cast<float>((i * 37) % 97), y = static_cast<float>((i * 53) % 89);
    const bool full = s.width > 128;
    switch (s.kind) {
    case Kind::Unscaled: return full ? gfx::Identity() : gfx::Translation(x * 9, y * 6, 0);
    case Kind::Scaled:
        return gfx::Multiply(gfx::Scaling(1.5f, 1.5f, 1), full ? gfx::Identity() : gfx::Translation(x * 8, y * 5, 0));
    case Kind::Turned: {
        // Turned about the sprite's centre, which stays where it was.
        gfx::Matrix m = gfx::Translation(-s.width / 2.0f, -s.height / 2.0f, 0);
        m = gfx::Multiply(m, gfx::RotationZ(kTurn * kPi / 180));
        return gfx::Multiply(m, gfx::Translation(full ? kWidth / 2.0f : 100 + x * 8, full ? kHeight / 2.0f : 100 + y * 5, 0));
    }
    }
    return gfx::Identity();
}

struct SoftwareDevice {
    std::unique_ptr<platform::window::Window> window;
    gfx::Ref<gfx::System> system;
    gfx::Ref<gfx::Device> device;
    gfx::Ref<gfx::Sprite> sprite;
    SoftwareDevice() {
        window = platform::window::Window::Create({"bench", kWidth, kHeight, false});
        system = gfx::System::Create(gfx::kInterfaceVersion);
        gfx::PresentParameters p;
        p.windowed = true;
        p.deviceWindow = window.get();
        system->CreateDevice(0, window.get(), gfx::CreateSoftwareVertexProcessing, p, device);
        sprite = gfx::CreateSprite(*device);
    }
};

void BM_SpriteFill(benchmark::State& state) {
    const Scene scene = SceneOf(state);
    gfx::SetDrawThreads(static_cast<int>(state.range(2)));
    SoftwareDevice d;
    const std::vector<uint32_t> pixels = SpritePixels(scene.width, scene.height);
    gfx::Ref<gfx::Texture> texture = gfx::Texture::Create(scene.width, scene.height, 1, gfx::UsageNone,
                                                          gfx::Format::A8R8G8B8, gfx::Pool::Managed);
    texture->Level(0)->WriteArgb({0, 0, scene.width, scene.height}, pixels.data(), scene.width);
    d.device->Clear(gfx::ClearTarget, 0xFF204060u, 1.0f, 0);
    int i = 0;
    // One draw a scene: the end of the scene composites it.
    for (auto _ : state) {
        d.device->BeginScene();
        d.sprite->Begin(gfx::SpriteAlphaBlend);
        d.sprite->SetTransform(Placement(scene, i++));
        d.sprite->Draw(texture.Get(), nullptr, nullptr, nullptr, 0xFFFFFFFFu);
        d.sprite->End();
        d.device->EndScene();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(scene.Pixels() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = static_cast<double>(gfx::DrawThreads());
}

// The same bytes copied row by row: the bandwidth the fill rates compare with.
void BM_MemcpyOfTheSameBytes(benchmark::State& state) {
    const Scene scene = SceneOf(state);
    const std::vector<uint32_t> pixels = SpritePixels(scene.width, scene.height);
    std::vector<uint32_t> target(static_cast<size_t>(kWidth) * kHeight * 4);
    const int rows = static_cast<int>(scene.height * (scene.kind == Kind::Scaled ? 1.5 : 1.0));
    const int columns = std::min(kWidth, static_cast<int>(scene.width * (scene.kind == Kind::Scaled ? 1.5 : 1.0)));
    int i = 0;
    for (auto _ : state) {
        const int x = scene.width > 128 ? 0 : (i * 37 % 97) * 9, y = scene.height > 128 ? 0 : (i * 53 % 89) * 6;
        for (int r = 0; r < rows; ++r)
            std::memcpy(&target[static_cast<size_t>(y + r) * kWidth + x], &pixels[static_cast<size_t>(r % scene.height) * scene.width],
                        static_cast<size_t>(std::min(columns, scene.width)) * 4);
        benchmark::ClobberMemory();
        ++i;
    }
    state.counters["pixels/s"] =
        benchmark::Counter(scene.Pixels() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// SDL's software renderer drawing the same scene (bilinear where scaled or turned).
void BM_SdlSoftwareRenderer(benchmark::State& state) {
    const Scene scene = SceneOf(state);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    const std::vector<uint32_t> pixels = SpritePixels(scene.width, scene.height);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, scene.width, scene.height);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), scene.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0x20, 0x40, 0x60, 0xFF);
    SDL_RenderClear(renderer);
    const bool full = scene.width > 128;
    int i = 0;
    for (auto _ : state) {
        const int x = (i * 37) % 97, y = (i * 53) % 89;
        ++i;
        SDL_Rect d{full ? 0 : x * 9, full ? 0 : y * 6, scene.width, scene.height};
        if (scene.kind == Kind::Scaled) {
            d = {full ? 0 : x * 8, full ? 0 : y * 5, scene.width * 3 / 2, scene.height * 3 / 2};
            SDL_RenderCopy(renderer, texture, nullptr, &d);
        } else if (scene.kind == Kind::Turned) {
            d = {full ? 0 : 100 + x * 8 - scene.width / 2, full ? 0 : 100 + y * 5 - scene.height / 2, scene.width,
                 scene.height};
            SDL_RenderCopyEx(renderer, texture, nullptr, &d, kTurn, nullptr, SDL_FLIP_NONE);
        } else {
            SDL_RenderCopy(renderer, texture, nullptr, &d);
        }
        SDL_RenderFlush(renderer);
    }
    state.counters["pixels/s"] =
        benchmark::Counter(scene.Pixels() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// Arguments: kind (0 unscaled, 1 scaled by 1.5, 2 turned by 30 degrees), full
// screen (0: 128 x 128), threads.
void FillArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "full", "threads"});
    for (int kind = 0; kind < 3; ++kind)
        for (int full = 0; full < 2; ++full)
            for (int threads : {1, 8}) b->Args({kind, full, threads});
}

void SceneArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "full"});
    for (int kind = 0; kind < 3; ++kind)
        for (int full = 0; full < 2; ++full) b->Args({kind, full});
}

BENCHMARK(BM_SpriteFill)->Apply(FillArguments)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MemcpyOfTheSameBytes)->Apply(SceneArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlSoftwareRenderer)->Apply(SceneArguments)->Unit(benchmark::kMicrosecond);

// One whole frame through the graphics device: clear, 200 sprites of 128 x 128
// (120 unscaled, 40 scaled, 40 turned, at varied alphas), present (on the dummy
// driver: into its framebuffer), with 1, 2, 4, 8 and all the cores' threads.
void BM_FrameOf200MixedSprites(benchmark::State& state) {
    // 0: every core.
    const int threads = static_cast<int>(state.range(0));
    gfx::SetDrawThreads(threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency()));
    testing_support::EngineFixture engine;
    engine.Start("");
    auto* device = static_cast<CD3DGraphicDevice*>(engine.Game().graphicDevice);
    device->Init(kWidth, kHeight, false, false, "bench", nullptr, nullptr);
    std::unique_ptr<VImage> image(device->CreateImage());
    auto* d3dImage = static_cast<CD3DImage*>(image.get());
    d3dImage->Create(128, 128);
    d3dImage->Lock();
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) d3dImage->SetPixel(SpriteTexel(x, y, 128, 128), x, y);
    d3dImage->Unlock();
    gfx::Texture* t = d3dImage->GetTexture();
    for (auto _ : state) {
        device->BeginFrame();
        for (int i = 0; i < 200; ++i) {
            const int x = (i * 131) % (kWidth - 128), y = (i * 71) % (kHeight - 128);
            const int32_t alpha = i % 3 == 0 ? 160 : 255;
            if (i % 5 < 3)
                device->DrawTexture(t, 0, 0, 0, 0, 128, 128, x, y, 0, 0, alpha, 0.0f, 0, 0);
            else if (i % 5 == 3)
                device->DrawTextureEx(t, 0, 0, 0, 0, 128, 128, x, y, 0, 0, 1.25f, 1.25f, 64, 64, alpha, 0.0f, 64, 64);
            else
                device->DrawTexture(t, 0, 0, 0, 0, 128, 128, x, y, 0, 0, alpha, static_cast<float>(i * 7 % 360), 64, 64);
        }
        device->EndFrame();
    }
    image->Release();
    state.counters["threads"] = static_cast<double>(gfx::DrawThreads());
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FrameOf200MixedSprites)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
