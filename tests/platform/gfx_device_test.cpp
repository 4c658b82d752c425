/*
 * Drives the graphics device through its public calls and checks result codes and single pixels. A
 * test makes a system and a device, sets states, draws between BeginScene and EndScene and reads
 * pixels back from the current render target, or from the window's surface once Present has run.
 * Two tests build window, system and device by hand for a special window or full screen; the
 * others take them from TestDevice. Presenter route and simulated failure are set through free
 * functions, not on a device, so the tests that change them put them back.
 */
#include "platform/gfx/device.h"

#include "platform/gfx/compositor.h"
#include "platform/gfx/line.h"
#include "gfx_test_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

namespace gfx = platform::gfx;
using gfx::RenderState;
using gfx::Result;
using gfx_test::MakeTexture;
using gfx_test::TestDevice;

TEST(GfxDevice, TheSystemAnswersOnlyItsOwnVersionAndMakesWindowedBackBuffersOfTheClientSize) {
    // A wrong version gives an empty reference instead of an error code, while the debug flag may
    // be set on top of the right version.
    EXPECT_FALSE(gfx::System::Create(31));
    EXPECT_TRUE(gfx::System::Create(gfx::kInterfaceVersion | gfx::kDebugInfoFlag));
    TestDevice d(80, 60);
    ASSERT_TRUE(d.device);
    EXPECT_EQ(d.params.backBufferWidth, 80u);
    EXPECT_EQ(d.params.backBufferHeight, 60u);
    EXPECT_EQ(d.params.backBufferFormat, gfx::Format::X8R8G8B8);  // the desktop's
    gfx::DisplayMode mode;
    ASSERT_EQ(d.system->GetAdapterDisplayMode(0, mode), Result::Ok);
    EXPECT_GT(mode.width, 0u);
    // A back buffer beyond the largest surface cannot be made.
    gfx::PresentParameters huge = d.params;
    huge.backBufferWidth = 20000;
    gfx::Ref<gfx::Device> none;
    EXPECT_NE(d.system->CreateDevice(0, d.window.get(), gfx::CreateSoftwareVertexProcessing, huge, none), Result::Ok);
    EXPECT_FALSE(none);
}

// A device whose frames cannot reach its window: not made, or not reset, on a
// display; headless it is made and reset all the same.
TEST(GfxDevice, WithoutAPresenterOnlyAHeadlessDeviceIsMadeOrReset) {
    TestDevice d;
    ASSERT_TRUE(d.device);
    gfx::PresentParameters p = d.params;
    gfx::Ref<gfx::Device> other;
    gfx::SimulatePresenterFailure(gfx::PresenterFailure::AsDisplay);
    EXPECT_EQ(d.system->CreateDevice(0, d.window.get(), gfx::CreateSoftwareVertexProcessing, p, other),
              Result::NotAvailable);
    EXPECT_FALSE(other);
    EXPECT_EQ(d.device->Reset(p), Result::NotAvailable);
    gfx::SimulatePresenterFailure(gfx::PresenterFailure::AsHeadless);
    // The device that was refused a moment ago resets now; the refusal did not use it up.
    EXPECT_EQ(d.device->Reset(p), Result::Ok);
    EXPECT_EQ(d.system->CreateDevice(0, d.window.get(), gfx::CreateSoftwareVertexProcessing, p, other), Result::Ok);
    EXPECT_TRUE(other);
    EXPECT_EQ(other->Present(), Result::Ok);
    // The simulated failure belongs to no device and would otherwise reach the tests that follow.
    gfx::SimulatePresenterFailure(gfx::PresenterFailure::None);
}

// Frames shown in a 100 x 50 window from a back buffer of the window's size and
// from a 40 x 40 one (fitted: 50 x 50 in the middle, black bars on either side),
// through the window's framebuffer (what a software renderer gets) and through
// the renderer (forced: the dummy driver's renderer draws into the framebuffer too).
TEST(GfxDevice, FramesReachTheWindowWholeOrFittedThroughEitherPresenter) {
    // The forced route outlives the device, so a destructor puts it back: a failing ASSERT returns
    // from the test in the middle of the loops, and later tests must still find Automatic.
    struct RouteScope {
        ~RouteScope() { gfx::ForcePresenterRoute(gfx::PresenterRoute::Automatic); }
    } restore;
    const struct {
        gfx::PresenterRoute route;
        gfx::PresenterKind expected;
    } routes[] = {{gfx::PresenterRoute::Automatic, gfx::PresenterKind::Framebuffer},
                  {gfx::PresenterRoute::Renderer, gfx::PresenterKind::Renderer}};
    for (const auto& r : routes)
        for (uint32_t side : {0u, 40u}) {
            SCOPED_TRACE(static_cast<int>(r.route) * 100 + static_cast<int>(side));
            gfx::ForcePresenterRoute(r.route);
            auto window = platform::window::Window::Create({"shown", 100, 50, false});
            auto system = gfx::System::Create(gfx::kInterfaceVersion);
            gfx::PresentParameters p;
            p.windowed = true;
            p.backBufferWidth = side;  // 0: the client size
            p.backBufferHeight = side;
            p.deviceWindow = window.get();
            gfx::Ref<gfx::Device> device;
            ASSERT_EQ(system->CreateDevice(0, window.get(), gfx::CreateSoftwareVertexProcessing, p, device), Result::Ok);
            EXPECT_EQ(device->PresentingThrough(), r.expected);
            // Left half red, right half blue, with an alpha the window does not show.
            const gfx::Rect left{0, 0, static_cast<int32_t>(p.backBufferWidth / 2), static_cast<int32_t>(p.backBufferHeight)};
            // p no longer holds the zeros it may have started with, since CreateDevice wrote the
            // size it chose into it. For side 0 that is 100 x 50, so left covers columns 0 to 49
            // and right covers 50 to 99.
            const gfx::Rect right{left.right, 0, static_cast<int32_t>(p.backBufferWidth), left.bottom};
            gfx::detail::Fill(device->ViewTarget(), left, 0xFFFF0000u);
            gfx::detail::Fill(device->ViewTarget(), right, 0x800000FFu);
            ASSERT_EQ(device->Present(), Result::Ok);
            SDL_Surface* shown = SDL_GetWindowSurface(window->Handle());
            ASSERT_TRUE(shown);
            auto at = [&](int x, int y) {
                // The pitch counts bytes and may exceed the width of a row, so it is divided by
                // four to step over 32-bit pixels. The mask drops the top byte, which is no part
                // of the visible colour.
                return static_cast<const uint32_t*>(shown->pixels)[y * shown->pitch / 4 + x] & 0xFFFFFFu;
            };
            // 40 x 40 grows by the smaller of 100 / 40 and 50 / 40, that is 1.25, to 50 x 50. The
            // 50 columns left over are split into two bars of 25, so the picture spans columns 25
            // to 74.
            const int pictureLeft = side == 0 ? 0 : 25, pictureRight = side == 0 ? 100 : 75;
            for (int y : {0, 25, 49}) {
                EXPECT_EQ(at(pictureLeft, y), 0xFF0000u) << y;
                EXPECT_EQ(at(pictureRight - 1, y), 0x0000FFu) << y;
                if (side != 0) {
                    EXPECT_EQ(at(pictureLeft - 1, y), 0u) << y;
                    EXPECT_EQ(at(pictureRight, y), 0u) << y;
                    EXPECT_EQ(at(0, y), 0u) << y;
                    EXPECT_EQ(at(99, y), 0u) << y;
                }
            }
        }
}

TEST(GfxDevice, ALostDeviceRecoversOnlyThroughReset) {
    TestDevice d;
    EXPECT_EQ(d.device->Present(), Result::Ok);
    d.device->SetRenderState(RenderState::AlphaRef, 8u);
    d.device->SimulateDeviceLost();
    EXPECT_EQ(d.device->Present(), Result::DeviceLost);
    EXPECT_EQ(d.device->TestCooperativeLevel(), Result::DeviceLost);
    // Reset cannot bring back a device that is still lost. A caller has to wait until
    // TestCooperativeLevel answers DeviceNotReset, then reset, then present.
    EXPECT_EQ(d.device->Reset(d.params), Result::DeviceLost);
    d.device->SimulateDeviceNotReset();
    EXPECT_EQ(d.device->TestCooperativeLevel(), Result::DeviceNotReset);
    // Present keeps saying DeviceLost in the not-reset state as well; TestCooperativeLevel is what
    // tells the two apart.
    EXPECT_EQ(d.device->Present(), Result::DeviceLost);
    EXPECT_EQ(d.device->Reset(d.params), Result::Ok);
    EXPECT_EQ(d.device->ResetCount(), 1u);
    EXPECT_EQ(d.device->TestCooperativeLevel(), Result::Ok);
    EXPECT_EQ(d.device->GetRenderState(RenderState::AlphaRef), 0u);  // states back to their defaults
    // The first Present counted, the two refused ones did not, and Reset left the count alone.
    EXPECT_EQ(d.device->PresentCount(), 1u);
    EXPECT_EQ(d.device->Present(), Result::Ok);
    d.device->SimulateDriverInternalError();
    EXPECT_EQ(d.device->TestCooperativeLevel(), Result::DriverInternalError);
}

TEST(GfxDevice, AFullScreenDeviceIsLostWhileItsWindowIsAway) {
    auto window = platform::window::Window::Create({"full", 64, 48, false});
    auto system = gfx::System::Create(gfx::kInterfaceVersion);
    gfx::PresentParameters p;
    p.windowed = false;
    p.backBufferWidth = 64;
    p.backBufferHeight = 48;
    p.backBufferFormat = gfx::Format::A8R8G8B8;
    p.deviceWindow = window.get();
    gfx::Ref<gfx::Device> device;
    ASSERT_EQ(system->CreateDevice(0, window.get(), gfx::CreateSoftwareVertexProcessing, p, device), Result::Ok);
    window->SetFocus(false);
    EXPECT_EQ(device->Present(), Result::DeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), Result::DeviceLost);
    window->SetFocus(true);
    // Getting the focus back does not restore the device by itself; it moves from lost to not
    // reset, and Reset has to do the rest.
    EXPECT_EQ(device->TestCooperativeLevel(), Result::DeviceNotReset);
    EXPECT_EQ(device->Reset(p), Result::Ok);
    EXPECT_EQ(device->Present(), Result::Ok);
}

TEST(GfxDevice, StateBlocksPutBackWhatTheyCaptured) {
    TestDevice d;
    d.device->SetRenderState(RenderState::FillMode, gfx::FillMode::Solid);
    d.device->SetTextureStageState(0, gfx::StageState::ColorOp, gfx::TextureOp::SelectArg1);
    // The block takes the values at the moment it is created, render states and texture stage
    // states alike, so the changes below do not reach it.
    auto block = d.device->CreateStateBlock();
    d.device->SetRenderState(RenderState::FillMode, gfx::FillMode::Wireframe);
    d.device->SetTextureStageState(0, gfx::StageState::ColorOp, gfx::TextureOp::Modulate);
    EXPECT_EQ(block->Apply(), Result::Ok);
    EXPECT_EQ(d.device->GetRenderState(RenderState::FillMode), static_cast<uint32_t>(gfx::FillMode::Solid));
    EXPECT_EQ(d.device->GetTextureStageState(0, gfx::StageState::ColorOp),
              static_cast<uint32_t>(gfx::TextureOp::SelectArg1));
}

TEST(GfxDevice, RenderTargetsMustBeRenderTargetsAndBringTheirViewport) {
    TestDevice d;
    auto managed = gfx::Texture::Create(16, 16, 1, gfx::UsageNone, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
    EXPECT_EQ(d.device->SetRenderTarget(0, managed->Level(0)), Result::InvalidCall);
    auto target = d.device->CreateTexture(32, 16, 1, gfx::UsageRenderTarget, gfx::Format::A8R8G8B8, gfx::Pool::Default);
    ASSERT_TRUE(target);
    gfx::Ref<gfx::Surface> saved = d.device->GetRenderTarget(0);
    ASSERT_EQ(d.device->SetRenderTarget(0, target->Level(0)), Result::Ok);
    // Binding a target sets the viewport to the whole of it, 32 wide here and 64 again after the
    // switch back. A caller who wants a smaller view must set it after the target, not before.
    EXPECT_EQ(d.device->GetViewport().width, 32u);
    d.device->Clear(gfx::ClearTarget, 0xFF112233u, 1.0f, 0);
    EXPECT_EQ(d.Pixel(31, 15), 0xFF112233u);
    d.device->SetRenderTarget(0, saved.Get());
    EXPECT_EQ(d.device->GetViewport().width, 64u);
    EXPECT_EQ(d.Pixel(0, 0), 0u);
}

// A viewport is a non-empty rectangle of its target; a corner far out must not
// wrap around to a small sum that looks inside. Whatever was asked, draws stay
// inside the target: a clear fills exactly the view.
TEST(GfxDevice, AViewportLiesInsideItsTargetAndSumsDoNotWrapBackInside) {
    TestDevice d;  // 64 x 48
    // Taken in 32 bits, 0xFFFFFF00 + 0x140 is 0x40, or 64, just the target's width, and 0xFFFFFFF0
    // + 0x30 is 32, less than its height of 48. Likewise 8 + 0xFFFFFFFC is 4. A check of the sum
    // alone would accept all of these.
    const struct {
        const char* name;
        uint32_t x, y, width, height;
        bool accepted;
    } cases[] = {
        {"whole", 0, 0, 64, 48, true},
        {"inner", 10, 5, 20, 10, true},
        {"one_too_wide", 1, 0, 64, 48, false},
        {"empty", 0, 0, 0, 48, false},
        {"x_wraps", 0xFFFFFF00u, 0, 0x140u, 48, false},
        {"y_wraps", 0, 0xFFFFFFF0u, 64, 0x30u, false},
        {"width_wraps", 8, 0, 0xFFFFFFFCu, 48, false},
        {"height_wraps", 0, 8, 64, 0xFFFFFFFCu, false},
    };
    gfx::Ref<gfx::Surface> back = d.device->GetBackBuffer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Binding the target again resets its viewport, so each case starts from the full view,
        // and the clear to zero covers the whole target. A refused viewport must leave that full
        // view in force.
        ASSERT_EQ(d.device->SetRenderTarget(0, back.Get()), Result::Ok);  // the whole target again
        d.device->Clear(gfx::ClearTarget, 0, 1.0f, 0);
        const gfx::Viewport wanted{c.x, c.y, c.width, c.height, 0.0f, 1.0f};
        EXPECT_EQ(d.device->SetViewport(wanted), c.accepted ? Result::Ok : Result::InvalidCall);
        const gfx::Viewport v = d.device->GetViewport();
        const gfx::Viewport expected = c.accepted ? wanted : gfx::Viewport{0, 0, 64, 48, 0.0f, 1.0f};
        EXPECT_EQ(v.x, expected.x);
        EXPECT_EQ(v.width, expected.width);
        EXPECT_EQ(v.y, expected.y);
        EXPECT_EQ(v.height, expected.height);
        // The clip holds edges, with right and bottom just outside: the inner case, 20 x 10 at
        // (10, 5), becomes 10, 5, 30, 15.
        const gfx::Rect clip = d.device->ViewTarget().clip;
        EXPECT_EQ(clip.left, static_cast<int32_t>(expected.x));
        EXPECT_EQ(clip.top, static_cast<int32_t>(expected.y));
        EXPECT_EQ(clip.right, static_cast<int32_t>(expected.x + expected.width));
        EXPECT_EQ(clip.bottom, static_cast<int32_t>(expected.y + expected.height));
        d.device->Clear(gfx::ClearTarget, 0xFF336699u, 1.0f, 0);
        EXPECT_EQ(d.Pixel(clip.left, clip.top), 0xFF336699u);
        EXPECT_EQ(d.Pixel(clip.right - 1, clip.bottom - 1), 0xFF336699u);
        // A neighbour is read only where the target has one. For the inner case that is (9, 5) on
        // the left and (10, 15) below, both still zero.
        if (clip.left > 0) {
            EXPECT_EQ(d.Pixel(clip.left - 1, clip.top), 0u);
        }
        if (clip.bottom < 48) {
            EXPECT_EQ(d.Pixel(clip.left, clip.bottom), 0u);
        }
    }
}

// One quad of two triangles in screen vertices (28 bytes each).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

// Draws the rectangle as two triangles that share the diagonal from top right to bottom left, with
// u and v running from 0 to 1 across it. Call it between BeginScene and EndScene. Texture and
// states are the caller's; the vertex format and stream source stay set to this quad's afterwards.
// A failing ASSERT in here ends only the helper, so the test goes on after it.
void DrawQuad(TestDevice& d, float left, float top, float right, float bottom, uint32_t colour, bool clockwise = true) {
    ScreenVertex v[6] = {{left, top, 0, 1, colour, 0, 0},    {right, top, 0, 1, colour, 1, 0},
                         {left, bottom, 0, 1, colour, 0, 1}, {right, top, 0, 1, colour, 1, 0},
                         {right, bottom, 0, 1, colour, 1, 1}, {left, bottom, 0, 1, colour, 0, 1}};
    if (!clockwise) {
        // Exchanging the second and third corner of each triangle reverses its winding and leaves
        // its area as it is.
        std::swap(v[1], v[2]);
        std::swap(v[4], v[5]);
    }
    auto vb = d.device->CreateVertexBuffer(sizeof v, 0, gfx::kScreenVertexFormat, gfx::Pool::Managed);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, data, 0), Result::Ok);
    std::memcpy(data, v, sizeof v);
    vb->Unlock();
    d.device->SetFVF(gfx::kScreenVertexFormat);
    d.device->SetStreamSource(0, vb.Get(), 0, sizeof(ScreenVertex));
    ASSERT_EQ(d.device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2), Result::Ok);
}

TEST(GfxDevice, ScreenTrianglesCoverPixelCentresOnceAndModulateTheTexture) {
    TestDevice d;
    d.device->Clear(gfx::ClearTarget, 0xFFFFFFFFu, 1.0f, 0);
    EXPECT_EQ(d.device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 1), Result::InvalidCall);  // no scene
    d.device->BeginScene();
    // Untextured: the diffuse colour alone (stage 0 reads a texture it lacks and passes the colour on).
    DrawQuad(d, 2, 2, 6, 5, 0xFF000000u);
    // Left and top edges are inside, right and bottom edges outside: from 2 to 6 and 2 to 5 come
    // columns 2 to 5 and rows 2 to 4. Quads that share an edge therefore neither overlap nor leave
    // a gap.
    EXPECT_EQ(d.Pixel(2, 2), 0xFF000000u);
    EXPECT_EQ(d.Pixel(5, 4), 0xFF000000u);
    EXPECT_EQ(d.Pixel(6, 4), 0xFFFFFFFFu);
    EXPECT_EQ(d.Pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(d.Pixel(1, 2), 0xFFFFFFFFu);
    // Counter-clockwise triangles are culled by default.
    DrawQuad(d, 10, 2, 14, 6, 0xFF000000u, false);
    EXPECT_EQ(d.Pixel(11, 3), 0xFFFFFFFFu);

    // A 4 x 4 texture of alpha 0 or 255, modulated by a red diffuse, blended over white.
    auto t = MakeTexture(4, 4, [](uint32_t x, uint32_t) { return x < 2 ? 0x00FFFFFFu : 0xFFFFFFFFu; });
    d.device->SetTexture(0, t.Get());
    // Modulate multiplies channel by channel: a white texel times the red diffuse gives red, and
    // the diffuse alpha of 255 keeps the texel's alpha.
    d.device->SetTextureStageState(0, gfx::StageState::ColorOp, gfx::TextureOp::Modulate);
    d.device->SetTextureStageState(0, gfx::StageState::ColorArg2, gfx::TextureArg::Diffuse);
    d.device->SetTextureStageState(0, gfx::StageState::AlphaOp, gfx::TextureOp::Modulate);
    d.device->SetTextureStageState(0, gfx::StageState::AlphaArg2, gfx::TextureArg::Diffuse);
    d.device->SetRenderState(RenderState::AlphaBlendEnable, true);
    d.device->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    d.device->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    // Four texels fall on four pixels: columns 20 and 21 get alpha 0, columns 22 and 23 alpha 255.
    DrawQuad(d, 20, 20, 24, 24, 0xFFFF0000u);
    EXPECT_EQ(d.Pixel(20, 21), 0xFFFFFFFFu);  // transparent texels leave white
    EXPECT_EQ(d.Pixel(23, 21), 0xFFFF0000u);
    // The alpha test drops what the blend would keep.
    d.device->SetRenderState(RenderState::AlphaTestEnable, true);
    d.device->SetRenderState(RenderState::AlphaFunc, gfx::CompareFunc::GreaterEqual);
    d.device->SetRenderState(RenderState::AlphaRef, 200u);
    DrawQuad(d, 30, 20, 34, 24, 0x80FF0000u);  // alpha 128 < 200
    // Column 33 has an opaque texel, so its alpha is the diffuse 128. Without the test the blend
    // would have left a pink pixel here.
    EXPECT_EQ(d.Pixel(33, 21), 0xFFFFFFFFu);
    d.device->EndScene();
}

// A drawer that sets no stage states of its own (the debug console) finds stage
// 0 either as the engine opens the device (select the texture, colour and
// alpha) or as a reset leaves it (modulate texture and diffuse, linear
// filtering, the alpha test at 8). Both must give the same picture: an
// untextured black rectangle stays black, and white A4R4G4B4 texels under an
// opaque white diffuse blend to the same greys, texel for pixel.
TEST(GfxDevice, ScreenQuadsLookTheSameUnderSelectAndModulateOfStageZero) {
    using gfx::StageState;
    using gfx::TextureArg;
    using gfx::TextureOp;
    std::vector<uint32_t> pictures[2];
    for (int modulate = 0; modulate < 2; ++modulate) {
        SCOPED_TRACE(modulate ? "modulate" : "select");
        TestDevice d;
        d.device->SetRenderState(RenderState::AlphaBlendEnable, true);
        d.device->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
        d.device->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
        d.device->SetRenderState(RenderState::AlphaTestEnable, true);
        const TextureOp op = modulate ? TextureOp::Modulate : TextureOp::SelectArg1;
        d.device->SetTextureStageState(0, StageState::ColorOp, op);
        d.device->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
        d.device->SetTextureStageState(0, StageState::ColorArg2, TextureArg::Diffuse);
        d.device->SetTextureStageState(0, StageState::AlphaOp, op);
        d.device->SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Texture);
        d.device->SetTextureStageState(0, StageState::AlphaArg2, TextureArg::Diffuse);
        if (modulate) {
            // The lowest texel alpha above zero is 5 x 17 = 85, so a small reference drops just
            // the texels of alpha 0, and those the blend would leave unseen anyway.
            d.device->SetRenderState(RenderState::AlphaRef, gfx::kAlphaTestReference);
            d.device->SetRenderState(RenderState::AlphaFunc, gfx::CompareFunc::GreaterEqual);
            // Linear filtering changes nothing at one texel per pixel, since each sample falls on
            // a texel centre.
            d.device->SetSamplerState(0, gfx::SamplerState::MinFilter, gfx::TextureFilter::Linear);
            d.device->SetSamplerState(0, gfx::SamplerState::MagFilter, gfx::TextureFilter::Linear);
        }
        // Texel (x, y) is white with the alpha nibble 5 x (x + y) (0 stays 0).
        auto t = gfx::Texture::Create(4, 4, 1, gfx::UsageNone, gfx::Format::A4R4G4B4, gfx::Pool::Managed);
        ASSERT_TRUE(t);
        gfx::LockedRect lock;
        ASSERT_EQ(t->LockRect(0, lock, nullptr, gfx::LockNone), Result::Ok);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const uint32_t a = std::min(15u, 5 * (x + y));
                // Alpha sits in the top four bits: (1, 1) gives 10 and the texel 0xAFFF. Where x +
                // y is 3 or more, the value stops at 15.
                const uint16_t texel = a ? static_cast<uint16_t>(a << 12 | 0x0FFF) : 0;
                std::memcpy(lock.bits + y * lock.pitch + x * 2, &texel, 2);
            }
        t->UnlockRect(0);

        d.device->Clear(gfx::ClearTarget, 0xFFFFFFFFu, 1.0f, 0);
        d.device->BeginScene();
        // With no texture bound, the first rectangle takes its black from the diffuse colour, even
        // where the stage is told to select the texture.
        d.device->SetTexture(0, nullptr);
        DrawQuad(d, 2, 2, 10, 8, 0xFF000000u);
        d.device->SetTexture(0, t.Get());
        // Placed inside the black rectangle, so the texels are blended over black and the greys
        // depend on their alpha alone.
        DrawQuad(d, 4, 3, 8, 7, 0xFFFFFFFFu);
        d.device->EndScene();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) pictures[modulate].push_back(d.Pixel(x, y));

        EXPECT_EQ(d.Pixel(2, 2), 0xFF000000u);
        EXPECT_EQ(d.Pixel(9, 7), 0xFF000000u);
        EXPECT_EQ(d.Pixel(10, 7), 0xFFFFFFFFu);
        EXPECT_EQ(d.Pixel(2, 8), 0xFFFFFFFFu);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                // A four-bit alpha widens to eight bits by 17: 5 becomes 85, or 0x55. White at
                // alpha 85 over black gives 255 x 85 / 255 = 85 in each colour channel, hence
                // 0xFF555555.
                const uint32_t grey = std::min(15u, 5 * (x + y)) * 17;
                EXPECT_EQ(d.Pixel(4 + x, 3 + y), 0xFF000000u | grey << 16 | grey << 8 | grey) << x << "," << y;
            }
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(GfxDevice, SpaceTrianglesOutsideTheViewVolumeAreLeftOut) {
    TestDevice d;
    struct SpaceVertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    static_assert(sizeof(SpaceVertex) == 32);
    // No transforms are set, so positions are taken as coordinates of the view volume itself, from
    // -1 to 1 in x and y with y upwards. Without lighting or a colour in the vertex, the triangle
    // comes out white.
    d.device->SetRenderState(RenderState::Lighting, false);
    const SpaceVertex v[6] = {{-1, 1, 0.5f, 0, 0, 1, 0, 0},    {1, 1, 0.5f, 0, 0, 1, 0, 0},
                              {-1, -1, 0.5f, 0, 0, 1, 0, 0},   {100, 600, 0.5f, 0, 0, 1, 0, 0},
                              {300, 600, 0.5f, 0, 0, 1, 0, 0}, {100, 400, 0.5f, 0, 0, 1, 0, 0}};
    auto vb = d.device->CreateVertexBuffer(sizeof v, 0, gfx::kSpaceVertexFormat, gfx::Pool::Default);
    void* data = nullptr;
    vb->Lock(0, 0, data, 0);
    std::memcpy(data, v, sizeof v);
    vb->Unlock();
    d.device->SetFVF(gfx::kSpaceVertexFormat);
    d.device->SetStreamSource(0, vb.Get(), 0, sizeof(SpaceVertex));
    d.device->BeginScene();
    // The second triangle, at x from 100 to 300, lies far outside. Leaving it out is no error: the
    // call covers both triangles and still answers Ok.
    ASSERT_EQ(d.device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2), Result::Ok);
    d.device->EndScene();
    EXPECT_EQ(d.Pixel(1, 1), 0xFFFFFFFFu);   // the first triangle spans the top-left half
    EXPECT_EQ(d.Pixel(62, 46), 0u);
}

TEST(GfxDevice, LinesDrawBothEndPixelsInTheirColour) {
    TestDevice d;
    auto line = gfx::CreateLine(*d.device);
    // The points are pixel centres, so the line runs from column 2 to column 12 and includes both,
    // eleven pixels in row 3.
    const gfx::Vector2 points[2] = {{2.5f, 3.5f}, {12.5f, 3.5f}};
    EXPECT_EQ(line->Draw(points, 2, 0xFFFF0000u), Result::InvalidCall);  // no scene
    d.device->BeginScene();
    ASSERT_EQ(line->Draw(points, 2, 0xFFFF0000u), Result::Ok);
    // End points a billion pixels away have to be cut to the target: the line still fills row 10
    // from column 0 to column 63.
    const gfx::Vector2 far[2] = {{-1e9f, 10.5f}, {1e9f, 10.5f}};
    ASSERT_EQ(line->Draw(far, 2, 0x80FFFFFFu), Result::Ok);
    d.device->EndScene();
    for (int x = 2; x <= 12; ++x) EXPECT_EQ(d.Pixel(x, 3), 0xFFFF0000u) << x;
    EXPECT_EQ(d.Pixel(1, 3), 0u);
    EXPECT_EQ(d.Pixel(13, 3), 0u);
    // White at alpha 128 over an empty pixel leaves 128 in each colour channel and in alpha as
    // well.
    EXPECT_EQ(d.Pixel(0, 10), 0x80808080u);
    EXPECT_EQ(d.Pixel(63, 10), 0x80808080u);
}

}  // namespace
