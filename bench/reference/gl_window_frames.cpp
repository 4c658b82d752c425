// The reference the engine's frames are held to: the scene of the window frame
// benchmark drawn by SDL's OpenGL renderer on whatever OpenGL the machine has
// (on a machine without a GPU, Mesa's software rasterizer) and presented into
// a 1024 x 768 window of the display, as an OpenGL game would draw it.
//
//   pantomime_gl_reference <scene file> <warm-up frames> <milliseconds>
//
// After the warm-up frames it counts the frames presented until the time has
// passed and prints "frames milliseconds"; the OpenGL renderer's name goes to
// standard error.
#include "sprite_picture.h"
#include "window/scene.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench_support::kSpriteSide;

constexpr unsigned kGlRendererName = 0x1F01;  // GL_RENDERER
using GlGetString = const unsigned char* (*)(unsigned);

int Fail(const char* what) {
    std::fprintf(stderr, "pantomime_gl_reference: %s: %s\n", what, SDL_GetError());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pantomime_gl_reference <scene file> <warm-up frames> <milliseconds>\n");
        return 2;
    }
    std::vector<bench_support::SceneSprite> scene;
    if (!bench_support::ReadScene(argv[1], scene)) {
        std::fprintf(stderr, "pantomime_gl_reference: cannot read %s\n", argv[1]);
        return 1;
    }
    const long warmUp = std::max(1L, std::atol(argv[2]));
    const double duration = std::atof(argv[3]);

    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("no video");
    SDL_Window* window = SDL_CreateWindow("Pantomime frame benchmark: OpenGL reference", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, bench_support::kSceneWidth,
                                          bench_support::kSceneHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) return Fail("no window");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengl")
        return Fail("no OpenGL renderer");
    const auto glGetString = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
    if (glGetString && glGetString(kGlRendererName))
        std::fprintf(stderr, "OpenGL renderer: %s\n", reinterpret_cast<const char*>(glGetString(kGlRendererName)));

    std::vector<uint32_t> pixels(static_cast<size_t>(kSpriteSide) * kSpriteSide);
    for (int y = 0; y < kSpriteSide; ++y)
        for (int x = 0; x < kSpriteSide; ++x)
            pixels[static_cast<size_t>(y) * kSpriteSide + x] = bench_support::SpriteTexel(x, y, kSpriteSide, kSpriteSide);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSpriteSide, kSpriteSide);
    if (!texture) return Fail("no texture");
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kSpriteSide * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    long frames = 0;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const bench_support::SceneSprite& s : scene) {
            const float w = static_cast<float>(kSpriteSide * s.scaleX), h = static_cast<float>(kSpriteSide * s.scaleY);
            const SDL_FRect to{static_cast<float>(s.x) - w / 2, static_cast<float>(s.y) - h / 2, w, h};
            const SDL_FPoint centre{w / 2, h / 2};
            SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(s.alpha));
            SDL_RenderCopyExF(renderer, texture, nullptr, &to, s.angle, &centre, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(renderer);
        ++frames;
        if (frames == warmUp) start = Clock::now();
        if (frames > warmUp) {
            const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (elapsed >= duration) {
                std::printf("%ld %.3f\n", frames - warmUp, elapsed);
                break;
            }
        }
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
