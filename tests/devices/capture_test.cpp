#include "device_test_support.h"

#include "support/picture_files.h"

#include <gtest/gtest.h>

namespace {

namespace gfx = platform::gfx;
using devices_test::DeviceTest;

constexpr int32_t kNotGiven = 9999999;

using testing_support::FileExists;
using testing_support::ReadPngFile;

// A 640 x 480 game whose capture shows four quadrants of 320 x 240 in four
// colours, with a marked pixel at (1, 1).
class Capture : public DeviceTest {
protected:
    static constexpr uint32_t kQuadrant[4] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
    static constexpr uint32_t kMark = 0xFFFF00FFu;

    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_TRUE(Open(640, 480));
        picture = MakeImage(640, 480, [](int32_t x, int32_t y) {
            if (x == 1 && y == 1) return kMark;
            return kQuadrant[(y >= 240 ? 2 : 0) + (x >= 320 ? 1 : 0)];
        });
    }
    void DrawPicture() { device->DrawImageRotated(picture.get(), 0, 0, 0, 0, 255, 0.0f, 0, 0); }
    std::string Path(const char* name) const { return engine.GameDir() + "/" + name; }

    devices_test::ImagePtr picture;
};

TEST_F(Capture, TheWholeCaptureBecomesAPngOfTheWindowSizeAndTheTargetComesBack) {
    device->BeginCapture();
    DrawPicture();
    device->BeginCapture();  // a second begin changes nothing: the drawing stays
    device->EndCaptureToFile(Path("shot.png"));
    uint32_t w, h;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadPngFile(Path("shot.png"), w, h, pixels));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(pixels[1 * 640 + 1], kMark);
    EXPECT_EQ(pixels[479 * 640 + 639], kQuadrant[3]);
    // Frames go to the back buffer again.
    device->BeginFrame();
    DrawPicture();
    device->EndFrame();
    EXPECT_EQ(Pixel(1, 1), kMark);
    // Without an open capture the ends do nothing.
    device->EndCaptureToFile(Path("none.png"));
    EXPECT_FALSE(FileExists(Path("none.png")));
}

TEST_F(Capture, ASizedShotCopiesTheTopLeftUnscaledOrScalesTheGivenRectangle) {
    uint32_t w, h;
    std::vector<uint32_t> pixels;
    device->BeginCapture();
    DrawPicture();
    device->EndCaptureToFileRect(Path("top_left.png"), 320, 240, kNotGiven, kNotGiven, kNotGiven, kNotGiven);
    ASSERT_TRUE(ReadPngFile(Path("top_left.png"), w, h, pixels));
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);
    EXPECT_EQ(pixels[1 * 320 + 1], kMark);
    EXPECT_EQ(pixels[239 * 320 + 319], kQuadrant[0]);

    device->BeginCapture();
    DrawPicture();
    device->EndCaptureToFileRect(Path("half.png"), 320, 240, 0, 0, 640, 480);
    ASSERT_TRUE(ReadPngFile(Path("half.png"), w, h, pixels));
    ASSERT_EQ(w, 320u);
    EXPECT_EQ(pixels[60 * 320 + 80], kQuadrant[0]);
    EXPECT_EQ(pixels[60 * 320 + 240], kQuadrant[1]);
    EXPECT_EQ(pixels[180 * 320 + 80], kQuadrant[2]);
    EXPECT_EQ(pixels[180 * 320 + 240], kQuadrant[3]);

    // An output beyond 1024 x 1024 writes nothing.
    device->BeginCapture();
    device->EndCaptureToFileRect(Path("big.png"), 1025, 10, kNotGiven, kNotGiven, kNotGiven, kNotGiven);
    EXPECT_FALSE(FileExists(Path("big.png")));
}

TEST_F(Capture, TheBitmapHoldsTheRectangleBottomRowFirst) {
    device->BeginCapture();
    DrawPicture();
    // Mark (10..12, 20) and (10..12, 21) apart through a second picture.
    auto rows = MakeImage(3, 2, [](int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(y * 16 + x); });
    device->DrawImageRotated(rows.get(), 10, 20, 0, 0, 255, 0.0f, 0, 0);
    CaptureBitmap bitmap;
    device->EndCaptureToBitmap(10, 20, 3, 2, bitmap);
    ASSERT_NE(bitmap.bits, nullptr);
    EXPECT_EQ(bitmap.width, 3);
    EXPECT_EQ(bitmap.height, 2);
    EXPECT_EQ(bitmap.widthBytes, 12);
    EXPECT_EQ(bitmap.planes, 1);
    EXPECT_EQ(bitmap.bitsPixel, 32);
    const auto* p = reinterpret_cast<const uint32_t*>(bitmap.bits.get());
    EXPECT_EQ(p[0], 0xFF000010u);  // row 21, column 10
    EXPECT_EQ(p[2], 0xFF000012u);
    EXPECT_EQ(p[3], 0xFF000000u);  // row 20, column 10
}

TEST_F(Capture, RectanglesNoTextureCanHoldGiveAnEmptyBitmapAndCloseTheCapture) {
    for (auto [width, height] : {std::pair{0, 10}, std::pair{10, -3}, std::pair{9000, 10}}) {
        device->BeginCapture();
        CaptureBitmap bitmap;
        device->EndCaptureToBitmap(0, 0, width, height, bitmap);
        EXPECT_EQ(bitmap.bits, nullptr);
        EXPECT_EQ(bitmap.width, 0);
    }
    // A rectangle outside the capture gives black, also where its corner plus
    // its size is past int32.
    for (auto [x, y] : {std::pair{700, 0}, std::pair{INT32_MAX - 1, 0}, std::pair{0, INT32_MAX - 1}}) {
        device->BeginCapture();
        DrawPicture();
        CaptureBitmap outside;
        device->EndCaptureToBitmap(x, y, 2, 2, outside);
        ASSERT_NE(outside.bits, nullptr);
        EXPECT_EQ(outside.width, 2);
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(outside.bits.get())[0], 0u);
    }
    // The frames after it draw to the back buffer.
    device->BeginFrame();
    DrawPicture();
    device->EndFrame();
    EXPECT_EQ(Pixel(1, 1), kMark);
}

TEST_F(Capture, ACaptureLeftOpenByAHaltIsClosedByTheNextFrame) {
    device->BeginCapture();
    DrawPicture();
    // The halt skipped the end; the next frame begins.
    device->BeginFrame();
    DrawPicture();
    device->EndFrame();
    EXPECT_EQ(Pixel(1, 1), kMark);
    device->EndCaptureToFile(Path("late.png"));
    EXPECT_FALSE(FileExists(Path("late.png")));
}

TEST_F(Capture, ShuttingDownAbandonsAnOpenCaptureAndTheNextDeviceDrawsToItsOwnBackBuffer) {
    device->BeginCapture();
    DrawPicture();
    gfx::Ref<gfx::Surface> capture = device->GetD3DDevice()->GetRenderTarget(0);
    ASSERT_FALSE(capture == device->GetD3DDevice()->GetBackBuffer());
    device->Shutdown();
    // Nothing but this test holds the capture any more.
    capture->AddRef();
    EXPECT_EQ(capture->Release(), 1u);
    capture.Reset();

    ASSERT_TRUE(Open(640, 480));
    gfx::Device* d = device->GetD3DDevice();
    device->BeginFrame();
    EXPECT_TRUE(d->GetRenderTarget(0) == d->GetBackBuffer());
    DrawPicture();
    device->EndFrame();
    EXPECT_EQ(Pixel(1, 1), kMark);
    // A capture opens and ends as usual on the new device.
    device->BeginCapture();
    DrawPicture();
    device->EndCaptureToFile(Path("after.png"));
    EXPECT_TRUE(FileExists(Path("after.png")));
    EXPECT_TRUE(d->GetRenderTarget(0) == d->GetBackBuffer());
}

TEST_F(DeviceTest, TheCameraDistanceStopsShrinkingBelowHalf) {
    ASSERT_TRUE(Open());
    device->MoveCamera(0.0f, 0.0f, -9.9f);
    EXPECT_NEAR(device->CameraDistance(), 0.6f, 1e-5f);
    device->MoveCamera(0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(device->CameraDistance(), -0.4f, 1e-5f);
    device->MoveCamera(0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(device->CameraDistance(), -0.4f, 1e-5f);
    device->MoveCamera(0.25f, -0.5f, 1.0f);
    EXPECT_NEAR(device->CameraDistance(), 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(device->CameraAngleA(), 0.25f);
    EXPECT_FLOAT_EQ(device->CameraAngleB(), 0.9424778f - 0.5f);
    device->SetCameraMode(true);
    EXPECT_TRUE(device->GetCameraMode());
}

TEST_F(DeviceTest, TheThreeDimensionalViewDrawsOutsideTheViewVolume) {
    ASSERT_TRUE(Open());
    auto image = MakeImage(8, 8, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    device->BeginFrame();
    device->Draw3D(image.get(), 10, 10, 8, 8, 0);
    device->Draw3DBox(image.get(), 10, 10, 8, 8, 1, 0, 0, 0);
    device->Draw3DQuad(image.get(), 10, 10, 0, 0, 2);
    device->EndFrame();
    gfx::Device* d = device->GetD3DDevice();
    EXPECT_EQ(d->GetRenderState(gfx::RenderState::FillMode), static_cast<uint32_t>(gfx::FillMode::Solid));
    EXPECT_EQ(d->GetTexture(0), nullptr);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(Pixel(x, y), 0u);
}

}  // namespace
