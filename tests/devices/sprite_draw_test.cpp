#include "device_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

namespace gfx = platform::gfx;
using devices_test::DeviceTest;
using devices_test::ImagePtr;

// Texel (x, y) of the probe images: opaque, and unique.
uint32_t Marked(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x); }

class SpriteDraw : public DeviceTest {
protected:
    void Frame(const std::function<void()>& draws) {
        device->BeginFrame();
        draws();
        device->EndFrame();
    }
};

TEST_F(SpriteDraw, TheSourceRectangleLandsAtThePlacementOfTheClosedForm) {
    ASSERT_TRUE(Open(96, 64));
    auto image = MakeImage(16, 8, Marked);
    gfx::Texture* t = image->GetTexture();

    // Angle 0, hotspot and pivot 0: the rectangle's top-left lands at (x, y).
    Frame([&] { device->DrawTexture(t, 0, 0, 4, 2, 6, 3, 20, 10, 0, 0, 255, 0.0f, 0, 0); });
    EXPECT_EQ(Pixel(20, 10), Marked(4, 2));
    EXPECT_EQ(Pixel(25, 12), Marked(9, 4));
    EXPECT_EQ(Pixel(26, 12), 0u);
    EXPECT_EQ(Pixel(19, 10), 0u);

    // A hotspot moves the rectangle by it (the pivot at 0 stays at (x, y)).
    Frame([&] { device->DrawTexture(t, 3, 1, 0, 0, 4, 4, 20, 10, 0, 0, 255, 0.0f, 0, 0); });
    EXPECT_EQ(Pixel(23, 11), Marked(0, 0));

    // Scale 2 with pivot = hotspot: the rectangle grows from its top-left.
    Frame([&] { device->DrawTextureEx(t, 5, 2, 0, 0, 4, 4, 20, 10, 0, 0, 2.0f, 2.0f, 5, 2, 255, 0.0f, 5, 2); });
    EXPECT_EQ(Pixel(20, 10), Marked(0, 0));
    EXPECT_EQ(Pixel(27, 17), Marked(3, 3));
    EXPECT_EQ(Pixel(28, 17), 0u);
    EXPECT_EQ(Pixel(19, 10), 0u);

    // A quarter turn (positive: clockwise) about the pivot: the texel right of
    // the pivot's lands below the pivot's.
    Frame([&] { device->DrawTexture(t, 0, 0, 0, 0, 16, 8, 40, 30, 0, 0, 255, 90.0f, 5, 3); });
    EXPECT_EQ(Pixel(39, 30), Marked(5, 3));
    EXPECT_EQ(Pixel(39, 31), Marked(6, 3));
    EXPECT_EQ(Pixel(38, 30), Marked(5, 4));

    // The image draws use the image's offset pair as the hotspot.
    image->SetSize(2, 1);
    Frame([&] { device->DrawImageRotated(image.get(), 30, 20, 0, 0, 255, 0.0f, 0, 0); });
    EXPECT_EQ(Pixel(32, 21), Marked(0, 0));
    Frame([&] { device->DrawImageEx(image.get(), 30, 20, 0, 0, 1.0f, 1.0f, 0, 0, 255, 0.0f, 0, 0); });
    EXPECT_EQ(Pixel(32, 21), Marked(0, 0));
}

// Source sizes past the texture are cut to it, also when the corner plus the
// size is past int32 (where a 32-bit sum wrapped to an empty rectangle).
TEST_F(SpriteDraw, AHugeSourceSizeIsCutToTheTexture) {
    ASSERT_TRUE(Open(96, 64));
    auto image = MakeImage(16, 8, Marked);
    gfx::Texture* t = image->GetTexture();
    for (int32_t size : {12, INT32_MAX}) {
        SCOPED_TRACE(size);
        Frame([&] { device->DrawTexture(t, 0, 0, 4, 2, size, size, 20, 10, 0, 0, 255, 0.0f, 0, 0); });
        EXPECT_EQ(Pixel(20, 10), Marked(4, 2));
        EXPECT_EQ(Pixel(31, 15), Marked(15, 7));
        EXPECT_EQ(Pixel(32, 10), 0u);
        EXPECT_EQ(Pixel(20, 16), 0u);
        Frame([&] { device->DrawTextureMatrix(t, 4, 2, size, size, gfx::Translation(20, 10, 0), 255); });
        EXPECT_EQ(Pixel(20, 10), Marked(4, 2));
        EXPECT_EQ(Pixel(31, 15), Marked(15, 7));
    }
    // A corner far out draws nothing.
    Frame([&] { device->DrawTexture(t, 0, 0, INT32_MAX - 2, 0, 8, 8, 20, 10, 0, 0, 255, 0.0f, 0, 0); });
    EXPECT_EQ(Pixel(20, 10), 0u);
}

// Coordinates at the ends of int32 plus the letterbox offset, the text extent,
// an offset pair or a pivot: nothing lands on the screen, and no sum wraps.
TEST_F(SpriteDraw, CoordinatesAtTheEndsOfInt32DrawNothing) {
    platform::window::SetFakeDisplaySize(1920, 1080);
    ASSERT_TRUE(Open(1024, 768, true, false));
    auto image = MakeImage(4, 4, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    image->SetSize(INT32_MAX, INT32_MAX);
    constexpr int32_t kFar = INT32_MAX - 1;
    Frame([&] {
        EXPECT_TRUE(device->DrawImageRotated(image.get(), kFar, kFar, 0, 0, 255, 0.0f, INT32_MIN, INT32_MIN));
        EXPECT_TRUE(device->DrawImageEx(image.get(), kFar, kFar, 0, 0, 1.0f, 1.0f, INT32_MIN, 0, 255, 0.0f, 0, 0));
        EXPECT_TRUE(device->DrawTexture(image->GetTexture(), INT32_MIN, INT32_MIN, 0, 0, 4, 4, 0, 0, 0, 0, 255, 0.0f,
                                        INT32_MAX, INT32_MAX));
        EXPECT_TRUE(device->DrawText("far", 0xFFFFFFFFu, kFar, kFar, 0, 0));
        device->Draw3D(image.get(), kFar, kFar, 4, 4, 0);
        device->Draw3DBox(image.get(), kFar, kFar, 4, 4, 0, 0, 0, 0);
        device->Draw3DQuad(image.get(), kFar, kFar, 0, 0, 0);
    });
    for (int32_t y = 0; y < 1080; ++y)
        for (int32_t x = 0; x < 1920; ++x) ASSERT_EQ(Pixel(x, y), 0u) << x << ", " << y;
}

// Where a mark drawn "at" (10, 10) by each kind of draw lands in a letterboxed
// full screen (offsets 448, 156).
struct LetterboxCase {
    const char* draw;
    bool offset;
};

class Letterbox : public SpriteDraw, public ::testing::WithParamInterface<LetterboxCase> {};

void PrintTo(const LetterboxCase& c, std::ostream* os) { *os << c.draw; }

TEST_P(Letterbox, EachDrawAddsTheOffsetAsDesigned) {
    platform::window::SetFakeDisplaySize(1920, 1080);
    ASSERT_TRUE(Open(1024, 768, true, false));
    auto image = MakeImage(4, 4, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    gfx::Texture* t = image->GetTexture();
    const std::string draw = GetParam().draw;
    Frame([&] {
        if (draw == "DrawImageRotated") device->DrawImageRotated(image.get(), 10, 10, 0, 0, 255, 0.0f, 0, 0);
        if (draw == "DrawImageEx") device->DrawImageEx(image.get(), 10, 10, 0, 0, 1.0f, 1.0f, 0, 0, 255, 0.0f, 0, 0);
        if (draw == "DrawTexture") device->DrawTexture(t, 0, 0, 0, 0, 4, 4, 10, 10, 0, 0, 255, 0.0f, 0, 0);
        if (draw == "DrawTextureEx")
            device->DrawTextureEx(t, 0, 0, 0, 0, 4, 4, 10, 10, 0, 0, 1.0f, 1.0f, 0, 0, 255, 0.0f, 0, 0);
        if (draw == "DrawTextureMatrix") device->DrawTextureMatrix(t, 0, 0, 4, 4, gfx::Translation(10, 10, 0), 255);
        if (draw == "DrawLine") device->DrawLine(10.5f, 10.5f, 13.5f, 10.5f, 0xFFFFFFFFu);
    });
    const bool offset = GetParam().offset;
    EXPECT_EQ(Pixel(offset ? 458 : 10, offset ? 166 : 10), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(offset ? 10 : 458, offset ? 10 : 166), 0u);
}

INSTANTIATE_TEST_SUITE_P(Draws, Letterbox,
                         ::testing::Values(LetterboxCase{"DrawImageRotated", true}, LetterboxCase{"DrawImageEx", false},
                                           LetterboxCase{"DrawTexture", true}, LetterboxCase{"DrawTextureEx", true},
                                           LetterboxCase{"DrawTextureMatrix", true}, LetterboxCase{"DrawLine", false}),
                         [](const ::testing::TestParamInfo<LetterboxCase>& info) { return std::string(info.param.draw); });

TEST_F(SpriteDraw, TextIsDrawnAtTheLetterboxOffsetInTheEngineColour) {
    platform::window::SetFakeDisplaySize(1920, 1080);
    ASSERT_TRUE(Open(1024, 768, true, false));
    Frame([&] { EXPECT_TRUE(device->DrawText("FPS: 60", 0xFF00FFFFu, 0, 0, 0, 0)); });  // yellow: R, G 255
    int inside = 0, outside = 0;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 600; ++x) {
            const uint32_t p = Pixel(x, y);
            if (x >= 448 && y >= 156) {
                inside += p != 0;
                EXPECT_EQ(p & 0xFF, 0u) << "no blue in yellow";
            } else {
                outside += p != 0;
            }
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    Frame([&] { EXPECT_FALSE(device->DrawText("", 0xFFFFFFFFu, 0, 0, 0, 0)); });
}

TEST_F(SpriteDraw, OnlyTheLowEightBitsOfTheAlphaCount) {
    ASSERT_TRUE(Open());
    auto image = MakeImage(4, 4, [](int32_t, int32_t) { return 0xFFFF8040u; });
    uint32_t drawn[3];
    const int32_t alphas[3] = {300, 44, 255};
    for (int i = 0; i < 3; ++i) {
        Frame([&] { device->DrawImageRotated(image.get(), 0, 0, 0, 0, alphas[i], 0.0f, 0, 0); });
        drawn[i] = Pixel(1, 1);
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_NE(drawn[0], drawn[2]);
    EXPECT_EQ(drawn[1] >> 24, 44u);
}

TEST_F(SpriteDraw, ImageDrawsShowTheWholePowerOfTwoTextureWithItsClearPadding) {
    ASSERT_TRUE(Open());
    auto image = MakeImage(3, 3, [](int32_t, int32_t) { return 0xFF0000FFu; });  // texture 4 x 4
    Frame([&] { device->DrawImageRotated(image.get(), 0, 0, 0, 0, 255, 0.0f, 0, 0); });
    EXPECT_EQ(Pixel(2, 2), 0xFF0000FFu);
    EXPECT_EQ(Pixel(3, 3), 0u);
}

}  // namespace
