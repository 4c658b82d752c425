// A stand-in graphics device for the input tests: a real (headless) window of
// its own and a window size the test chooses, nothing drawn.
#pragma once

#include "core/game.h"
#include "devices/graphic_device.h"
#include "devices/input_device.h"
#include "platform/window/window.h"

#include <memory>

namespace testing_support {

class FakeGraphicDevice final : public VGraphicDevice {
public:
    // withWindow false: a device that was never opened (no window, size 0 x 0).
    FakeGraphicDevice(int32_t width, int32_t height, bool withWindow = true)
        : width_(withWindow ? width : 0), height_(withWindow ? height : 0) {
        if (withWindow) window_ = platform::window::Window::Create({"input test", 64, 64, false});
    }

    void BeginFrame() override {}
    void EndFrame() override {}
    void Shutdown() override { window_.reset(); }
    void GetWindowSize(int32_t& width, int32_t& height) override {
        width = width_;
        height = height_;
    }
    platform::window::Window* GetHWND() override { return window_.get(); }

private:
    int32_t width_;
    int32_t height_;
    std::unique_ptr<platform::window::Window> window_;
};

// Puts a fake graphics device of that size into the game (replacing the one
// CGame::Init made) and opens the game's input device on it, as setGraphics would.
inline bool OpenInputOnFakeGraphics(CGame& game, int32_t width, int32_t height) {
    if (game.graphicDevice) {
        game.graphicDevice->Shutdown();
        delete game.graphicDevice;
    }
    game.graphicDevice = new FakeGraphicDevice(width, height);
    return game.inputDevice && game.inputDevice->Init();
}

}  // namespace testing_support
