// CD3DGraphicDevice: window, device, frames and lost-device recovery.
#include "devices/d3d_graphic_device.h"

#include "core/game.h"
#include "devices/d3d_image.h"
#include "devices/published_device.h"

#include <cstdio>

namespace gfx = platform::gfx;
namespace window = platform::window;

namespace {

// The interface version the device asks for: 32 with the debug-information bit.
constexpr uint32_t kRequestedInterface = 0x80000020u;
constexpr int32_t kFontHeight = 14;
constexpr const char* kFontFace = "Times New Roman";
constexpr float kCameraAngleB = 0.9424778f;  // 0.3 pi
constexpr float kCameraDistance = 10.5f;
// Used with the GreaterEqual test in SetFrameStates: a pixel with alpha 7 is dropped, one with
// alpha 8 is drawn.
constexpr uint32_t kAlphaReference = 8;
constexpr uint32_t kAllChannels = 15;
// The large and the small icon as the window manager would pick them.
constexpr int kLargeIconSize = 32;
constexpr int kSmallIconSize = 16;

}  // namespace

// Only raises a flag, so a message that arrives in the middle of a frame does not free the window
// or the device under the code that is drawing.
void GraphicWndProc(window::Window*, window::Message message) {
    if (message == window::Message::Destroy || message == window::Message::Quit)
        CGame::Instance().quitRequested = true;
}

VImage* CD3DGraphicDevice::CreateImage() { return new CD3DImage(); }

// When a step fails, what was made before it stays in the members. The next Init finds the window
// set and runs Shutdown before it starts again.
bool CD3DGraphicDevice::Init(int32_t width, int32_t height, bool fullscreen, bool native, const char* title,
                             const char* smallIconFile, const char* iconFile) {
    if (window || device) Shutdown();

    // 1. Mode and the primary display's size.
    nativeMode = native;
    fullscreenWindow = fullscreen;
    const window::DisplaySize display = window::GetDisplaySize();
    screenWidth = display.width;
    screenHeight = display.height;

    // 2. Letterbox: a full screen wider than the game centres it. The halves
    // are taken in 64 bits, so any size the scripts give leaves them in range.
    if (fullscreen && !nativeMode && screenWidth > width) {
        // A 1024 x 768 game on a 1920 x 1080 screen gets offsets of 448 and 156. The window size
        // then becomes the screen size.
        letterboxX = static_cast<int32_t>((int64_t{screenWidth} - width) / 2);
        letterboxY = static_cast<int32_t>((int64_t{screenHeight} - height) / 2);
        windowWidth = screenWidth;
        windowHeight = screenHeight;
    } else {
        letterboxX = letterboxY = 0;
        windowWidth = width;
        windowHeight = height;
    }

    // 3. The window.
    const bool screenSized = fullscreen && !nativeMode;
    // A full screen that is not in native mode gets a window of the screen's size even when step 2
    // kept the game's size in windowWidth and windowHeight.
    if (!CreateMainWindow(screenSized ? screenWidth : windowWidth, screenSized ? screenHeight : windowHeight, title,
                          smallIconFile, iconFile))
        return false;

    // 4, 5. The system object and its capabilities.
    gfxSystem = gfx::System::Create(kRequestedInterface);
    if (!gfxSystem) return false;
    deviceCaps = gfx::Caps{};
    if (gfxSystem->GetDeviceCaps(0, deviceCaps) != gfx::Result::Ok) return false;

    // 6. Present parameters.
    presentParameters = gfx::PresentParameters{};
    presentParameters.swapEffect = gfx::SwapEffect::Flip;
    presentParameters.deviceWindow = window.get();
    presentParameters.backBufferCount = 1;
    // The device makes its own depth buffer. The ZEnable state below and the depth clear at the
    // start of a frame both rely on it.
    presentParameters.enableAutoDepthStencil = true;
    presentParameters.autoDepthStencilFormat = gfx::Format::D16;
    // Present does not wait for the display's vertical retrace.
    presentParameters.presentationInterval = gfx::PresentInterval::Immediate;
    presentParameters.multiSampleType = 0;
    presentParameters.flags = 0;
    if (fullscreen) {
        presentParameters.windowed = false;
        // Native mode switches the display to the game's size; otherwise the back buffer has the
        // size of the screen and the letterbox offsets place the game on it.
        presentParameters.backBufferWidth = static_cast<uint32_t>(nativeMode ? width : screenWidth);
        presentParameters.backBufferHeight = static_cast<uint32_t>(nativeMode ? height : screenHeight);
        presentParameters.backBufferFormat = gfx::Format::A8R8G8B8;
        presentParameters.refreshRate = 0;
    } else {
        presentParameters.windowed = true;
        // The real client area replaces the size asked for, so the back buffer matches the window
        // pixel for pixel. BeginCapture later sizes its texture from the same two members.
        windowWidth = window->ClientWidth();
        windowHeight = window->ClientHeight();
        presentParameters.backBufferWidth = static_cast<uint32_t>(windowWidth);
        presentParameters.backBufferHeight = static_cast<uint32_t>(windowHeight);
        gfx::DisplayMode mode;
        // A windowed back buffer takes the desktop's format; when the mode can't be read, X8R8G8B8
        // stands in.
        presentParameters.backBufferFormat = gfxSystem->GetAdapterDisplayMode(0, mode) == gfx::Result::Ok
                                                 ? mode.format
                                                 : gfx::Format::X8R8G8B8;
        presentParameters.refreshRate = 0;
    }

    // 7, 8. The device.
    const uint32_t behaviour = (deviceCaps.hardwareTransformAndLight ? gfx::CreateHardwareVertexProcessing
                                                                     : gfx::CreateSoftwareVertexProcessing) |
                               gfx::CreateMultithreaded;
    if (gfxSystem->CreateDevice(0, window.get(), behaviour, presentParameters, device) != gfx::Result::Ok) {
        std::fputs("Can't create Direct 3D device", stdout);
        std::fflush(stdout);
        return false;
    }

    // 9. Published for the images; not lost.
    PublishDevice(device.Get());
    deviceLost = false;

    // 10. Render states and texture stage 0.
    device->SetRenderState(gfx::RenderState::Lighting, false);
    device->SetRenderState(gfx::RenderState::MultisampleAntialias, true);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, true);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, true);
    // The usual transparency blend: source times alpha plus target times one minus alpha. At alpha
    // 0.25 a pixel shows a quarter of the source and three quarters of what was there.
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    device->SetRenderState(gfx::RenderState::ZEnable, true);
    device->SetRenderState(gfx::RenderState::CullMode, gfx::Cull::CounterClockwise);
    // SelectArg1 takes colour and alpha from the texture alone. SetFrameStates, which runs around
    // a reset, chooses Modulate with the diffuse colour instead.
    device->SetTextureStageState(0, gfx::StageState::ColorOp, gfx::TextureOp::SelectArg1);
    device->SetTextureStageState(0, gfx::StageState::ColorArg1, gfx::TextureArg::Texture);
    device->SetTextureStageState(0, gfx::StageState::AlphaOp, gfx::TextureOp::SelectArg1);
    device->SetTextureStageState(0, gfx::StageState::AlphaArg1, gfx::TextureArg::Texture);

    // 11. Font, line drawer and sprite (their failures are ignored); no device cursor.
    CreateFont(kFontHeight, kFontFace);
    // Either of these may come back empty, which is why the frame and reset code tests sprite and
    // line before using them.
    line = gfx::CreateLine(*device);
    sprite = gfx::CreateSprite(*device);
    device->ShowCursor(false);

    // 12. Camera.
    cameraAngleA = 0.0f;
    cameraMode = false;
    cameraAngleB = kCameraAngleB;
    cameraDistance = kCameraDistance;
    return true;
}

bool CD3DGraphicDevice::CreateMainWindow(int32_t width, int32_t height, const char* title,
                                         const char* smallIconFile, const char* iconFile) {
    window::WindowDesc desc;
    desc.title = title ? title : "";
    desc.width = width;
    desc.height = height;
    desc.fullscreen = fullscreenWindow;
    window = window::Window::Create(desc);
    if (!window) return false;
    window::Window* w = window.get();
    // The lambda keeps a plain pointer to the window; ownership stays with the window member.
    w->SetProcedure([w](window::Message message) { GraphicWndProc(w, message); });
    // One icon shows: the large one, else the small one, else the default.
    const bool large = iconFile && *iconFile && w->SetIcon(iconFile, kLargeIconSize);
    if (!large && smallIconFile && *smallIconFile) w->SetIcon(smallIconFile, kSmallIconSize);
    // The window's client area is exactly the size asked for.
    return true;
}

bool CD3DGraphicDevice::CreateFont(int32_t height, const char* faceName) {
    if (!device) return false;
    gfx::FontDesc desc;
    desc.height = height;
    desc.faceName = faceName ? faceName : "";
    // The new font replaces the old one even when creation fails; font is then empty and the
    // result is false.
    font = gfx::CreateFont(*device, desc);
    return static_cast<bool>(font);
}

// The present parameters outlive Shutdown, so the device is tested first; a closed full-screen
// device answers false.
bool CD3DGraphicDevice::IsFullscreen() { return device && !presentParameters.windowed; }

void CD3DGraphicDevice::GetDisplaySize(int32_t& width, int32_t& height) {
    // Windowed and native modes report the game's window, any other mode the whole screen. When a
    // 1280-wide game runs on a 1024-wide full screen, this gives 1024 while GetWindowSize gives
    // 1280.
    if (presentParameters.windowed || nativeMode) {
        width = windowWidth;
        height = windowHeight;
    } else {
        width = screenWidth;
        height = screenHeight;
    }
}

void CD3DGraphicDevice::GetBackBufferSize(int32_t& width, int32_t& height) {
    width = static_cast<int32_t>(presentParameters.backBufferWidth);
    height = static_cast<int32_t>(presentParameters.backBufferHeight);
}

void CD3DGraphicDevice::GetWindowSize(int32_t& width, int32_t& height) {
    width = windowWidth;
    height = windowHeight;
}

// BeginCapture sets openingCapture around its own call of this method. Without that flag the new
// capture would be taken for a leftover and closed at once.
void CD3DGraphicDevice::BeginFrame() {
    if (!device) return;
    // A capture left open by a halt that unwound past its end is closed first.
    if (captureSurface && !openingCapture) AbandonCapture();
    StartFrame();
}

void CD3DGraphicDevice::StartFrame() {
    // 1. Lost-device recovery.
    if (deviceLost) {
        // DeviceNotReset means the device can be reset now. While it is still lost the default
        // case keeps the flag set, and the next frame asks again.
        switch (device->TestCooperativeLevel()) {
        case gfx::Result::DeviceNotReset:
            // The font, sprite and line drawer must let go of their device resources before Reset,
            // which fails while default-pool resources are held, and can take them up again only
            // after it.
            OnLostDevice();
            device->Reset(presentParameters);
            OnResetDevice();
            deviceLost = false;
            break;
        case gfx::Result::DriverInternalError: deviceLost = false; break;
        default: break;
        }
    }
    // An abandoned frame leaves no open batch or scene behind.
    if (sprite && sprite->IsBegun()) sprite->End();
    if (device->InScene()) device->EndScene();
    // 2. Clear, scene, the frame's sprite batch; failures are ignored.
    device->Clear(gfx::ClearTarget | gfx::ClearZBuffer, 0, 1.0f, 0);
    device->BeginScene();
    // The batch stays open for the draws of the frame until EndFrame closes it.
    if (sprite) sprite->Begin(gfx::SpriteAlphaBlend);
}

void CD3DGraphicDevice::EndFrame() {
    if (!device) return;
    // The order matters: the batch is flushed into the scene, the scene is closed, and only then
    // is the frame presented. The captures that save or copy their image end their frame through
    // here too.
    if (sprite) sprite->End();
    device->EndScene();
    // This is where a loss is noticed; StartFrame does the recovery on a later frame.
    if (device->Present() == gfx::Result::DeviceLost) deviceLost = true;
}

void CD3DGraphicDevice::OnLostDevice() {
    CGame& game = CGame::Instance();
    if (game.moviePlaying) game.PauseMovie();
    if (font) font->OnLostDevice();
    if (sprite) sprite->OnLostDevice();
    if (line) line->OnLostDevice();
    SetFrameStates();
}

void CD3DGraphicDevice::OnResetDevice() {
    CGame& game = CGame::Instance();
    // A movie resumes before the font, sprite and line drawer are restored, just as it was paused
    // before they were released.
    if (game.moviePlaying) game.ResumeMovie();
    if (font) font->OnResetDevice();
    if (sprite) sprite->OnResetDevice();
    if (line) line->OnResetDevice();
    SetFrameStates();
}

// The states set on both sides of a reset (the reset itself returns every
// state to its default).
void CD3DGraphicDevice::SetFrameStates() {
    if (!device) return;
    using gfx::RenderState;
    device->SetRenderState(RenderState::AlphaBlendEnable, true);
    device->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    device->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    device->SetRenderState(RenderState::AlphaTestEnable, true);
    device->SetRenderState(RenderState::AlphaRef, kAlphaReference);
    device->SetRenderState(RenderState::AlphaFunc, gfx::CompareFunc::GreaterEqual);
    device->SetRenderState(RenderState::FillMode, gfx::FillMode::Solid);
    device->SetRenderState(RenderState::CullMode, gfx::Cull::CounterClockwise);
    device->SetRenderState(RenderState::StencilEnable, false);
    device->SetRenderState(RenderState::Clipping, true);
    device->SetRenderState(RenderState::ClipPlaneEnable, 0u);
    device->SetRenderState(RenderState::VertexBlend, gfx::VertexBlend::Disable);
    device->SetRenderState(RenderState::IndexedVertexBlendEnable, false);
    device->SetRenderState(RenderState::FogEnable, false);
    device->SetRenderState(RenderState::ColorWriteEnable, kAllChannels);
    // Texture times diffuse: a texel of 0.8 under a diffuse value of 0.5 gives 0.4. Alpha is
    // combined in the same way.
    device->SetTextureStageState(0, gfx::StageState::ColorOp, gfx::TextureOp::Modulate);
    device->SetTextureStageState(0, gfx::StageState::ColorArg1, gfx::TextureArg::Texture);
    device->SetTextureStageState(0, gfx::StageState::ColorArg2, gfx::TextureArg::Diffuse);
    device->SetTextureStageState(0, gfx::StageState::AlphaOp, gfx::TextureOp::Modulate);
    device->SetTextureStageState(0, gfx::StageState::AlphaArg1, gfx::TextureArg::Texture);
    device->SetTextureStageState(0, gfx::StageState::AlphaArg2, gfx::TextureArg::Diffuse);
    device->SetTextureStageState(0, gfx::StageState::TexCoordIndex, 0u);
    device->SetTextureStageState(0, gfx::StageState::TextureTransformFlags, gfx::TextureTransform::Disable);
    // A disabled stage ends the texture chain, so only stage 0 affects the pixel.
    device->SetTextureStageState(1, gfx::StageState::ColorOp, gfx::TextureOp::Disable);
    device->SetTextureStageState(1, gfx::StageState::AlphaOp, gfx::TextureOp::Disable);
    device->SetSamplerState(0, gfx::SamplerState::MinFilter, gfx::TextureFilter::Linear);
    device->SetSamplerState(0, gfx::SamplerState::MagFilter, gfx::TextureFilter::Linear);
    device->SetSamplerState(0, gfx::SamplerState::MipFilter, gfx::TextureFilter::Linear);
}

// What was made from the device goes before the device, the device before its system object, and
// the window last because the device presents into it. Each step accepts an empty member, so a
// second call does no harm.
void CD3DGraphicDevice::Shutdown() {
    // A capture still open goes first: it gives the device its target back
    // and holds nothing of this device into the next.
    AbandonCapture();
    // AbandonCapture returns early when there is no capture surface. This frees a texture that
    // BeginCapture made but could not get a surface from.
    captureTexture.Reset();
    font.Reset();
    sprite.Reset();
    line.Reset();
    // Withdraws the published pointer only while it still names this device; one published by
    // another device is left in place.
    if (device && PublishedDevice() == device.Get()) PublishDevice(nullptr);
    device.Reset();
    gfxSystem.Reset();
    window.reset();
}
