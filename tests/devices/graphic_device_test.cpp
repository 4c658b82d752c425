/*
 * Runs the graphics device through its window modes, opening and closing, the frame loop and
 * recovery from a lost device. A test opens the device with Open, draws between BeginFrame and
 * EndFrame, and reads the finished frame with Pixel, so each pixel check comes after an EndFrame.
 * Display size, presenter failures and window messages are simulated through the platform layer.
 * The display size and the presenter failure are set before the Open they should affect, and
 * window messages take effect when they are pumped.
 */
#include "device_test_support.h"

#include "devices/published_device.h"

#include <gtest/gtest.h>

namespace {

namespace gfx = platform::gfx;
using devices_test::DeviceTest;
using devices_test::ImagePtr;



// One row holds the simulated display, the mode and game size passed to Open, and the expected
// results. A letterbox offset is half of what the display has left over: (1920 - 1024) / 2 = 448
// and (1080 - 768) / 2 = 156.
struct ModeCase {
    const char* name;
    int32_t displayWidth, displayHeight;
    bool fullscreen, native;
    int32_t width, height;
    int32_t windowWidth, windowHeight;   // GetWindowSize
    int32_t backWidth, backHeight;       // GetBackBufferSize
    int32_t shownWidth, shownHeight;     // GetDisplaySize
    int32_t offsetX, offsetY;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the row's name in its
// messages instead of the raw bytes of the struct, so it must stay in the namespace of ModeCase.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class DeviceModes : public DeviceTest, public ::testing::WithParamInterface<ModeCase> {};

// Queries the three sizes first, then draws one small image to measure the offset, which shows up
// nowhere else than in where the pixels land.
TEST_P(DeviceModes, WindowBackBufferAndLetterboxFollowTheMode) {
    const ModeCase& c = GetParam();
    // Has to precede Open: in the full-screen rows the expected back buffer and offset depend on
    // the display size.
    platform::window::SetFakeDisplaySize(c.displayWidth, c.displayHeight);
    ASSERT_TRUE(Open(c.width, c.height, c.fullscreen, c.native));
    int32_t w = 0, h = 0;
    device->GetWindowSize(w, h);
    EXPECT_EQ(w, c.windowWidth);
    EXPECT_EQ(h, c.windowHeight);
    device->GetBackBufferSize(w, h);
    EXPECT_EQ(w, c.backWidth);
    EXPECT_EQ(h, c.backHeight);
    device->GetDisplaySize(w, h);
    EXPECT_EQ(w, c.shownWidth);
    EXPECT_EQ(h, c.shownHeight);
    EXPECT_EQ(device->IsFullscreen(), c.fullscreen);
    EXPECT_EQ(device->IsNativeMode(), c.native);
    // Only windowed rows pin the back buffer format; the full-screen rows leave it open.
    if (!c.fullscreen) {
        EXPECT_EQ(device->GetD3DDevice()->GetPresentParameters().backBufferFormat, gfx::Format::X8R8G8B8);
    }
    // The offset, seen where a DrawTexture at (0, 0) lands.
    auto image = MakeImage(4, 4, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    device->BeginFrame();
    device->DrawTexture(image->GetTexture(), 0, 0, 0, 0, 4, 4, 0, 0, 0, 0, 255, 0.0f, 0, 0);
    device->EndFrame();
    EXPECT_EQ(Pixel(c.offsetX, c.offsetY), 0xFFFFFFFFu);
    // The black pixel beside the image shows that it starts exactly at the offset and not earlier.
    // With an offset of 0 the neighbour would be at -1, outside the frame, hence the condition
    // here and on the next check.
    if (c.offsetX > 0) {
        EXPECT_EQ(Pixel(c.offsetX - 1, c.offsetY), 0u);
    }
    if (c.offsetY > 0) {
        EXPECT_EQ(Pixel(c.offsetX, c.offsetY - 1), 0u);
    }
}

// Only the first row is letterboxed, with a back buffer larger than the game. In the second and
// third the game is as wide as the display, so the back buffer keeps the game's size at offset 0
// although the heights differ (1000 against 1080, 768 against 1200).
INSTANTIATE_TEST_SUITE_P(
    Modes, DeviceModes,
    ::testing::Values(
        ModeCase{"letterboxed", 1920, 1080, true, false, 1024, 768, 1920, 1080, 1920, 1080, 1920, 1080, 448, 156},
        ModeCase{"as wide as the screen", 1920, 1080, true, false, 1920, 1000, 1920, 1000, 1920, 1080, 1920, 1080, 0, 0},
        ModeCase{"taller screen", 1024, 1200, true, false, 1024, 768, 1024, 768, 1024, 1200, 1024, 1200, 0, 0},
        ModeCase{"native", 1920, 1080, true, true, 1024, 768, 1024, 768, 1024, 768, 1024, 768, 0, 0},
        ModeCase{"windowed", 1920, 1080, false, false, 800, 600, 800, 600, 800, 600, 800, 600, 0, 0}),
    [](const ::testing::TestParamInfo<ModeCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "taller
        // screen" becomes "taller_screen". The names must also remain distinct after the
        // replacement.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// The calls that return nothing have no result to check; for them the test is that they come back
// without a device behind them.
TEST_F(DeviceTest, BeforeInitEveryOperationFailsCleanly) {
    EXPECT_EQ(device->GetD3DDevice(), nullptr);
    EXPECT_EQ(device->GetHWND(), nullptr);
    EXPECT_FALSE(device->IsFullscreen());
    device->BeginFrame();
    ImagePtr image(static_cast<CD3DImage*>(device->CreateImage()));
    EXPECT_FALSE(image->Create(4, 4));  // no device to make the texture on
    EXPECT_FALSE(device->DrawImageRotated(image.get(), 0, 0, 0, 0, 255, 0.0f, 0, 0));
    EXPECT_FALSE(device->DrawImageEx(image.get(), 0, 0, 0, 0, 1.0f, 1.0f, 0, 0, 255, 0.0f, 0, 0));
    EXPECT_FALSE(device->DrawTexture(nullptr, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0, 255, 0.0f, 0, 0));
    EXPECT_FALSE(device->DrawText("text", 0xFFFFFFFFu, 0, 0, 0, 0));
    device->DrawLine(0, 0, 10, 10, 0xFFFFFFFFu);
    device->Draw3D(image.get(), 0, 0, 4, 4, 0);
    device->Draw3DBox(image.get(), 0, 0, 4, 4, 0, 0, 0, 0);
    device->Draw3DQuad(image.get(), 0, 0, 0, 0, 0);
    device->BeginCapture();
    // A capture that could not take place must leave the bitmap without pixels.
    CaptureBitmap bitmap;
    device->EndCaptureToBitmap(0, 0, 4, 4, bitmap);
    EXPECT_EQ(bitmap.bits, nullptr);
    device->EndCaptureToFile(engine.GameDir() + "/shot.png");
    device->EndFrame();
    device->Shutdown();
    // Starting from -1 proves that GetWindowSize writes zeros itself rather than leaving its
    // arguments alone.
    int32_t w = -1, h = -1;
    device->GetWindowSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(DeviceTest, InitPublishesTheDeviceAndShutdownWithdrawsIt) {
    ASSERT_TRUE(Open());
    EXPECT_EQ(PublishedDevice(), device->GetD3DDevice());
    ASSERT_NE(device->GetHWND(), nullptr);
    // 10.5 has an exact binary form and is compared exactly; the angle is compared within a few
    // units in the last place.
    EXPECT_EQ(device->CameraDistance(), 10.5f);
    EXPECT_FLOAT_EQ(device->CameraAngleB(), 0.9424778f);
    gfx::Device* d = device->GetD3DDevice();
    EXPECT_EQ(d->GetRenderState(gfx::RenderState::AlphaBlendEnable), 1u);
    // This is the state straight after Init. After a device reset the same stage is expected to
    // hold Modulate instead, so the two checks are not interchangeable.
    EXPECT_EQ(d->GetTextureStageState(0, gfx::StageState::ColorOp), static_cast<uint32_t>(gfx::TextureOp::SelectArg1));
    ASSERT_NE(device->GetFont(), nullptr);
    // A search for part of the name, because the directory in front of the font file differs
    // between systems.
    EXPECT_NE(device->GetFont()->FaceFile().find("LiberationSerif"), std::string::npos);
    device->Shutdown();
    EXPECT_EQ(PublishedDevice(), nullptr);
    EXPECT_EQ(device->GetHWND(), nullptr);
}

TEST_F(DeviceTest, ADeviceThatCannotBeMadeIsReportedOnStandardOutput) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Open(9000, 10));  // a back buffer wider than any surface
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't create Direct 3D device");
    EXPECT_FALSE(Open(0, 10));  // no window of that size
}

TEST_F(DeviceTest, AFullScreenGameOfAnySizeIsLetterboxedWithoutOverflow) {
    // The display less the game's size is halved in 64 bits: a size at the
    // end of the 32-bit range centres the game far off the screen, and its
    // draws land nowhere.
    platform::window::SetFakeDisplaySize(1024, 768);
    // For the width, 1024 - INT32_MIN is 2147484672, too large for 32 bits, while its half,
    // 1073742336, fits again. The second size makes the difference odd, so that the halving has a
    // remainder to drop.
    for (int32_t side : {INT32_MIN, INT32_MIN + 1}) {
        SCOPED_TRACE(side);
        ASSERT_TRUE(Open(side, side, true, false));
        auto image = MakeImage(4, 4, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
        device->BeginFrame();
        // With that offset, position 0 lands at 1073742336, INT32_MAX goes beyond the 32-bit
        // range, and INT32_MIN ends at -1073741312. A sum that wrapped could bring an image back
        // onto the screen.
        for (int32_t at : {0, INT32_MAX, INT32_MIN})
            device->DrawTexture(image->GetTexture(), at, at, 0, 0, 4, 4, 0, 0, 0, 0, 255, 0.0f, 0, 0);
        device->EndFrame();
        // Opposite corners of the 1024 x 768 display, both still black.
        EXPECT_EQ(Pixel(0, 0), 0u);
        EXPECT_EQ(Pixel(1023, 767), 0u);
    }
}

// Frames that cannot be shown in the window make the device useless on a
// display, so Init fails as for any device that cannot be made; headless the
// frames are still composited for whoever reads them.
TEST_F(DeviceTest, InitFailsWhenFramesCannotBeShownOnADisplay) {
    struct Case {
        const char* what;
        gfx::PresenterFailure failure;
        bool opens;
    };
    const Case cases[] = {
        {"a renderer", gfx::PresenterFailure::None, true},
        {"no renderer, headless", gfx::PresenterFailure::AsHeadless, true},
        {"no renderer on a display", gfx::PresenterFailure::AsDisplay, false},
    };
    for (const Case& c : cases) {
        // Set before Open, because the failure strikes while the device is being made.
        gfx::SimulatePresenterFailure(c.failure);
        testing::internal::CaptureStdout();
        const bool opened = Open();
        // Fetching the text also ends the capture. It must happen in every pass, since GoogleTest
        // allows one capture of standard output at a time.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.opens ? "" : "Can't create Direct 3D device") << c.what;
        EXPECT_EQ(opened, c.opens) << c.what;
        if (!c.opens) {
            // The previous row left a working device open, so this also shows that a failed Open
            // does not keep the old device, either here or as the published one.
            EXPECT_EQ(device->GetD3DDevice(), nullptr) << c.what;
            EXPECT_EQ(PublishedDevice(), nullptr) << c.what;
            continue;
        }
        auto image = MakeImage(2, 2, [](int32_t, int32_t) { return 0xFF0000FFu; });
        device->BeginFrame();
        device->DrawImageRotated(image.get(), 3, 4, 0, 0, 255, 0.0f, 0, 0);
        device->EndFrame();
        // A count of one means that this row's Open made a new device, whose presents are counted
        // from zero.
        EXPECT_EQ(device->GetD3DDevice()->PresentCount(), 1u) << c.what;
        EXPECT_EQ(Pixel(3, 4), 0xFF0000FFu) << c.what;
    }
    // Once the renderer can be made the device opens again.
    gfx::SimulatePresenterFailure(gfx::PresenterFailure::None);
    EXPECT_TRUE(Open());
}

TEST_F(DeviceTest, TheFrameLoopBracketsEveryFrameAndEndsWhenTheWindowCloses) {
    ASSERT_TRUE(Open());
    gfx::Device* d = device->GetD3DDevice();
    EXPECT_EQ(engine.RunFrames(3), 3);
    EXPECT_EQ(d->PresentCount(), 3u);
    // Frames are numbered from 0, so the close is posted during the second frame of the next run.
    // That run presents two frames and counts the third one it enters: it returns 3, and the
    // presents go from 3 to 5.
    engine.onFrame = [&](int frame) {
        if (frame == 1) platform::window::PostClose(*device->GetHWND());
    };
    // The close is pumped at the top of the third frame, which then ends before drawing.
    EXPECT_EQ(engine.RunFrames(10), 3);
    EXPECT_TRUE(engine.EndedByGame());
    EXPECT_EQ(d->PresentCount(), 5u);
}

TEST_F(DeviceTest, ClosingTheWindowOrQuittingRequestsTheEndOfTheLoop) {
    ASSERT_TRUE(Open());
    CGame& game = engine.Game();
    for (bool close : {true, false}) {
        // Cleared in each pass, or the request made by the close would make the check of the quit
        // succeed too.
        game.quitRequested = false;
        if (close)
            platform::window::PostClose(*device->GetHWND());
        else
            platform::window::PostQuit();
        // Posting merely queues the message; the game hears of it when the queue is pumped.
        platform::window::PumpMessages();
        EXPECT_TRUE(game.quitRequested) << (close ? "close" : "quit");
    }
}

// Follows Direct3D's order of states: a lost device may not be reset until it reports that it is
// ready for it. BeginFrame does the recovery, EndFrame notices the loss.
TEST_F(DeviceTest, ALostDeviceIsResetOnlyOnceItCanBe) {
    ASSERT_TRUE(Open());
    engine.Game().moviePlaying = true;  // the movie is paused around the reset
    gfx::Device* d = device->GetD3DDevice();
    device->BeginFrame();
    device->EndFrame();
    d->SimulateDeviceLost();
    device->BeginFrame();
    device->EndFrame();  // presenting reports the loss
    device->BeginFrame();  // still lost: nothing is reset
    device->EndFrame();
    EXPECT_EQ(d->ResetCount(), 0u);
    // The drawing helpers must not be told of a loss before a reset is possible, or they would be
    // told again in each waiting frame.
    EXPECT_EQ(device->GetSprite()->LostDeviceCalls(), 0u);
    d->SimulateDeviceNotReset();
    device->BeginFrame();
    EXPECT_EQ(d->ResetCount(), 1u);
    // Sprite, font and line each hold device resources, which they give up before the reset and
    // take back after it. One call of each kind means the pair was neither skipped nor repeated
    // during the lost frames.
    for (auto [lost, reset] : {std::pair{device->GetSprite()->LostDeviceCalls(), device->GetSprite()->ResetDeviceCalls()},
                               std::pair{device->GetFont()->LostDeviceCalls(), device->GetFont()->ResetDeviceCalls()},
                               std::pair{device->GetLine()->LostDeviceCalls(), device->GetLine()->ResetDeviceCalls()}}) {
        EXPECT_EQ(lost, 1u);
        EXPECT_EQ(reset, 1u);
    }
    // The states of a reset device.
    EXPECT_EQ(d->GetRenderState(gfx::RenderState::AlphaRef), 8u);
    EXPECT_EQ(d->GetRenderState(gfx::RenderState::AlphaFunc), static_cast<uint32_t>(gfx::CompareFunc::GreaterEqual));
    EXPECT_EQ(d->GetTextureStageState(0, gfx::StageState::ColorOp), static_cast<uint32_t>(gfx::TextureOp::Modulate));
    EXPECT_EQ(d->GetSamplerState(0, gfx::SamplerState::MagFilter), gfx::TextureFilter::Linear);
    device->EndFrame();
    // Taken after the recovery frame, so the next frame has to add exactly one present to show
    // that drawing goes on as normal.
    const uint32_t presented = d->PresentCount();
    device->BeginFrame();
    device->EndFrame();
    EXPECT_EQ(d->PresentCount(), presented + 1);

    // A driver error ends the recovery without a reset.
    d->SimulateDeviceLost();
    device->BeginFrame();
    device->EndFrame();
    d->SimulateDriverInternalError();
    device->BeginFrame();
    device->EndFrame();
    device->BeginFrame();
    device->EndFrame();
    // Still the single reset from the first recovery, although two whole frames ran after the
    // driver error.
    EXPECT_EQ(d->ResetCount(), 1u);
    engine.Game().moviePlaying = false;
}

// The image is made on the first device and drawn on the second. There is no Shutdown in between,
// so Init has to deal with the device that is still open.
TEST_F(DeviceTest, ASecondInitReplacesWindowAndDeviceAndOldImagesStillDraw) {
    ASSERT_TRUE(Open(64, 48));
    auto image = MakeImage(2, 2, [](int32_t, int32_t) { return 0xFF00FF00u; });
    ASSERT_TRUE(Open(80, 60));
    int32_t w, h;
    device->GetBackBufferSize(w, h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(PublishedDevice(), device->GetD3DDevice());
    device->BeginFrame();
    device->DrawImageRotated(image.get(), 5, 6, 0, 0, 255, 0.0f, 0, 0);
    device->EndFrame();
    EXPECT_EQ(Pixel(5, 6), 0xFF00FF00u);
}

TEST_F(DeviceTest, AFrameLeftOpenByAHaltIsClosedByTheNextBeginFrame) {
    ASSERT_TRUE(Open());
    auto image = MakeImage(2, 2, [](int32_t, int32_t) { return 0xFFFF0000u; });
    device->BeginFrame();
    // Leaves both the sprite and the frame open. BeginFrame has to close the two, or the sprite
    // could not begin again for the draw below.
    device->GetSprite()->Begin(gfx::SpriteAlphaBlend);  // a draw that never got to its End
    // No EndFrame: the next frame starts over.
    device->BeginFrame();
    EXPECT_TRUE(device->DrawImageRotated(image.get(), 1, 1, 0, 0, 255, 0.0f, 0, 0));
    device->EndFrame();
    EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
}

}  // namespace
