// A stand-in graphics device for the input and overlay tests: a real
// (headless) window of its own and a window size the test chooses; nothing is
// drawn, but texts are recorded.
#pragma once

#include "core/game.h"
#include "devices/graphic_device.h"
#include "devices/input_device.h"
#include "platform/window/window.h"

#include <memory>
#include <string>
#include <vector>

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

    // Nothing else is used by the input device: these draw and report nothing.
    VImage* CreateImage() override { return nullptr; }
    bool Init(int32_t, int32_t, bool, bool, const char*, const char*, const char*) override { return true; }
    bool IsNativeMode() override { return false; }
    bool IsFullscreen() override { return false; }
    void GetDisplaySize(int32_t& width, int32_t& height) override { GetWindowSize(width, height); }
    void GetBackBufferSize(int32_t& width, int32_t& height) override { GetWindowSize(width, height); }
    bool DrawImageRotated(VImage*, int32_t, int32_t, int32_t, int32_t, int32_t, float, int32_t, int32_t) override {
        return false;
    }
    void Draw3D(VImage*, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void MoveCamera(float, float, float) override {}
    void SetCameraMode(bool) override {}
    bool GetCameraMode() override { return false; }
    bool DrawImageEx(VImage*, int32_t, int32_t, int32_t, int32_t, float, float, int32_t, int32_t, int32_t, float,
                     int32_t, int32_t) override {
        return false;
    }
    void Draw3DBox(VImage*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Draw3DQuad(VImage*, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    struct DrawnText {
        std::string text;
        uint32_t colour;
        int32_t x, y;
    };
    // Every DrawText call, in order.
    std::vector<DrawnText> texts;
    bool DrawText(const char* text, uint32_t colour, int32_t x, int32_t y, int32_t, int32_t) override {
        texts.push_back({text ? text : "", colour, x, y});
        return false;
    }
    void DrawLine(float, float, float, float, uint32_t) override {}
    bool ImagesCollide(VImage*, int32_t, int32_t, VImage*, int32_t, int32_t) override { return false; }
    void BeginCapture() override {}
    void EndCaptureToFile(const std::string&) override {}
    void EndCaptureToFileRect(const std::string&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void EndCaptureToBitmap(int32_t, int32_t, int32_t, int32_t, CaptureBitmap&) override {}
    platform::gfx::Device* GetD3DDevice() override { return nullptr; }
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
