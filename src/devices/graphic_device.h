// VGraphicDevice: the engine's abstract graphics device (window, frames,
// sprite and text draws, overlap tests, screen capture, 3D layer view and its
// camera). The operations keep their designed order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class VImage;

namespace platform::gfx {
class Device;
}
namespace platform::window {
class Window;
}

// The 32-bit picture EndCaptureToBitmap hands out: rows bottom-up (the first
// row of `bits` is the bottom row of the rectangle), each pixel the captured
// A8R8G8B8 value.
struct CaptureBitmap {
    int32_t type = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t widthBytes = 0;  // bytes a row: (width x 32 + 7) / 8
    uint16_t planes = 0;
    uint16_t bitsPixel = 0;
    std::unique_ptr<uint8_t[]> bits;  // width x 4 x height bytes; null when nothing was captured
};

class VGraphicDevice {
public:
    virtual ~VGraphicDevice() = default;

    // 1. A new image without texture; the caller releases and deletes it.
    virtual VImage* CreateImage() = 0;
    // 2. Opens window and device; the icon file names may be null.
    virtual bool Init(int32_t width, int32_t height, bool fullscreen, bool nativeMode, const char* title,
                      const char* smallIconFile, const char* iconFile) = 0;
    virtual bool IsNativeMode() = 0;                                          // 3
    virtual bool IsFullscreen() = 0;                                          // 4
    virtual void GetDisplaySize(int32_t& width, int32_t& height) = 0;         // 5
    virtual void GetBackBufferSize(int32_t& width, int32_t& height) = 0;      // 6
    virtual void BeginFrame() = 0;                                            // 7
    // 8. The whole image turned by `angle` degrees about its pivot.
    virtual bool DrawImageRotated(VImage* image, int32_t x, int32_t y, int32_t ignored1, int32_t ignored2,
                                  int32_t alpha, float angle, int32_t pivotX, int32_t pivotY) = 0;
    virtual void Draw3D(VImage* image, int32_t x, int32_t y, int32_t textureWidth, int32_t textureHeight,
                        int32_t layer) = 0;                                   // 9
    virtual void MoveCamera(float dAngleA, float dAngleB, float dDistance) = 0;  // 10
    virtual void SetCameraMode(bool mode) = 0;                                // 11
    virtual bool GetCameraMode() = 0;                                         // 12
    // 13. The whole image scaled and turned about its pivot; no letterbox offset.
    virtual bool DrawImageEx(VImage* image, int32_t x, int32_t y, int32_t ignored1, int32_t ignored2, float scaleX,
                             float scaleY, int32_t pivotX, int32_t pivotY, int32_t alpha, float angle,
                             int32_t ignored3, int32_t ignored4) = 0;
    virtual void Draw3DBox(VImage* image, int32_t x, int32_t y, int32_t textureWidth, int32_t textureHeight,
                           int32_t layer, int32_t ignored1, int32_t ignored2, int32_t ignored3) = 0;  // 14
    virtual void Draw3DQuad(VImage* image, int32_t x, int32_t y, int32_t ignored1, int32_t ignored2,
                            int32_t layer) = 0;                               // 15
    // 16. Text in an engine colour (bytes R, G, B, A); true when it had a height.
    virtual bool DrawText(const char* text, uint32_t colour, int32_t x, int32_t y, int32_t ignored1,
                          int32_t ignored2) = 0;
    virtual void DrawLine(float x1, float y1, float x2, float y2, uint32_t colour) = 0;  // 17
    // 18. Whether two placed images have a pixel where both are not transparent.
    virtual bool ImagesCollide(VImage* image1, int32_t x1, int32_t y1, VImage* image2, int32_t x2, int32_t y2) = 0;
    virtual void EndFrame() = 0;                                              // 19
    virtual void Shutdown() = 0;                                              // 20
    virtual void GetWindowSize(int32_t& width, int32_t& height) = 0;          // 21
    // 22 to 25. A capture draws one frame into a texture; one of the three ends closes it.
    virtual void BeginCapture() = 0;
    virtual void EndCaptureToFile(const std::string& fileName) = 0;
    virtual void EndCaptureToFileRect(const std::string& fileName, int32_t outputWidth, int32_t outputHeight,
                                      int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void EndCaptureToBitmap(int32_t x, int32_t y, int32_t width, int32_t height, CaptureBitmap& bitmap) = 0;
    virtual platform::window::Window* GetHWND() = 0;                          // 26
    // 27. The device, without a reference of the caller's own; null until open.
    virtual platform::gfx::Device* GetD3DDevice() = 0;
};

// The device CGame::Init creates (not yet opened).
VGraphicDevice* CreateGraphicDevice();
