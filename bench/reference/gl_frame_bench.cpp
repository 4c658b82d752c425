// The reference the software compositor is measured against: the same frame of
// 200 mixed 128 x 128 sprites at 1024 x 768 as BM_FrameOf200MixedSprites, drawn
// by SDL's OpenGL renderer on whatever OpenGL the machine has (on a machine
// without a GPU, Mesa's software rasterizer). It runs as a program of its own
// because it needs SDL's offscreen video driver with EGL, where the engine's
// benchmarks run on the dummy driver.
#include "sprite_picture.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSide = 128;

using GlFinish = void (*)();
using GlGetString = const GLubyte* (*)(GLenum);

void BM_GlFrameOf200MixedSprites(benchmark::State& state) {
    if (SDL_VideoInit("offscreen") != 0) {
        state.SkipWithError(("no offscreen video: " + std::string(SDL_GetError())).c_str());
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* window = SDL_CreateWindow("reference", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengl") {
        state.SkipWithError("no OpenGL renderer");
        if (window) SDL_DestroyWindow(window);
        SDL_VideoQuit();
        return;
    }
    const auto glFinish = reinterpret_cast<GlFinish>(SDL_GL_GetProcAddress("glFinish"));
    const auto glGetString = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
    if (glGetString) state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            pixels[static_cast<size_t>(y) * kSide + x] = bench_support::SpriteTexel(x, y, kSide, kSide);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kSide * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < 200; ++i) {
            const int x = (i * 131) % (kWidth - kSide), y = (i * 71) % (kHeight - kSide);
            SDL_SetTextureAlphaMod(texture, i % 3 == 0 ? 160 : 255);
            if (i % 5 < 3) {
                const SDL_Rect d{x, y, kSide, kSide};
                SDL_RenderCopy(renderer, texture, nullptr, &d);
            } else if (i % 5 == 3) {
                // 1.25 times the size about the sprite's centre.
                const SDL_Rect d{x - 16, y - 16, kSide * 5 / 4, kSide * 5 / 4};
                SDL_RenderCopy(renderer, texture, nullptr, &d);
            } else {
                const SDL_Rect d{x, y, kSide, kSide};
                SDL_RenderCopyEx(renderer, texture, nullptr, &d, i * 7 % 360, nullptr, SDL_FLIP_NONE);
            }
        }
        SDL_RenderFlush(renderer);
        if (glFinish) glFinish();  // the frame is done when its pixels are, not when it is queued
        SDL_RenderPresent(renderer);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_VideoQuit();
}

BENCHMARK(BM_GlFrameOf200MixedSprites)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
