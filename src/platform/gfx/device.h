// The graphics device in software: the "system" object that reports the
// display and creates devices, and the device with its back buffer, render
// targets, the render, texture-stage and sampler states the engine sets,
// state blocks, vertex buffers and triangle lists, scenes, presenting and the
// lost-device answers. Frames reach the window through its presenter (presenter.h).
#pragma once

#include "platform/gfx/matrix.h"
#include "platform/gfx/presenter.h"
#include "platform/gfx/ref.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace platform::window {
class Window;
}

namespace platform::gfx {

class Device;
namespace detail {
class DrawQueue;
class Presenter;
struct SpriteQuad;
struct Target;
}  // namespace detail

// The interface version the engine asks for, optionally with the debug-information bit.
constexpr uint32_t kInterfaceVersion = 32;
constexpr uint32_t kDebugInfoFlag = 0x80000000u;

struct Caps {
    uint32_t maxTextureWidth = kMaxTextureSide;
    uint32_t maxTextureHeight = kMaxTextureSide;
    bool hardwareTransformAndLight = false;  // vertices are processed in software
};

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    Format format = Format::X8R8G8B8;
};

enum class SwapEffect { Discard, Flip, Copy };
enum class PresentInterval { Default, One, Immediate };

struct PresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::Unknown;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0;  // 0: none (the only kind offered)
    SwapEffect swapEffect = SwapEffect::Discard;
    platform::window::Window* deviceWindow = nullptr;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = Format::Unknown;
    uint32_t flags = 0;
    uint32_t refreshRate = 0;
    PresentInterval presentationInterval = PresentInterval::Default;
};

// Behaviour flags of CreateDevice.
enum CreateFlag : uint32_t {
    CreateSoftwareVertexProcessing = 1,
    CreateHardwareVertexProcessing = 2,
    CreateMultithreaded = 4,
};

// The object that knows the display and makes devices.
class System : public RefCounted {
public:
    // Null unless `version` (without the debug bit) is kInterfaceVersion.
    static Ref<System> Create(uint32_t version);
    // Adapter 0 is the only one.
    Result GetDeviceCaps(uint32_t adapter, Caps& out) const;
    Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) const;
    // Creates the device for `focusWindow`; the back buffer follows `params`.
    // NotAvailable when frames cannot be shown in the window on a real display
    // (headless, a device without a way to show its frames is still made).
    Result CreateDevice(uint32_t adapter, platform::window::Window* focusWindow, uint32_t behaviourFlags,
                        PresentParameters& params, Ref<Device>& out);
};

// ---- States ----

enum class RenderState {
    Lighting,
    MultisampleAntialias,
    AlphaBlendEnable,
    AlphaTestEnable,
    SrcBlend,
    DestBlend,
    ZEnable,
    CullMode,
    AlphaRef,
    AlphaFunc,
    FillMode,
    StencilEnable,
    Clipping,
    ClipPlaneEnable,
    VertexBlend,
    IndexedVertexBlendEnable,
    FogEnable,
    ColorWriteEnable,
    Count
};
enum class Blend : uint32_t { Zero, One, SrcAlpha, InvSrcAlpha };
enum class CompareFunc : uint32_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class Cull : uint32_t { None, Clockwise, CounterClockwise };
enum class FillMode : uint32_t { Point, Wireframe, Solid };
enum class VertexBlend : uint32_t { Disable };

enum class StageState { ColorOp, ColorArg1, ColorArg2, AlphaOp, AlphaArg1, AlphaArg2, TexCoordIndex, TextureTransformFlags, Count };
enum class TextureOp : uint32_t { Disable, SelectArg1, SelectArg2, Modulate };
enum class TextureArg : uint32_t { Diffuse, Current, Texture };
enum class TextureTransform : uint32_t { Disable };

enum class SamplerState { MinFilter, MagFilter, MipFilter, Count };
enum class TextureFilter : uint32_t { None, Point, Linear };

constexpr uint32_t kStages = 2;

struct Material {
    ColourValue diffuse, ambient, specular, emissive;
    float power = 0.0f;
};

// Vertex formats: the two the layer draws.
enum VertexElement : uint32_t {
    VertexXyz = 1,       // position x, y, z (floats), transformed by the identity
    VertexXyzRhw = 2,    // screen position x, y, z and rhw (floats)
    VertexNormal = 4,    // normal (3 floats)
    VertexDiffuse = 8,   // colour (uint32 A R G B)
    VertexTex1 = 16,     // u, v (floats)
};
// x, y, z, rhw, colour, u, v: 28 bytes.
constexpr uint32_t kScreenVertexFormat = VertexXyzRhw | VertexDiffuse | VertexTex1;
// x, y, z, normal, u, v: 32 bytes.
constexpr uint32_t kSpaceVertexFormat = VertexXyz | VertexNormal | VertexTex1;
// Bytes of one vertex of a format, 0 for a format the layer does not draw.
uint32_t VertexSize(uint32_t format);

enum class PrimitiveType { TriangleList };

enum ClearFlag : uint32_t { ClearTarget = 1, ClearZBuffer = 2, ClearStencil = 4 };

class VertexBuffer : public RefCounted {
public:
    uint32_t Length() const { return static_cast<uint32_t>(data_.size()); }
    uint32_t VertexFormat() const { return format_; }
    Pool GetPool() const { return pool_; }
    // size 0 locks from offset to the end.
    Result Lock(uint32_t offset, uint32_t size, void*& out, uint32_t flags);
    Result Unlock();
    const uint8_t* Data() const { return data_.data(); }

protected:
    ~VertexBuffer() override = default;

private:
    friend class Device;
    VertexBuffer(uint32_t length, uint32_t format, Pool pool);
    std::vector<uint8_t> data_;
    uint32_t format_;
    Pool pool_;
    bool locked_ = false;
};

// Everything SetRenderState, SetTextureStageState, SetSamplerState, SetTexture,
// SetMaterial, SetFVF and SetStreamSource set.
struct DeviceStates {
    std::array<uint32_t, static_cast<size_t>(RenderState::Count)> render{};
    std::array<std::array<uint32_t, static_cast<size_t>(StageState::Count)>, kStages> stage{};
    std::array<uint32_t, static_cast<size_t>(SamplerState::Count)> sampler{};
    std::array<Ref<Texture>, kStages> textures;
    Material material;
    uint32_t vertexFormat = 0;
    Ref<VertexBuffer> stream;
    uint32_t streamOffset = 0;
    uint32_t streamStride = 0;
};

class StateBlock : public RefCounted {
public:
    // Records the device's states now; Apply sets them again.
    void Capture();
    Result Apply();

protected:
    ~StateBlock() override = default;

private:
    friend class Device;
    explicit StateBlock(Device* device) : device_(device) {}
    Device* device_;
    DeviceStates states_;
};

class Device : public RefCounted {
public:
    // ---- Resources ----
    Ref<Texture> CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                               Pool pool, Result* why = nullptr);
    Ref<VertexBuffer> CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t format, Pool pool);
    Ref<StateBlock> CreateStateBlock();
    Caps GetDeviceCaps() const { return Caps{}; }

    // ---- Frames ----
    Result Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil);
    Result BeginScene();
    Result EndScene();
    bool InScene() const { return inScene_; }
    // Shows the back buffer in the window; DeviceLost while the device is lost.
    Result Present();
    Result TestCooperativeLevel();
    // Brings a lost device back with these parameters; every state returns to
    // its default and the back buffer becomes render target 0 again.
    // NotAvailable as CreateDevice answers it.
    Result Reset(PresentParameters& params);
    const PresentParameters& GetPresentParameters() const { return params_; }
    // The device's own pointer is not a hardware cursor: this only records the wish.
    bool ShowCursor(bool show);

    // ---- Targets ----
    Ref<Surface> GetBackBuffer() const { return backBuffer_; }
    Ref<Surface> GetRenderTarget(uint32_t index) const;
    // The surface must be a render target; the viewport becomes all of it.
    Result SetRenderTarget(uint32_t index, Surface* surface);
    Viewport GetViewport() const { return viewport_; }
    // The viewport must be a non-empty rectangle inside the render target.
    Result SetViewport(const Viewport& viewport);

    // ---- States ----
    Result SetRenderState(RenderState state, uint32_t value);
    Result SetRenderState(RenderState state, bool value) { return SetRenderState(state, value ? 1u : 0u); }
    template <class E>
        requires std::is_enum_v<E>
    Result SetRenderState(RenderState state, E value) {
        return SetRenderState(state, static_cast<uint32_t>(value));
    }
    uint32_t GetRenderState(RenderState state) const;
    Result SetTextureStageState(uint32_t stage, StageState state, uint32_t value);
    template <class E>
        requires std::is_enum_v<E>
    Result SetTextureStageState(uint32_t stage, StageState state, E value) {
        return SetTextureStageState(stage, state, static_cast<uint32_t>(value));
    }
    uint32_t GetTextureStageState(uint32_t stage, StageState state) const;
    Result SetSamplerState(uint32_t sampler, SamplerState state, TextureFilter value);
    TextureFilter GetSamplerState(uint32_t sampler, SamplerState state) const;
    Result SetTexture(uint32_t stage, Texture* texture);
    Texture* GetTexture(uint32_t stage) const;
    Result SetMaterial(const Material& material);
    const Material& GetMaterial() const { return states_.material; }
    Result SetFVF(uint32_t vertexFormat);
    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride);
    // Draws triangles from the stream's vertices, inside a scene only. Screen
    // vertices are drawn where they are; space vertices go through the identity
    // transforms and the viewport, and triangles not wholly inside the view
    // volume are left out.
    Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);

    // ---- Tests ----
    // The device becomes lost: TestCooperativeLevel answers DeviceLost until
    // SimulateDeviceNotReset, then DeviceNotReset until Reset.
    void SimulateDeviceLost();
    void SimulateDeviceNotReset();
    // TestCooperativeLevel answers DriverInternalError until Reset.
    void SimulateDriverInternalError();
    uint32_t PresentCount() const { return presentCount_; }
    // How frames reach the window (None: they are only composited).
    PresenterKind PresentingThrough() const;
    uint32_t ResetCount() const { return resetCount_; }

    // ---- For the layer's drawing objects ----
    // The current render target (never null on a created device).
    Surface* CurrentTarget() const { return renderTarget_.Get(); }
    // The current render target's pixels, clipped to the viewport and to the
    // surface itself: every draw into the target writes through this.
    detail::Target ViewTarget() const;
    // Queues a sprite draw into the current render target from `level`, which
    // stays alive and unchanged until the queue is drawn: at the end of the
    // scene, and before anything else touches the target (clears, triangles,
    // text, lines, another target or viewport, presenting, a reset).
    void QueueSprite(Surface* level, const detail::SpriteQuad& quad);
    void FlushDraws();
    const DeviceStates& States() const { return states_; }
    void RestoreStates(const DeviceStates& states);

protected:
    ~Device() override;

private:
    friend class System;
    enum class Loss { None, Lost, NotReset, InternalError };
    Device() = default;
    Result ApplyParameters(const PresentParameters& params);
    void DefaultStates();
    void UpdateLoss();

    PresentParameters params_;
    Ref<Surface> backBuffer_;
    Ref<Surface> depthBuffer_;
    Ref<Surface> renderTarget_;
    Viewport viewport_;
    DeviceStates states_;
    bool inScene_ = false;
    bool cursorShown_ = true;
    Loss loss_ = Loss::None;
    bool simulated_ = false;
    uint32_t presentCount_ = 0;
    uint32_t resetCount_ = 0;
    std::unique_ptr<detail::Presenter> presenter_;
    std::unique_ptr<detail::DrawQueue> queue_;
    std::vector<Ref<Surface>> queuedSources_;
};

// Tests: from now on the renderer that shows a device's frames in its window
// cannot be made (CreateDevice, Reset), with the video driver taken as headless
// (AsHeadless) or as a real display's (AsDisplay); None ends the simulation.
enum class PresenterFailure { None, AsHeadless, AsDisplay };
void SimulatePresenterFailure(PresenterFailure failure);

// Tests: the way frames reach the window from now on. Automatic takes the
// window's framebuffer unless the renderer is a hardware one; Framebuffer and
// Renderer take that way whatever the renderer is.
enum class PresenterRoute { Automatic, Framebuffer, Renderer };
void ForcePresenterRoute(PresenterRoute route);

}  // namespace platform::gfx
