// CD3DGraphicDevice: the graphics device on the software renderer of the
// platform layer: the game window, the device with its present parameters and
// fixed states, the frame bracket with lost-device recovery, the sprite, text
// and line draws, the pixel-overlap test of images, the screen capture and the
// 3D layer view with its camera. GraphicWndProc is the window's procedure.
#pragma once

#include "devices/graphic_device.h"
#include "platform/gfx/device.h"
#include "platform/gfx/font.h"
#include "platform/gfx/line.h"
#include "platform/gfx/matrix.h"
#include "platform/gfx/sprite.h"
#include "platform/window/window.h"

#include <memory>

class CD3DGraphicDevice : public VGraphicDevice {
public:
    CD3DGraphicDevice() = default;
    ~CD3DGraphicDevice() override = default;
    CD3DGraphicDevice(const CD3DGraphicDevice&) = delete;
    CD3DGraphicDevice& operator=(const CD3DGraphicDevice&) = delete;

    VImage* CreateImage() override;
    // A second Init first shuts the open window and device down.
    bool Init(int32_t width, int32_t height, bool fullscreen, bool nativeMode, const char* title,
              const char* smallIconFile, const char* iconFile) override;
    bool IsNativeMode() override { return nativeMode; }
    bool IsFullscreen() override;
    void GetDisplaySize(int32_t& width, int32_t& height) override;
    void GetBackBufferSize(int32_t& width, int32_t& height) override;
    void BeginFrame() override;
    bool DrawImageRotated(VImage* image, int32_t x, int32_t y, int32_t ignored1, int32_t ignored2, int32_t alpha,
                          float angle, int32_t pivotX, int32_t pivotY) override;
    void Draw3D(VImage* image, int32_t x, int32_t y, int32_t textureWidth, int32_t textureHeight,
                int32_t layer) override;
    void MoveCamera(float dAngleA, float dAngleB, float dDistance) override;
    void SetCameraMode(bool mode) override { cameraMode = mode; }
    bool GetCameraMode() override { return cameraMode; }
    bool DrawImageEx(VImage* image, int32_t x, int32_t y, int32_t ignored1, int32_t ignored2, float scaleX,
                     float scaleY, int32_t pivotX, int32_t pivotY, int32_t alpha, float angle, int32_t ignored3,
                     int32_t ignored4) override;
    void Draw3DBox(VImage* image, int32_t x, int32_t y, int32_t textureWidth, int32_t textureHeight, int32_t layer,
                   int32_t ignored1, int32_t ignored2, int32_t ignored3) override;
    void Draw3DQuad(VImage* image, int32_t x, int32_t y, int32_t ignored1, int32_t ignored2, int32_t layer) override;
    bool DrawText(const char* text, uint32_t colour, int32_t x, int32_t y, int32_t ignored1,
                  int32_t ignored2) override;
    void DrawLine(float x1, float y1, float x2, float y2, uint32_t colour) override;
    bool ImagesCollide(VImage* image1, int32_t x1, int32_t y1, VImage* image2, int32_t x2, int32_t y2) override;
    void EndFrame() override;
    void Shutdown() override;
    void GetWindowSize(int32_t& width, int32_t& height) override;
    void BeginCapture() override;
    void EndCaptureToFile(const std::string& fileName) override;
    void EndCaptureToFileRect(const std::string& fileName, int32_t outputWidth, int32_t outputHeight, int32_t left,
                              int32_t top, int32_t right, int32_t bottom) override;
    void EndCaptureToBitmap(int32_t x, int32_t y, int32_t width, int32_t height, CaptureBitmap& bitmap) override;
    platform::window::Window* GetHWND() override { return window.get(); }
    platform::gfx::Device* GetD3DDevice() override { return device.Get(); }

    // ---- Steps of Init and BeginFrame ----
    bool CreateMainWindow(int32_t width, int32_t height, const char* title, const char* smallIconFile,
                          const char* iconFile);
    bool CreateFont(int32_t height, const char* faceName);
    void OnLostDevice();
    void OnResetDevice();

    // ---- Texture draws of the draw pass and the movie (all true) ----
    bool DrawTexture(platform::gfx::Texture* texture, int32_t hotspotX, int32_t hotspotY, int32_t srcX, int32_t srcY,
                     int32_t srcWidth, int32_t srcHeight, int32_t x, int32_t y, int32_t ignored1, int32_t ignored2,
                     int32_t alpha, float angle, int32_t pivotX, int32_t pivotY);
    bool DrawTextureEx(platform::gfx::Texture* texture, int32_t hotspotX, int32_t hotspotY, int32_t srcX,
                       int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t x, int32_t y, int32_t ignored1,
                       int32_t ignored2, float scaleX, float scaleY, int32_t pivotX, int32_t pivotY, int32_t alpha,
                       float angle, int32_t ignored3, int32_t ignored4);
    bool DrawTextureMatrix(platform::gfx::Texture* texture, int32_t srcX, int32_t srcY, int32_t srcWidth,
                           int32_t srcHeight, platform::gfx::Matrix matrix, int32_t alpha);

    // Closes an open capture without saving it and gives the device its render
    // target back (after a halt that unwound past a capture, and at shutdown);
    // nothing when none is open.
    void AbandonCapture();

    // ---- Read by tests ----
    float CameraAngleA() const { return cameraAngleA; }
    float CameraAngleB() const { return cameraAngleB; }
    float CameraDistance() const { return cameraDistance; }
    platform::gfx::Sprite* GetSprite() const { return sprite.Get(); }
    platform::gfx::Font* GetFont() const { return font.Get(); }
    platform::gfx::Line* GetLine() const { return line.Get(); }

private:
    // One sprite batch of a texture rectangle (the whole texture when null).
    bool DrawSprite(platform::gfx::Texture* texture, const platform::gfx::Rect* source,
                    const platform::gfx::Matrix& transform, int32_t alpha);
    void StartFrame();
    void SetFrameStates();
    void CloseCapture();
    // The box of Draw3D and Draw3DBox: six faces of two triangles.
    void FillBox(VImage* image, int64_t x, int64_t y, int32_t textureWidth, int32_t textureHeight, int32_t layer,
                 void* vertices);

    // Members of the design, in its order.
    std::unique_ptr<platform::window::Window> window;
    bool nativeMode = false;
    int32_t screenWidth = 0;
    int32_t windowWidth = 0;
    int32_t screenHeight = 0;
    int32_t windowHeight = 0;
    int32_t letterboxX = 0;
    int32_t letterboxY = 0;
    platform::gfx::Ref<platform::gfx::System> gfxSystem;
    platform::gfx::Caps deviceCaps;
    platform::gfx::PresentParameters presentParameters;
    platform::gfx::Ref<platform::gfx::Device> device;
    bool deviceLost = false;
    platform::gfx::Ref<platform::gfx::Font> font;
    platform::gfx::Ref<platform::gfx::Line> line;
    platform::gfx::Ref<platform::gfx::Sprite> sprite;
    float cameraAngleA = 0.0f;
    float cameraAngleB = 0.0f;
    bool cameraMode = false;
    float cameraDistance = 0.0f;
    platform::gfx::Ref<platform::gfx::Texture> captureTexture;
    platform::gfx::Ref<platform::gfx::Surface> captureSurface;
    platform::gfx::Ref<platform::gfx::Surface> savedRenderTarget;

    // Beyond the design: whether the window covers the display (SDL needs to
    // know when it makes it), and whether BeginCapture is opening its frame.
    bool fullscreenWindow = false;
    bool openingCapture = false;
};

// The window's procedure: closing the window and the quit message set
// CGame::quitRequested.
void GraphicWndProc(platform::window::Window* window, platform::window::Message message);
