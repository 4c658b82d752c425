/*
 * Runs a fixed-function graphics device in software. System checks the request and builds a
 * Device, whose ApplyParameters makes the surfaces and the presenter, both at creation and on
 * Reset. Sprites wait in a queue while triangles and clears draw at once, so whatever touches or
 * changes the target calls FlushDraws first to keep the drawing order. States are only stored when
 * set and are read when triangles are drawn. A separate loss state, refreshed from the window's
 * focus, decides whether Present shows a frame or asks for a Reset.
 */
#include "platform/gfx/device.h"

#include "platform/gfx/compositor.h"
#include "platform/gfx/rasterizer.h"
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::gfx {

namespace {

// Shared by all devices, and read only while parameters are applied: a change affects the next
// creation or Reset, not a presenter already open.
PresenterFailure presenterFailure = PresenterFailure::None;

// X8R8G8B8 is also the answer when SDL cannot tell the desktop mode, so callers get a format the
// back buffer accepts in every case.
Format DesktopFormat() {
    if (window::IsHeadless()) return Format::X8R8G8B8;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.format == SDL_PIXELFORMAT_ARGB8888)
        return Format::A8R8G8B8;
    return Format::X8R8G8B8;
}

// Copied rather than cast, because stream offsets and strides are free and a field may lie at an
// unaligned address.
float FloatAt(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

uint32_t U32At(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

// The 0 doubles as the test for an unsupported format in SetFVF, CreateVertexBuffer and
// DrawPrimitive.
uint32_t VertexSize(uint32_t format) {
    if (format == kScreenVertexFormat) return 28;
    if (format == kSpaceVertexFormat) return 32;
    return 0;
}

// ---- System ----

Ref<System> System::Create(uint32_t version) {
    if ((version & ~kDebugInfoFlag) != kInterfaceVersion) return nullptr;
    return Ref<System>::Adopt(new System());
}

Result System::GetDeviceCaps(uint32_t adapter, Caps& out) const {
    if (adapter != 0) return Result::InvalidCall;
    out = Caps{};
    return Result::Ok;
}

Result System::GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) const {
    if (adapter != 0) return Result::InvalidCall;
    const window::DisplaySize size = window::GetDisplaySize();
    if (size.width <= 0 || size.height <= 0) return Result::NotAvailable;
    out = {static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height), 0, DesktopFormat()};
    return Result::Ok;
}

Result System::CreateDevice(uint32_t adapter, window::Window* focusWindow, uint32_t behaviourFlags,
                            PresentParameters& params, Ref<Device>& out) {
    // Emptied first, so that every failure below leaves the caller with no device.
    out.Reset();
    if (adapter != 0 || !focusWindow) return Result::InvalidCall;
    if (!(behaviourFlags & (CreateSoftwareVertexProcessing | CreateHardwareVertexProcessing)))
        return Result::InvalidCall;
    if (!params.deviceWindow) params.deviceWindow = focusWindow;
    Ref<Device> device = Ref<Device>::Adopt(new Device());
    if (const Result applied = device->ApplyParameters(params); applied != Result::Ok) return applied;
    // The caller gets back the values really used, with zero sizes, format and buffer count filled
    // in.
    params = device->params_;
    // Must follow ApplyParameters: the default of ZEnable depends on whether a depth buffer was
    // asked for.
    device->DefaultStates();
    out = device;
    return Result::Ok;
}

// ---- Device ----

Device::~Device() = default;

PresenterKind Device::PresentingThrough() const { return presenter_ ? presenter_->Kind() : PresenterKind::None; }

// The device keeps a reference to the source for each queued draw, so the caller may let go of the
// surface straight away. A surface drawn three times is listed three times and counts three
// pending draws until FlushDraws clears them.
void Device::QueueSprite(Surface* level, const detail::SpriteQuad& quad) {
    if (!queue_) queue_ = std::make_unique<detail::DrawQueue>();
    const detail::Target t = ViewTarget();
    queuedSources_.push_back(Ref<Surface>::Share(level));
    level->pendingDraws_++;
    queue_->Add(t, quad);
}

void Device::FlushDraws() {
    // The queue reads the source pixels while it flushes, so the references may be dropped only
    // afterwards.
    if (queue_) queue_->Flush();
    for (Ref<Surface>& s : queuedSources_) s->pendingDraws_ = 0;
    queuedSources_.clear();
}

// Works on a copy and creates the new surfaces before touching any member, so a refusal up to the
// presenter step leaves the device as it was. The caller's parameters are not changed here;
// CreateDevice and Reset copy params_ back on success.
Result Device::ApplyParameters(const PresentParameters& wanted) {
    PresentParameters p = wanted;
    window::Window* win = p.deviceWindow;
    if (!win) return Result::InvalidCall;
    if (p.multiSampleType != 0 || p.backBufferCount > 1) return Result::InvalidCall;
    // Only a windowed device may leave these open, taking the client area and the desktop's
    // format. In full screen an Unknown format fails the check below.
    if (p.windowed) {
        if (p.backBufferWidth == 0) p.backBufferWidth = static_cast<uint32_t>(win->ClientWidth());
        if (p.backBufferHeight == 0) p.backBufferHeight = static_cast<uint32_t>(win->ClientHeight());
        if (p.backBufferFormat == Format::Unknown) p.backBufferFormat = DesktopFormat();
    }
    if (p.backBufferFormat != Format::A8R8G8B8 && p.backBufferFormat != Format::X8R8G8B8) return Result::InvalidCall;
    if (p.backBufferCount == 0) p.backBufferCount = 1;
    Ref<Surface> back = Surface::Create({p.backBufferFormat, UsageRenderTarget, Pool::Default, p.backBufferWidth,
                                         p.backBufferHeight});
    if (!back) return Result::InvalidCall;
    Ref<Surface> depth;
    if (p.enableAutoDepthStencil) {
        if (p.autoDepthStencilFormat != Format::D16) return Result::InvalidCall;
        depth = Surface::Create({Format::D16, UsageNone, Pool::Default, p.backBufferWidth, p.backBufferHeight});
        if (!depth) return Result::InvalidCall;
    }
    // The old presenter lets go of the window's renderer first.
    presenter_.reset();
    std::unique_ptr<detail::Presenter> presenter;
    // A window without a handle is not an error: no presenter is tried, and the device only
    // composites its frames.
    if (win->Handle() && presenterFailure == PresenterFailure::None)
        presenter = detail::OpenPresenter(win->Handle(), p.backBufferWidth, p.backBufferHeight);
    if (win->Handle() && !presenter) {
        // Headless nobody looks at the window, and the frames are still drawn
        // for whoever reads them; on a display the game would run unseen.
        bool headless = window::IsHeadless();
        // A simulated failure also chooses which kind of display the failure is judged by,
        // whatever the real driver is.
        if (presenterFailure == PresenterFailure::AsHeadless) headless = true;
        if (presenterFailure == PresenterFailure::AsDisplay) headless = false;
        if (!headless) return Result::NotAvailable;
    }
    // Nothing can be refused from here on, so all members change together. The viewport is reset
    // with the target because its old rectangle may not fit the new size.
    presenter_ = std::move(presenter);
    params_ = p;
    backBuffer_ = back;
    depthBuffer_ = depth;
    renderTarget_ = back;
    viewport_ = {0, 0, p.backBufferWidth, p.backBufferHeight, 0.0f, 1.0f};
    return Result::Ok;
}

// Fills a fresh DeviceStates and moves it in whole, so what is not listed here also returns to its
// initial value: bound textures, vertex stream, material and vertex format.
void Device::DefaultStates() {
    DeviceStates s;
    auto render = [&](RenderState state, uint32_t value) { s.render[static_cast<size_t>(state)] = value; };
    render(RenderState::Lighting, 1);
    render(RenderState::MultisampleAntialias, 1);
    render(RenderState::AlphaBlendEnable, 0);
    render(RenderState::AlphaTestEnable, 0);
    render(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
    render(RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero));
    render(RenderState::ZEnable, params_.enableAutoDepthStencil ? 1 : 0);
    render(RenderState::CullMode, static_cast<uint32_t>(Cull::CounterClockwise));
    render(RenderState::AlphaRef, 0);
    render(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Always));
    render(RenderState::FillMode, static_cast<uint32_t>(FillMode::Solid));
    render(RenderState::StencilEnable, 0);
    render(RenderState::Clipping, 1);
    render(RenderState::ClipPlaneEnable, 0);
    render(RenderState::VertexBlend, static_cast<uint32_t>(VertexBlend::Disable));
    render(RenderState::IndexedVertexBlendEnable, 0);
    render(RenderState::FogEnable, 0);
    render(RenderState::ColorWriteEnable, 15);
    for (uint32_t stage = 0; stage < kStages; ++stage) {
        auto st = [&](StageState state, uint32_t value) { s.stage[stage][static_cast<size_t>(state)] = value; };
        // Stage 0 multiplies the texture's colour by the current one and takes alpha from the
        // texture alone; stage 1 starts disabled.
        st(StageState::ColorOp, static_cast<uint32_t>(stage == 0 ? TextureOp::Modulate : TextureOp::Disable));
        st(StageState::ColorArg1, static_cast<uint32_t>(TextureArg::Texture));
        st(StageState::ColorArg2, static_cast<uint32_t>(TextureArg::Current));
        st(StageState::AlphaOp, static_cast<uint32_t>(stage == 0 ? TextureOp::SelectArg1 : TextureOp::Disable));
        st(StageState::AlphaArg1, static_cast<uint32_t>(TextureArg::Texture));
        st(StageState::AlphaArg2, static_cast<uint32_t>(TextureArg::Current));
        st(StageState::TexCoordIndex, stage);
        st(StageState::TextureTransformFlags, static_cast<uint32_t>(TextureTransform::Disable));
    }
    // Sets all the filters, the mip filter included, which is why the next line has to come after
    // it.
    for (auto& f : s.sampler) f = static_cast<uint32_t>(TextureFilter::Point);
    s.sampler[static_cast<size_t>(SamplerState::MipFilter)] = static_cast<uint32_t>(TextureFilter::None);
    states_ = std::move(s);
}

Ref<Texture> Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                   Pool pool, Result* why) {
    return Texture::Create(width, height, levels, usage, format, pool, why);
}

VertexBuffer::VertexBuffer(uint32_t length, uint32_t format, Pool pool)
    : data_(length, 0), format_(format), pool_(pool) {}

// One lock at a time. Size 0 means the rest of the buffer: with 100 bytes and offset 60 it becomes
// 40. An offset equal to the length passes and gives an empty range.
Result VertexBuffer::Lock(uint32_t offset, uint32_t size, void*& out, uint32_t) {
    out = nullptr;
    if (locked_ || offset > data_.size()) return Result::InvalidCall;
    if (size == 0) size = static_cast<uint32_t>(data_.size()) - offset;
    // Compared by subtraction, since offset + size could wrap in 32 bits. The offset was checked
    // above, so the difference cannot go below zero.
    if (size > data_.size() - offset) return Result::InvalidCall;
    locked_ = true;
    out = data_.data() + offset;
    return Result::Ok;
}

Result VertexBuffer::Unlock() {
    if (!locked_) return Result::InvalidCall;
    locked_ = false;
    return Result::Ok;
}

Ref<VertexBuffer> Device::CreateVertexBuffer(uint32_t length, uint32_t, uint32_t format, Pool pool) {
    // Format 0 makes a buffer of no stated format; any other must be one that DrawPrimitive can
    // read.
    if (length == 0 || (format != 0 && VertexSize(format) == 0)) return nullptr;
    try {
        return Ref<VertexBuffer>::Adopt(new VertexBuffer(length, format, pool));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Copies every state, including the references to textures and stream, which the block then keeps
// alive. The device is held by a bare pointer, so it must outlive any use of Capture or Apply.
void StateBlock::Capture() { states_ = device_->States(); }

Result StateBlock::Apply() {
    device_->RestoreStates(states_);
    return Result::Ok;
}

Ref<StateBlock> Device::CreateStateBlock() {
    Ref<StateBlock> block = Ref<StateBlock>::Adopt(new StateBlock(this));
    block->Capture();
    return block;
}

// Needs no flush: queued sprites carry their own alpha and blend setting and do not look at these
// states.
void Device::RestoreStates(const DeviceStates& states) { states_ = states; }

// Fills the viewport's part of the target, not the whole surface. The depth flag is only checked
// against the presence of a depth buffer.
Result Device::Clear(uint32_t flags, uint32_t argb, float, uint32_t) {
    if ((flags & ClearZBuffer) && !depthBuffer_) return Result::InvalidCall;
    // Sprites queued earlier must land before the fill, or they would reappear on top of the
    // cleared target.
    FlushDraws();
    if (flags & ClearTarget) {
        const detail::Target t = ViewTarget();
        detail::Fill(t, t.clip, argb);
    }
    return Result::Ok;
}

Result Device::BeginScene() {
    if (inScene_) return Result::InvalidCall;
    inScene_ = true;
    return Result::Ok;
}

Result Device::EndScene() {
    if (!inScene_) return Result::InvalidCall;
    FlushDraws();
    inScene_ = false;
    return Result::Ok;
}

// Moves the loss state along by polling the window. Losing focus or being minimized in full screen
// turns None into Lost, and coming back turns Lost into NotReset; from there only Reset leads to
// None. Going away again during NotReset changes nothing. Windowed devices are never lost this
// way, and a simulated state is left alone.
void Device::UpdateLoss() {
    if (simulated_) return;
    window::Window* win = params_.deviceWindow;
    if (params_.windowed || !win) return;
    const bool away = win->IsMinimized() || !win->HasFocus();
    if (away && loss_ == Loss::None) loss_ = Loss::Lost;
    if (!away && loss_ == Loss::Lost) loss_ = Loss::NotReset;
}

// The queue is drawn even when the device turns out to be lost, so no draws carry over. Without a
// presenter a frame still counts as presented.
Result Device::Present() {
    FlushDraws();
    UpdateLoss();
    if (loss_ == Loss::InternalError) return Result::DriverInternalError;
    if (loss_ != Loss::None) return Result::DeviceLost;
    if (presenter_) presenter_->Show(*backBuffer_);
    ++presentCount_;
    return Result::Ok;
}

Result Device::TestCooperativeLevel() {
    UpdateLoss();
    switch (loss_) {
    case Loss::None: return Result::Ok;
    case Loss::Lost: return Result::DeviceLost;
    case Loss::NotReset: return Result::DeviceNotReset;
    case Loss::InternalError: return Result::DriverInternalError;
    }
    return Result::Ok;
}

// Refused while the window is still away; every other state, a healthy device included, may be
// reset. When the new parameters are refused, the loss state stays, so the caller can try again.
Result Device::Reset(PresentParameters& params) {
    UpdateLoss();
    if (loss_ == Loss::Lost) return Result::DeviceLost;
    if (!params.deviceWindow) params.deviceWindow = params_.deviceWindow;
    // Queued draws point into the old back buffer's pixels, so they must be done before it is
    // replaced.
    FlushDraws();
    if (const Result applied = ApplyParameters(params); applied != Result::Ok) return applied;
    params = params_;
    DefaultStates();
    inScene_ = false;
    loss_ = Loss::None;
    // Ends a simulation, so that UpdateLoss follows the window again.
    simulated_ = false;
    ++resetCount_;
    return Result::Ok;
}

bool Device::ShowCursor(bool show) {
    const bool was = cursorShown_;
    cursorShown_ = show;
    return was;
}

void SimulatePresenterFailure(PresenterFailure failure) { presenterFailure = failure; }

void Device::SimulateDeviceLost() {
    // The flag keeps UpdateLoss from overwriting the state at the next Present or
    // TestCooperativeLevel.
    simulated_ = true;
    loss_ = Loss::Lost;
}

void Device::SimulateDeviceNotReset() {
    simulated_ = true;
    loss_ = Loss::NotReset;
}

void Device::SimulateDriverInternalError() {
    simulated_ = true;
    loss_ = Loss::InternalError;
}

Ref<Surface> Device::GetRenderTarget(uint32_t index) const {
    if (index != 0) return nullptr;
    return renderTarget_;
}

Result Device::SetRenderTarget(uint32_t index, Surface* surface) {
    if (index != 0 || !surface || !surface->IsRenderTarget()) return Result::InvalidCall;
    // Sprites already queued belong to the old target and are drawn there, while it is still
    // referenced.
    FlushDraws();
    renderTarget_ = Ref<Surface>::Share(surface);
    viewport_ = {0, 0, surface->Desc().width, surface->Desc().height, 0.0f, 1.0f};
    return Result::Ok;
}

Result Device::SetViewport(const Viewport& v) {
    // The limits are those of the current render target, so a new target has to be set before its
    // viewport.
    const SurfaceDesc& d = renderTarget_->Desc();
    // Summed in 64 bits, so that a corner far out cannot wrap back inside.
    if (v.width == 0 || v.height == 0 || uint64_t{v.x} + v.width > d.width || uint64_t{v.y} + v.height > d.height)
        return Result::InvalidCall;
    // Flushed only once the rectangle is accepted, so a refused viewport leaves the queue waiting.
    FlushDraws();
    viewport_ = v;
    return Result::Ok;
}

// Turns the viewport into edges and limits each to the surface, so the clip cannot reach past the
// pixels. On a target 640 wide, x 100 and width 200 give the edges 100 and 300; an edge of 700
// would become 640. The sums are 64-bit, so they cannot wrap before they are cut.
detail::Target Device::ViewTarget() const {
    const SurfaceDesc& d = renderTarget_->Desc();
    auto cut = [](uint64_t v, uint32_t side) { return static_cast<int32_t>(std::min<uint64_t>(v, side)); };
    const Viewport& v = viewport_;
    return {renderTarget_->TargetPixels(),
            renderTarget_->TargetStride(),
            {cut(v.x, d.width), cut(v.y, d.height), cut(uint64_t{v.x} + v.width, d.width),
             cut(uint64_t{v.y} + v.height, d.height)}};
}

Result Device::SetRenderState(RenderState state, uint32_t value) {
    // Count is the size of the array, so this test guards the index. The value itself is stored
    // unchecked.
    if (state >= RenderState::Count) return Result::InvalidCall;
    states_.render[static_cast<size_t>(state)] = value;
    return Result::Ok;
}

uint32_t Device::GetRenderState(RenderState state) const {
    return state < RenderState::Count ? states_.render[static_cast<size_t>(state)] : 0;
}

Result Device::SetTextureStageState(uint32_t stage, StageState state, uint32_t value) {
    if (stage >= kStages || state >= StageState::Count) return Result::InvalidCall;
    states_.stage[stage][static_cast<size_t>(state)] = value;
    return Result::Ok;
}

uint32_t Device::GetTextureStageState(uint32_t stage, StageState state) const {
    if (stage >= kStages || state >= StageState::Count) return 0;
    return states_.stage[stage][static_cast<size_t>(state)];
}

Result Device::SetSamplerState(uint32_t sampler, SamplerState state, TextureFilter value) {
    if (sampler != 0 || state >= SamplerState::Count) return Result::InvalidCall;
    states_.sampler[static_cast<size_t>(state)] = static_cast<uint32_t>(value);
    return Result::Ok;
}

TextureFilter Device::GetSamplerState(uint32_t sampler, SamplerState state) const {
    if (sampler != 0 || state >= SamplerState::Count) return TextureFilter::None;
    return static_cast<TextureFilter>(states_.sampler[static_cast<size_t>(state)]);
}

Result Device::SetTexture(uint32_t stage, Texture* texture) {
    if (stage >= kStages) return Result::InvalidCall;
    // The state holds its own reference, so a bound texture stays alive until it is replaced or
    // the states are reset.
    states_.textures[stage] = Ref<Texture>::Share(texture);
    return Result::Ok;
}

Texture* Device::GetTexture(uint32_t stage) const {
    return stage < kStages ? states_.textures[stage].Get() : nullptr;
}

Result Device::SetMaterial(const Material& material) {
    states_.material = material;
    return Result::Ok;
}

Result Device::SetFVF(uint32_t vertexFormat) {
    // A fresh device holds format 0, which is not accepted here, so DrawPrimitive refuses to draw
    // until a valid format has been set.
    if (VertexSize(vertexFormat) == 0) return Result::InvalidCall;
    states_.vertexFormat = vertexFormat;
    return Result::Ok;
}

// Offset and stride are stored as given; DrawPrimitive checks them against the format and the
// buffer's length.
Result Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    if (stream != 0) return Result::InvalidCall;
    states_.stream = Ref<VertexBuffer>::Share(buffer);
    states_.streamOffset = offset;
    states_.streamStride = stride;
    return Result::Ok;
}

// Validates the range, gathers the textures, converts each vertex to target coordinates and hands
// the triangles that remain to the rasterizer in one call. Everything is checked before the first
// pixel changes, so a refused call draws nothing.
Result Device::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    if (type != PrimitiveType::TriangleList || !inScene_) return Result::InvalidCall;
    VertexBuffer* vb = states_.stream.Get();
    const uint32_t format = states_.vertexFormat;
    const uint32_t size = VertexSize(format);
    const uint32_t stride = states_.streamStride;
    // A stride larger than the vertex is fine, and the extra bytes are skipped. A locked buffer is
    // refused because its contents may be half written.
    if (!vb || size == 0 || stride < size || vb->locked_) return Result::InvalidCall;
    const uint64_t count = static_cast<uint64_t>(primitiveCount) * 3;
    const uint64_t first = states_.streamOffset + static_cast<uint64_t>(startVertex) * stride;
    // Must come before the range check, where count - 1 would wrap around for zero.
    if (count == 0) return Result::Ok;
    // The last vertex needs only its own size, not a full stride: three 28-byte vertices at stride
    // 32 end at 2 * 32 + 28 = 92 bytes.
    if (first + (count - 1) * stride + size > vb->Length()) return Result::InvalidCall;
    // Sprites issued before these triangles must lie under them.
    FlushDraws();

    detail::RasterTextures textures;
    for (uint32_t s = 0; s < kStages; ++s) {
        Texture* t = states_.textures[s].Get();
        if (!t) continue;
        Surface* level = t->Level(0);
        uint32_t texStride = 0;
        const uint32_t* pixels = level ? level->DrawPixels(texStride) : nullptr;
        // A stage without readable pixels keeps its empty entry in `textures`; the draw goes on.
        if (!pixels) continue;
        textures.pixels[s] = pixels;
        textures.stride[s] = texStride;
        textures.width[s] = level->Desc().width;
        textures.height[s] = level->Desc().height;
    }

    const bool lighting = states_.render[static_cast<size_t>(RenderState::Lighting)] != 0;
    const ColourValue& e = states_.material.emissive;
    // Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and anything
    // from 1 up gives 255.
    auto unit = [](float v) { return static_cast<uint32_t>((v <= 0 ? 0 : v >= 1 ? 1 : v) * 255.0f + 0.5f); };
    // Without lights, a lit vertex shows only the material's own glow.
    const uint32_t spaceColour = lighting ? Argb(unit(e.a), unit(e.r), unit(e.g), unit(e.b)) : 0xFFFFFFFFu;

    std::vector<detail::RasterVertex> vertices;
    vertices.reserve(static_cast<size_t>(count));
    const uint8_t* data = vb->Data() + first;
    for (uint32_t t = 0; t < primitiveCount; ++t) {
        detail::RasterVertex tri[3];
        bool visible = true;
        for (int k = 0; k < 3; ++k) {
            const uint8_t* p = data + (static_cast<size_t>(t) * 3 + k) * stride;
            detail::RasterVertex& v = tri[k];
            if (format == kScreenVertexFormat) {
                v.x = FloatAt(p);
                v.y = FloatAt(p + 4);
                // The z at offset 8 is passed over; screen vertices are taken as already placed on
                // the target.
                v.rhw = FloatAt(p + 12);
                v.argb = U32At(p + 16);
                v.u = FloatAt(p + 20);
                v.v = FloatAt(p + 24);
            } else {
                // The world, view and projection transforms are the identity.
                const float x = FloatAt(p), y = FloatAt(p + 4), z = FloatAt(p + 8);
                // One corner outside drops the whole triangle, as nothing is clipped here. The
                // test is written as a negated "inside", so a NaN coordinate also counts as
                // outside.
                if (!(x >= -1 && x <= 1 && y >= -1 && y <= 1 && z >= 0 && z <= 1)) visible = false;
                // Maps -1..1 onto the viewport, with y turned over because rows count downwards.
                // In a viewport of 640 by 480 at the origin, (0, 0) lands at (320, 240) and (-1,
                // 1) at the top-left corner.
                v.x = viewport_.x + (x + 1.0) * 0.5 * viewport_.width;
                v.y = viewport_.y + (1.0 - y) * 0.5 * viewport_.height;
                v.argb = spaceColour;
                // The 12 bytes between position and texture coordinates are the normal, which goes
                // unread because no lights are computed.
                v.u = FloatAt(p + 24);
                v.v = FloatAt(p + 28);
            }
        }
        if (visible) vertices.insert(vertices.end(), tri, tri + 3);
    }
    const detail::Target target = ViewTarget();
    detail::DrawTriangles(target, states_, textures, vertices.data(), static_cast<uint32_t>(vertices.size() / 3));
    return Result::Ok;
}

}  // namespace platform::gfx
