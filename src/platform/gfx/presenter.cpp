#include "platform/gfx/presenter.h"

#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace platform::gfx {

namespace {

PresenterRoute forcedRoute = PresenterRoute::Automatic;

// What the first automatic choice found; the video driver stays the same for
// the whole process, so later windows skip the look at the renderer.
enum class Verdict { Unknown, Software, Hardware };
Verdict verdict = Verdict::Unknown;

constexpr unsigned kGlRendererName = 0x1F01;  // GL_RENDERER
using GlGetString = const unsigned char* (*)(unsigned);

bool Contains(std::string text, const char* word) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find(word) != std::string::npos;
}

// The OpenGL implementation's own name, when the renderer draws with OpenGL
// (its context is current once the renderer is made).
std::string GlRendererName(const SDL_RendererInfo& info) {
    if (!Contains(info.name, "opengl") || !SDL_GL_GetCurrentContext()) return {};
    const auto getString = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRendererName) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// A renderer that draws on the CPU: SDL's own software renderer, or OpenGL
// on a software rasterizer.
bool DrawsInSoftware(const SDL_RendererInfo& info, const std::string& glName) {
    if ((info.flags & SDL_RENDERER_SOFTWARE) || !(info.flags & SDL_RENDERER_ACCELERATED)) return true;
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
        if (Contains(glName, word)) return true;
    return false;
}

// The rectangle of a width x height picture fitted into the window with its
// proportions kept, centred.
SDL_Rect Fit(int windowWidth, int windowHeight, int width, int height) {
    if (windowWidth == width && windowHeight == height) return {0, 0, width, height};
    const int64_t wideness = int64_t{windowWidth} * height - int64_t{windowHeight} * width;
    SDL_Rect r{0, 0, windowWidth, windowHeight};
    if (wideness > 0)
        r.w = static_cast<int>(int64_t{width} * windowHeight / height);
    else if (wideness < 0)
        r.h = static_cast<int>(int64_t{height} * windowWidth / width);
    r.x = (windowWidth - r.w) / 2;
    r.y = (windowHeight - r.h) / 2;
    return r;
}

// The back buffer copied into the window's pixels. SDL's window surface is
// used without its texture framebuffer (see window::InitVideo), so on X11 it
// is a shared-memory image the server copies from.
class FramebufferPresenter final : public detail::Presenter {
public:
    explicit FramebufferPresenter(SDL_Window* window) : window_(window) {}
    ~FramebufferPresenter() override {
        if (source_) SDL_FreeSurface(source_);
    }

    PresenterKind Kind() const override { return PresenterKind::Framebuffer; }

    void Show(Surface& backBuffer) override {
        // Asked again each time: a window that changed size gets a new one.
        SDL_Surface* screen = SDL_GetWindowSurface(window_);
        if (!screen || !Wrap(backBuffer)) return;
        const SDL_Rect fit = Fit(screen->w, screen->h, source_->w, source_->h);
        if (fit.w <= 0 || fit.h <= 0) return;
        if (fit.w != screen->w || fit.h != screen->h) {
            // Black bars on either side of the picture.
            const SDL_Rect bars[2] = {fit.w < screen->w ? SDL_Rect{0, 0, fit.x, screen->h}
                                                        : SDL_Rect{0, 0, screen->w, fit.y},
                                      fit.w < screen->w
                                          ? SDL_Rect{fit.x + fit.w, 0, screen->w - fit.x - fit.w, screen->h}
                                          : SDL_Rect{0, fit.y + fit.h, screen->w, screen->h - fit.y - fit.h}};
            SDL_FillRects(screen, bars, 2, SDL_MapRGB(screen->format, 0, 0, 0));
        }
        SDL_Rect to = fit;
        if (fit.w == source_->w && fit.h == source_->h)
            SDL_BlitSurface(source_, nullptr, screen, &to);
        else
            SDL_BlitScaled(source_, nullptr, screen, &to);
        SDL_UpdateWindowSurface(window_);
    }

private:
    // The back buffer's pixels as an SDL surface whose fourth byte is ignored
    // (the window shows opaque pixels, whatever alpha compositing left there).
    bool Wrap(Surface& backBuffer) {
        uint32_t* pixels = backBuffer.TargetPixels();
        const int w = static_cast<int>(backBuffer.Desc().width), h = static_cast<int>(backBuffer.Desc().height);
        if (source_ && source_->pixels == pixels && source_->w == w && source_->h == h) return true;
        if (source_) SDL_FreeSurface(source_);
        source_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, static_cast<int>(backBuffer.TargetStride() * 4),
                                                     SDL_PIXELFORMAT_RGB888);
        if (source_) SDL_SetSurfaceBlendMode(source_, SDL_BLENDMODE_NONE);
        return source_ != nullptr;
    }

    SDL_Window* window_;
    SDL_Surface* source_ = nullptr;
};

// The window's SDL renderer and a streaming texture of the back buffer.
class RendererPresenter final : public detail::Presenter {
public:
    explicit RendererPresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~RendererPresenter() override {
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    PresenterKind Kind() const override { return PresenterKind::Renderer; }

    bool Open(uint32_t width, uint32_t height) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     static_cast<int>(width), static_cast<int>(height));
        if (!texture_) return false;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        // The picture keeps its proportions when the window is larger.
        SDL_RenderSetLogicalSize(renderer_, static_cast<int>(width), static_cast<int>(height));
        return true;
    }

    void Show(Surface& backBuffer) override {
        SDL_UpdateTexture(texture_, nullptr, backBuffer.TargetPixels(), static_cast<int>(backBuffer.TargetStride() * 4));
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
};

std::unique_ptr<detail::Presenter> ThroughRenderer(SDL_Renderer* renderer, uint32_t width, uint32_t height) {
    auto presenter = std::make_unique<RendererPresenter>(renderer);
    if (!presenter->Open(width, height)) return nullptr;
    return presenter;
}

std::unique_ptr<detail::Presenter> ThroughFramebuffer(SDL_Window* window) {
    if (!SDL_GetWindowSurface(window)) return nullptr;
    return std::make_unique<FramebufferPresenter>(window);
}

std::unique_ptr<detail::Presenter> Choose(SDL_Window* window, uint32_t width, uint32_t height) {
    if (forcedRoute == PresenterRoute::Framebuffer) return ThroughFramebuffer(window);
    if (forcedRoute == PresenterRoute::Renderer || verdict != Verdict::Software) {
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer) {
            SDL_RendererInfo info{};
            const bool known = SDL_GetRendererInfo(renderer, &info) == 0;
            const std::string glName = known ? GlRendererName(info) : "";
            const bool software = !known || DrawsInSoftware(info, glName);
            if (forcedRoute == PresenterRoute::Renderer || !software) {
                if (forcedRoute == PresenterRoute::Automatic) {
                    verdict = Verdict::Hardware;
                    window::ReportVideo(std::string("a renderer (") + info.name + (glName.empty() ? "" : ", " + glName) + ")");
                }
                return ThroughRenderer(renderer, width, height);
            }
            SDL_DestroyRenderer(renderer);
        }
        if (forcedRoute == PresenterRoute::Renderer) return nullptr;
        verdict = Verdict::Software;
    }
    if (auto presenter = ThroughFramebuffer(window)) {
        window::ReportVideo("the window's framebuffer");
        return presenter;
    }
    // No framebuffer: whatever renderer there is.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return nullptr;
    window::ReportVideo("a software renderer");
    return ThroughRenderer(renderer, width, height);
}

}  // namespace

void ForcePresenterRoute(PresenterRoute route) { forcedRoute = route; }

namespace detail {

std::unique_ptr<Presenter> OpenPresenter(SDL_Window* window, uint32_t width, uint32_t height) {
    if (!window || width == 0 || height == 0) return nullptr;
    return Choose(window, width, height);
}

}  // namespace detail
}  // namespace platform::gfx
