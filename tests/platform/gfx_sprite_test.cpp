/*
 * Draws small generated textures through a sprite into a software device's target and compares the
 * pixels with values worked out in the tests. Many tests use DrawOnce, which runs a full clear,
 * scene and sprite sequence, then read the target with Pixel, where colours lie premultiplied by
 * alpha. DrawBusyFrame renders one large frame under a chosen thread count and loop kind, settings
 * that outlive the frame and must be put back by its caller. The matrix test needs no device: it
 * pins the conventions that the expected positions elsewhere rest on.
 */
#include "platform/gfx/sprite.h"

#include "platform/gfx/span_kernels.h"
#include "platform/gfx/worker_pool.h"
#include "gfx_test_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

namespace gfx = platform::gfx;
using gfx::Result;
using gfx_test::MakeTexture;
using gfx_test::TestDevice;

constexpr float kPi = 3.14159265358979f;

// Draws the texture once with the transform, on a target cleared to `clear`.
void DrawOnce(TestDevice& d, gfx::Texture* t, const gfx::Matrix& m, uint32_t alpha = 255,
              uint32_t clear = 0, const gfx::Rect* source = nullptr) {
    // A failed ASSERT returns from DrawOnce alone; the calling test runs on and reads whatever the
    // target holds. The sprite's Begin and End are nested inside the device's scene.
    ASSERT_EQ(d.device->Clear(gfx::ClearTarget, clear, 1.0f, 0), Result::Ok);
    ASSERT_EQ(d.device->BeginScene(), Result::Ok);
    auto sprite = gfx::CreateSprite(*d.device);
    ASSERT_EQ(sprite->Begin(gfx::SpriteAlphaBlend), Result::Ok);
    sprite->SetTransform(m);
    // The shift binds tighter than |, so alpha 128 gives 0x80FFFFFF. Keep alpha within 0 to 255;
    // higher bits would be shifted out.
    ASSERT_EQ(sprite->Draw(t, source, nullptr, nullptr, alpha << 24 | 0xFFFFFF), Result::Ok);
    ASSERT_EQ(sprite->End(), Result::Ok);
    ASSERT_EQ(d.device->EndScene(), Result::Ok);
}

uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// The 16 x 16 texels take the alphas 0 to 255 once each, so a single draw covers both sides of the
// cut-off at 8.
TEST(GfxSprite, AnUnscaledDrawAtWholePixelsCopiesTexelsAndDropsAlphaBelowEight) {
    TestDevice d;
    ASSERT_TRUE(d.device);
    // Texel alpha x * 16 + y, colour red 200: premultiplied exactly by the copy.
    auto t = MakeTexture(16, 16, [](uint32_t x, uint32_t y) { return (x * 16 + y) << 24 | 200u << 16; });
    DrawOnce(d, t.Get(), gfx::Translation(10, 5, 0));
    for (uint32_t x = 0; x < 16; ++x)
        for (uint32_t y = 0; y < 16; ++y) {
            const uint32_t a = x * 16 + y;
            // Over a target cleared to 0, a blended pixel is just the premultiplied source. Adding
            // 127 before dividing rounds to nearest: alpha 100 gives (20000 + 127) / 255 = 78.
            const uint32_t expected = a < 8 ? 0 : (a << 24 | ((200 * a + 127) / 255) << 16);
            const uint32_t got = d.Pixel(10 + static_cast<int>(x), 5 + static_cast<int>(y));
            EXPECT_EQ(got >> 24, expected >> 24) << x << "," << y;
            EXPECT_NEAR(Channel(got, 16), Channel(expected, 16), 1) << x << "," << y;
        }
    EXPECT_EQ(d.Pixel(9, 5), 0u);
    EXPECT_EQ(d.Pixel(26, 5), 0u);
}

TEST(GfxSprite, TheSpriteAlphaMasksTexelsOverWhatIsThere) {
    TestDevice d;
    auto t = MakeTexture(4, 4, [](uint32_t, uint32_t) { return 0x80C06020u; });  // alpha 128
    const uint32_t background = 0xFF1040F0u;
    for (uint32_t m : {255u, 128u, 44u}) {
        DrawOnce(d, t.Get(), gfx::Identity(), m, background);
        // result = src * srcA * m + dst * (1 - srcA * m), per colour channel
        const double k = 128.0 / 255 * m / 255;
        // With m = 128, k is about 0.252, so blue should come to 32 * 0.252 + 240 * 0.748, about
        // 187.6.
        const uint32_t got = d.Pixel(1, 1);
        const int src[3] = {0x20, 0x60, 0xC0}, dst[3] = {0xF0, 0x40, 0x10};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(got, 8 * c), src[c] * k + dst[c] * (1 - k), 1.0) << "alpha " << m << " channel " << c;
        EXPECT_EQ(got >> 24, 255u);
    }
}

TEST(GfxSprite, ScaledDrawsSampleBilinearlyWithClampedEdges) {
    TestDevice d;
    // Two texels: black and white (opaque).
    auto t = MakeTexture(2, 1, [](uint32_t x, uint32_t) { return x ? 0xFFFFFFFFu : 0xFF000000u; });
    DrawOnce(d, t.Get(), gfx::Multiply(gfx::Scaling(4, 4, 1), gfx::Translation(8, 8, 0)));
    // 8 pixels wide: centres map to u = 0.125, 0.375, ... 1.875.
    const uint32_t expected[8] = {0, 0, 32, 96, 159, 223, 255, 255};
    // Taking half a texel from u gives the weight of white: column 2 has u = 0.625, so 0.125 * 255
    // is about 32. The first two and last two centres lie beyond the texel centres at 0.5 and 1.5
    // and clamp to plain black or white.
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(Channel(d.Pixel(8 + x, 9), 0), expected[x], 1) << x;
    for (int y = 8; y < 12; ++y) EXPECT_EQ(d.Pixel(8, y), 0xFF000000u) << "clamped edge row " << y;
    EXPECT_EQ(d.Pixel(7, 9), 0u);
    EXPECT_EQ(d.Pixel(16, 9), 0u);
    EXPECT_EQ(d.Pixel(8, 12), 0u);
}

// Every pixel of a scaled draw against bilinear sampling worked out here, in
// doubles: texel centres on pixel centres, edges clamped.
TEST(GfxSprite, ScaledDrawsSampleEveryPixelFromTheNearestFourTexels) {
    TestDevice d;
    const uint32_t w = 13, h = 9;
    auto texel = [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 19 % 256) << 16 | (y * 27 % 256) << 8 | ((x * y * 7) % 256); };
    auto t = MakeTexture(w, h, texel);
    // In turn: a fractional scale and offset, a mirrored draw reaching from column 40 back to 14,
    // and one that starts above and left of the target.
    const struct {
        float sx, sy, tx, ty;
    } cases[] = {{1.5f, 0.75f, 3.0f, 2.25f}, {-2.0f, 1.25f, 40.0f, 30.0f}, {2.5f, 2.5f, -10.0f, -1.5f}};
    for (const auto& c : cases) {
        ASSERT_EQ(d.device->Clear(gfx::ClearTarget, 0, 1.0f, 0), Result::Ok);
        ASSERT_EQ(d.device->BeginScene(), Result::Ok);
        auto sprite = gfx::CreateSprite(*d.device);
        ASSERT_EQ(sprite->Begin(0), Result::Ok);  // no blending: the pixels are the samples
        sprite->SetTransform(gfx::Multiply(gfx::Scaling(c.sx, c.sy, 1), gfx::Translation(c.tx, c.ty, 0)));
        ASSERT_EQ(sprite->Draw(t.Get(), nullptr, nullptr, nullptr, 0xFFFFFFFFu), Result::Ok);
        ASSERT_EQ(sprite->End(), Result::Ok);
        ASSERT_EQ(d.device->EndScene(), Result::Ok);
        int drawn = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // Runs the transform backwards from the pixel centre. In the mirrored case column
                // 39 gives u = (39.5 - 40) / -2 = 0.25, inside the first texel.
                const double u = (x + 0.5 - c.tx) / c.sx, v = (y + 0.5 - c.ty) / c.sy;
                // In the first case column 22 gives u = 19.5 / 1.5 = 13, exactly the right edge.
                // Skipping it keeps the test independent of which edge pixels a draw covers.
                if (u <= 0 || u >= w || v <= 0 || v >= h) continue;  // centre outside the quad, or on its edge
                ++drawn;
                const double fx = u - 0.5, fy = v - 0.5;
                const double x0 = std::floor(fx), y0 = std::floor(fy);
                // Clamping is done on doubles, before the cast: x0 can be -1 at the left edge,
                // which no uint32_t can hold.
                auto at = [&](double tx, double ty, int shift) {
                    const uint32_t cx = static_cast<uint32_t>(std::clamp(tx, 0.0, w - 1.0));
                    const uint32_t cy = static_cast<uint32_t>(std::clamp(ty, 0.0, h - 1.0));
                    return static_cast<double>(Channel(texel(cx, cy), shift));
                };
                for (int shift : {0, 8, 16}) {
                    const double top = at(x0, y0, shift) * (x0 + 1 - fx) + at(x0 + 1, y0, shift) * (fx - x0);
                    const double bottom = at(x0, y0 + 1, shift) * (x0 + 1 - fx) + at(x0 + 1, y0 + 1, shift) * (fx - x0);
                    const double expected = top * (y0 + 1 - fy) + bottom * (fy - y0);
                    ASSERT_NEAR(Channel(d.Pixel(x, y), shift), expected, 2.0)
                        << "scale " << c.sx << " x " << c.sy << " pixel " << x << "," << y;
                }
            }
        // Keeps the loop from passing by skipping everything; the smallest draw, the first case,
        // compares 19 * 7 = 133 pixels.
        EXPECT_GT(drawn, 100);
    }
}

TEST(GfxSprite, AQuarterTurnMovesTexelsExactly) {
    TestDevice d;
    // Blue holds a different number from 1 to 8 in each texel, so a misplaced texel can't pass for
    // its neighbour.
    auto t = MakeTexture(4, 2, [](uint32_t x, uint32_t y) { return 0xFF000000u | (y * 4 + x + 1); });
    // (u, v) -> (-v, u) + (20, 10): texel (x, y) lands on pixel (19 - y, 10 + x).
    DrawOnce(d, t.Get(), gfx::Multiply(gfx::RotationZ(kPi / 2), gfx::Translation(20, 10, 0)));
    for (uint32_t x = 0; x < 4; ++x)
        for (uint32_t y = 0; y < 2; ++y)
            EXPECT_EQ(d.Pixel(19 - static_cast<int>(y), 10 + static_cast<int>(x)), 0xFF000000u | (y * 4 + x + 1))
                << x << "," << y;
    EXPECT_EQ(d.Pixel(20, 10), 0u);
    EXPECT_EQ(d.Pixel(17, 10), 0u);
    EXPECT_EQ(d.Pixel(19, 14), 0u);
}

TEST(GfxSprite, SourceRectanglesNeverReachNeighbouringTexels) {
    TestDevice d;
    // A red 2 x 2 cell next to green texels of the same atlas.
    auto atlas = MakeTexture(4, 2, [](uint32_t x, uint32_t) { return x < 2 ? 0xFFFF0000u : 0xFF00FF00u; });
    const gfx::Rect red{0, 0, 2, 2};
    for (const gfx::Matrix& m : {gfx::Multiply(gfx::Scaling(3.5f, 3.5f, 1), gfx::Translation(4, 4, 0)),
                                 gfx::Multiply(gfx::RotationZ(0.3f), gfx::Translation(20, 4, 0))}) {
        DrawOnce(d, atlas.Get(), m, 255, 0, &red);
        // At scale 3.5 column 10 samples u = 1.857. Clamping to the texture's edge instead of the
        // rectangle's would mix in about 36% of green texel 2.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) ASSERT_EQ(Channel(d.Pixel(x, y), 8), 0u) << x << "," << y;
    }
}

TEST(GfxSprite, DegenerateOrFarPlacementsDrawNothingAndNeverFail) {
    TestDevice d;
    auto t = MakeTexture(4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    const float inf = std::numeric_limits<float>::infinity();
    // In order: no area, a NaN scale, an infinite offset, an offset beyond the 32-bit integer
    // range, and a quad 4e-6 pixels wide that holds no pixel centre.
    const gfx::Matrix cases[] = {
        gfx::Scaling(0, 1, 1),
        gfx::Scaling(std::nanf(""), 1, 1),
        gfx::Translation(inf, 0, 0),
        gfx::Translation(-3e9f, 2e9f, 0),
        gfx::Multiply(gfx::Scaling(1e-6f, 1e-6f, 1), gfx::Translation(10, 10, 0)),
    };
    for (const gfx::Matrix& m : cases) {
        // DrawOnce also asserts that Draw and End return Ok, so a placement that shows nothing
        // still counts as success.
        DrawOnce(d, t.Get(), m);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) ASSERT_EQ(d.Pixel(x, y), 0u);
    }
    // Partly outside the target: the part inside is drawn.
    DrawOnce(d, t.Get(), gfx::Multiply(gfx::Scaling(40, 40, 1), gfx::Translation(-70, -70, 0)));
    EXPECT_EQ(d.Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(d.Pixel(63, 47), 0xFFFFFFFFu);
}

TEST(GfxSprite, BeginWhileBegunAndEndWhileEndedFailWithoutHarm) {
    TestDevice d;
    auto sprite = gfx::CreateSprite(*d.device);
    EXPECT_EQ(sprite->End(), Result::InvalidCall);
    EXPECT_EQ(sprite->Begin(gfx::SpriteAlphaBlend), Result::Ok);
    // Begin does not nest: the refused call leaves the sprite begun, and the single End below
    // closes it.
    EXPECT_EQ(sprite->Begin(gfx::SpriteAlphaBlend), Result::InvalidCall);
    EXPECT_TRUE(sprite->IsBegun());
    EXPECT_EQ(sprite->End(), Result::Ok);
    EXPECT_FALSE(sprite->IsBegun());
    auto t = MakeTexture(1, 1, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    EXPECT_EQ(sprite->Draw(t.Get(), nullptr, nullptr, nullptr, 0xFFFFFFFFu), Result::InvalidCall);
}

// A frame of many draws (unscaled, scaled and turned), with one thread or
// several, with the vector loops or the plain ones.
std::vector<uint32_t> DrawBusyFrame(int threads, bool vectorLoops = true) {
    gfx::SetDrawThreads(threads);
    gfx::detail::UseVectorKernels(vectorLoops);
    TestDevice d(640, 480);
    auto t = MakeTexture(200, 150, [](uint32_t x, uint32_t y) {
        const uint32_t a = (x * 7 + y * 3) % 256;
        return a << 24 | ((x * a / 255) & 0xFF) << 16 | ((y * a / 255) & 0xFF) << 8 | (a / 2);
    });
    d.device->Clear(gfx::ClearTarget, 0xFF203040u, 1.0f, 0);
    d.device->BeginScene();
    auto sprite = gfx::CreateSprite(*d.device);
    sprite->Begin(gfx::SpriteAlphaBlend);
    for (int i = 0; i < 12; ++i) {
        // Scales run from 0.7 to 4.77, and some draws reach past the target, so clipping takes
        // part too. The draws overlap and blend, so their order decides the result.
        const float s = 0.7f + 0.37f * static_cast<float>(i);
        gfx::Matrix m = gfx::Multiply(gfx::Scaling(s, s * 0.9f, 1), gfx::RotationZ(0.4f * static_cast<float>(i % 4)));
        m = gfx::Multiply(m, gfx::Translation(static_cast<float>(40 * i - 100), static_cast<float>(30 * i - 50), 0));
        sprite->SetTransform(m);
        sprite->Draw(t.Get(), nullptr, nullptr, nullptr, static_cast<uint32_t>(100 + 13 * i) << 24 | 0xFFFFFF);
    }
    sprite->SetTransform(gfx::Translation(3, 4, 0));
    sprite->Draw(t.Get(), nullptr, nullptr, nullptr, 0xFFFFFFFFu);
    sprite->End();
    d.device->EndScene();
    gfx::Surface* back = d.device->GetBackBuffer().Get();
    const uint32_t* p = back->TargetPixels();
    return std::vector<uint32_t>(p, p + 640 * 480);
}

TEST(GfxSprite, FramesAreTheSameWithOneDrawThreadOrManyAndWithOrWithoutVectorLoops) {
    const int saved = gfx::DrawThreads();
    const std::vector<uint32_t> one = DrawBusyFrame(1);
    const std::vector<uint32_t> many = DrawBusyFrame(6);
    const std::vector<uint32_t> plain = DrawBusyFrame(3, false);
    // Both settings are put back before an assertion can leave the test, so a mismatch doesn't
    // carry them into later tests.
    gfx::detail::UseVectorKernels(true);
    gfx::SetDrawThreads(saved);
    for (const auto* other : {&many, &plain}) {
        ASSERT_EQ(one.size(), other->size());
        // Counting gives one failure with a total instead of up to 307200 messages. Equality is
        // bit for bit, with no tolerance for rounding between the loop kinds.
        size_t differing = 0;
        for (size_t i = 0; i < one.size(); ++i) differing += one[i] != (*other)[i];
        EXPECT_EQ(differing, 0u) << (other == &many ? "many threads" : "plain loops");
    }
}

TEST(GfxMatrix, RowVectorsTurnClockwiseOnScreenAndTheLeftFactorActsFirst) {
    const gfx::Vector3 p = gfx::TransformCoord({1, 0, 0}, gfx::RotationZ(kPi / 2));
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);  // right turns to down on a y-down screen
    // (1, 1) scales to (2, 3), then moves to (12, 23); the opposite order would give (22, 63).
    const gfx::Vector3 scaledFirst = gfx::TransformCoord({1, 1, 0}, gfx::Multiply(gfx::Scaling(2, 3, 1), gfx::Translation(10, 20, 0)));
    EXPECT_EQ(scaledFirst.x, 12.0f);
    EXPECT_EQ(scaledFirst.y, 23.0f);
    gfx::Matrix inverse = gfx::Identity();
    ASSERT_TRUE(gfx::Inverse(gfx::Multiply(gfx::Scaling(2, 4, 1), gfx::Translation(6, 8, 0)), inverse));
    const gfx::Vector3 back = gfx::TransformCoord({16, 20, 0}, inverse);
    EXPECT_FLOAT_EQ(back.x, 5.0f);
    EXPECT_FLOAT_EQ(back.y, 3.0f);
    // A matrix without an inverse must leave the output as it was; m[3][1] is the translation's y
    // offset, 2 here.
    gfx::Matrix untouched = gfx::Translation(1, 2, 3);
    EXPECT_FALSE(gfx::Inverse(gfx::Scaling(0, 1, 1), untouched));
    EXPECT_EQ(untouched.m[3][1], 2.0f);
}

}  // namespace
