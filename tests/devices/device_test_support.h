// The graphics device of a started engine (as CGame::Init made it), opened by
// the tests themselves, and helpers for images and the pixels of frames.
#pragma once

#include "core/game.h"
#include "devices/d3d_graphic_device.h"
#include "devices/d3d_image.h"
#include "platform/gfx/device.h"
#include "platform/window/window.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace devices_test {

// Images are released and deleted, as their owners do.
struct ImageDeleter {
    void operator()(VImage* image) const {
        image->Release();
        delete image;
    }
};
using ImagePtr = std::unique_ptr<CD3DImage, ImageDeleter>;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.Start(""));
        device = static_cast<CD3DGraphicDevice*>(engine.Game().graphicDevice);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        platform::window::SetFakeDisplaySize(0, 0);
        platform::gfx::SimulatePresenterFailure(platform::gfx::PresenterFailure::None);
    }

    bool Open(int32_t width = 64, int32_t height = 48, bool fullscreen = false, bool native = false) {
        return device->Init(width, height, fullscreen, native, "test", nullptr, nullptr);
    }

    // A w x h image of opaque-or-not pixels from texel(x, y) (A8R8G8B8 values).
    template <class F>
    ImagePtr MakeImage(int32_t w, int32_t h, F texel) {
        ImagePtr image(static_cast<CD3DImage*>(device->CreateImage()));
        if (!image->Create(w, h) || !image->Lock()) return image;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) image->SetPixel(texel(x, y), x, y);
        image->Unlock();
        return image;
    }

    // A pixel of the back buffer (as the last frame left it).
    uint32_t Pixel(int32_t x, int32_t y) const {
        platform::gfx::Ref<platform::gfx::Surface> back = device->GetD3DDevice()->GetBackBuffer();
        return back->TargetPixels()[static_cast<size_t>(y) * back->TargetStride() + x];
    }

    testing_support::EngineFixture engine;
    CD3DGraphicDevice* device = nullptr;
};

}  // namespace devices_test
