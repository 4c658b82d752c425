// A headless window with a windowed software device of the window's size, and
// helpers to read the pixels a test drew.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace gfx_test {

namespace gfx = platform::gfx;

struct TestDevice {
    std::unique_ptr<platform::window::Window> window;
    gfx::Ref<gfx::System> system;
    gfx::Ref<gfx::Device> device;
    gfx::PresentParameters params;

    explicit TestDevice(int width = 64, int height = 48, bool depth = true) {
        window = platform::window::Window::Create({"gfx test", width, height, false});
        system = gfx::System::Create(gfx::kInterfaceVersion);
        params.windowed = true;
        params.swapEffect = gfx::SwapEffect::Flip;
        params.backBufferCount = 1;
        params.enableAutoDepthStencil = depth;
        params.autoDepthStencilFormat = gfx::Format::D16;
        params.presentationInterval = gfx::PresentInterval::Immediate;
        params.deviceWindow = window.get();
        if (window && system)
            system->CreateDevice(0, window.get(), gfx::CreateSoftwareVertexProcessing, params, device);
    }

    // The current render target's pixel (premultiplied A8R8G8B8 as drawn).
    uint32_t Pixel(int x, int y) const {
        gfx::Surface* target = device->CurrentTarget();
        return target->TargetPixels()[static_cast<size_t>(y) * target->TargetStride() + x];
    }
};

// A texture of `width` x `height` A8R8G8B8 texels from a function of (x, y).
template <class F>
gfx::Ref<gfx::Texture> MakeTexture(uint32_t width, uint32_t height, F texel,
                                   gfx::Format format = gfx::Format::A8R8G8B8) {
    gfx::Ref<gfx::Texture> t = gfx::Texture::Create(width, height, 1, gfx::UsageNone, format, gfx::Pool::Managed);
    if (!t) return t;
    gfx::LockedRect lock;
    if (t->LockRect(0, lock, nullptr, gfx::LockNone) != gfx::Result::Ok) return nullptr;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(lock.bits + y * lock.pitch)[x] = texel(x, y);
    t->UnlockRect(0);
    return t;
}

}  // namespace gfx_test
