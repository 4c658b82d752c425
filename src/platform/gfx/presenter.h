// How a device's frames reach its window. Where only a software renderer
// exists (no GPU, or the dummy driver headless) the back buffer is copied into
// the window's own framebuffer (on X11 a shared-memory image): one copy and one
// put, where a renderer on a software OpenGL would upload the frame as a
// texture and draw it again. Where the renderer is a hardware one, frames go
// through it in a streaming texture and the GPU does the final copy.
#pragma once

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace platform::gfx {

class Surface;

// The way frames are shown.
enum class PresenterKind { None, Framebuffer, Renderer };

namespace detail {

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual PresenterKind Kind() const = 0;
    // Shows the back buffer in the whole window: scaled to fit with its
    // proportions kept when the window's size differs, with black bars round it.
    virtual void Show(Surface& backBuffer) = 0;
};

// A presenter for frames of width x height in the window; null when none can
// be made there.
std::unique_ptr<Presenter> OpenPresenter(SDL_Window* window, uint32_t width, uint32_t height);

}  // namespace detail
}  // namespace platform::gfx
