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

// Sized shots of a 640 x 480 capture whose output is empty (no file) or whose
// source rectangle is not inside the capture (a file of the output size,
// transparent black: nothing was copied into it). The capture is closed either way.
struct SizedShotCase {
    const char* name;
    int32_t width, height;
    int32_t left, top, right, bottom;
    bool written;
};

class SizedShot : public Capture, public ::testing::WithParamInterface<SizedShotCase> {};

void PrintTo(const SizedShotCase& c, std::ostream* os) { *os << c.name; }

TEST_P(SizedShot, WritesNothingOrNothingOfTheCapture) {
    const SizedShotCase& c = GetParam();
    device->BeginCapture();
    DrawPicture();
    const std::string path = Path("sized.png");
    device->EndCaptureToFileRect(path, c.width, c.height, c.left, c.top, c.right, c.bottom);
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (c.written) {
        ASSERT_TRUE(ReadPngFile(path, w, h, pixels));
        EXPECT_EQ(w, static_cast<uint32_t>(c.width));
        EXPECT_EQ(h, static_cast<uint32_t>(c.height));
        for (uint32_t p : pixels) ASSERT_EQ(p, 0u);
    } else {
        EXPECT_FALSE(FileExists(path));
    }
    gfx::Device* d = device->GetD3DDevice();
    EXPECT_TRUE(d->GetRenderTarget(0) == d->GetBackBuffer());
    device->BeginFrame();
    DrawPicture();
    device->EndFrame();
    EXPECT_EQ(Pixel(1, 1), kMark);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizedShot,
    ::testing::Values(SizedShotCase{"empty", 0, 0, kNotGiven, kNotGiven, kNotGiven, kNotGiven, false},
                      SizedShotCase{"no_width", 0, 240, 0, 0, 320, 240, false},
                      SizedShotCase{"no_height", 320, 0, 0, 0, 320, 240, false},
                      SizedShotCase{"negative_width", -4, 10, kNotGiven, kNotGiven, kNotGiven, kNotGiven, false},
                      SizedShotCase{"past_the_right", 20, 10, 630, 0, 650, 10, true},
                      SizedShotCase{"past_the_bottom", 20, 10, 0, 475, 20, 485, true},
                      SizedShotCase{"left_of_it", 20, 10, -1, 0, 19, 10, true},
                      SizedShotCase{"wholly_outside", 20, 10, 700, 500, 720, 510, true},
                      SizedShotCase{"inverted", 20, 10, 20, 10, 0, 0, true},
                      SizedShotCase{"output_wider_than_the_capture", 700, 8, kNotGiven, kNotGiven, kNotGiven,
                                    kNotGiven, true}),
    [](const ::testing::TestParamInfo<SizedShotCase>& info) { return std::string(info.param.name); });

// The alpha a shot keeps is what source-over compositing leaves in the frame,
// which starts as transparent black: a texel of alpha a under sprite alpha m
// gives k = a m / 255 over what is there (alpha k + d (1 - k), colour
// premultiplied); texels below alpha 8 are dropped. Images are 10 wide, so
// wide rows and their tails are both composited.
struct ShotAlphaCase {
    const char* name;
    bool opaqueBelow;  // the quadrant picture drawn first
    uint32_t texel;
    int32_t alpha;
    int layers;  // how often the sprite is drawn
    uint32_t expected;
};

class ShotAlpha : public Capture, public ::testing::WithParamInterface<ShotAlphaCase> {};

void PrintTo(const ShotAlphaCase& c, std::ostream* os) { *os << c.name; }

TEST_P(ShotAlpha, IsTheAlphaCompositingLeft) {
    const ShotAlphaCase& c = GetParam();
    auto sprite = MakeImage(10, 2, [&](int32_t, int32_t) { return c.texel; });
    auto draw = [&] {
        if (c.opaqueBelow) DrawPicture();
        for (int i = 0; i < c.layers; ++i) device->DrawImageRotated(sprite.get(), 100, 50, 0, 0, c.alpha, 0.0f, 0, 0);
    };
    device->BeginCapture();
    draw();
    CaptureBitmap bitmap;
    device->EndCaptureToBitmap(100, 50, 10, 2, bitmap);
    ASSERT_NE(bitmap.bits, nullptr);
    const auto* p = reinterpret_cast<const uint32_t*>(bitmap.bits.get());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(p[i], c.expected) << "pixel " << i;

    device->BeginCapture();
    draw();
    device->EndCaptureToFile(Path("alpha.png"));
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadPngFile(Path("alpha.png"), w, h, pixels));
    ASSERT_EQ(w, 640u);
    for (int32_t y = 50; y < 52; ++y)
        for (int32_t x = 100; x < 110; ++x) EXPECT_EQ(pixels[y * 640 + x], c.expected) << x << ", " << y;
    EXPECT_EQ(pixels[49 * 640 + 100], c.opaqueBelow ? kQuadrant[0] : 0u);  // beside the sprite
}

// Texel 0x80C06020 premultiplied: A 128, R 96, G 48, B 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotAlpha,
    ::testing::Values(ShotAlphaCase{"half_over_nothing", false, 0x80C06020u, 255, 1, 0x80603010u},
                      ShotAlphaCase{"half_under_half_sprite_alpha", false, 0x80C06020u, 128, 1, 0x40301808u},
                      ShotAlphaCase{"half_over_half", false, 0x80C06020u, 255, 2, 0xC0904818u},
                      ShotAlphaCase{"half_over_opaque", true, 0x80C06020u, 255, 1, 0xFF684028u},
                      ShotAlphaCase{"below_the_alpha_test", false, 0x07FFFFFFu, 255, 1, 0u},
                      ShotAlphaCase{"below_the_alpha_test_over_opaque", true, 0x07FFFFFFu, 255, 1, 0xFF102030u},
                      ShotAlphaCase{"opaque_under_sprite_alpha", false, 0xFFC06020u, 51, 1, 0x33261306u}),
    [](const ::testing::TestParamInfo<ShotAlphaCase>& info) { return std::string(info.param.name); });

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
