/*
 * Checks text from bytes to pixels: decoding into characters, drawing with a device font inside a
 * scene, and writing on an off-screen canvas. Glyph shapes are not compared; the tests count lit
 * pixels in regions that must hold ink or stay empty, and compare returned heights and widths.
 */
#include "platform/gfx/font.h"

#include "platform/gfx/font_face.h"
#include "gfx_test_device.h"

#include <gtest/gtest.h>

namespace {

namespace gfx = platform::gfx;
using gfx_test::TestDevice;

// Counts non-zero pixels, so it needs a target that was zero before drawing. Right and bottom are
// exclusive, and the rectangle must lie within the target, since Pixel checks no bounds.
int CountChanged(const TestDevice& d, const gfx::Rect& r) {
    int changed = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) changed += d.Pixel(x, y) != 0;
    return changed;
}

TEST(GfxFont, TimesNewRomanIsDrawnWithLiberationSerifLineByLineInsideItsRectangle) {
    TestDevice d(200, 100);
    gfx::FontDesc desc;
    desc.height = 14;
    desc.faceName = "Times New Roman";
    auto font = gfx::CreateFont(*d.device, desc);
    ASSERT_TRUE(font);
    EXPECT_NE(font->FaceFile().find("LiberationSerif-Regular"), std::string::npos) << font->FaceFile();
    const int32_t line = font->LineHeight();
    EXPECT_GE(line, 14);

    const gfx::Rect rect{10, 10, 2000, 2000};
    // DrawText returns the height of the text, so 0 here means that nothing was drawn.
    EXPECT_EQ(font->DrawText("Hello", -1, rect, gfx::kTextLeftTop, 0xFFFFFF00u), 0);  // outside a scene
    d.device->BeginScene();
    EXPECT_EQ(font->DrawText("Hello", -1, rect, gfx::kTextLeftTop, 0xFFFFFF00u), line);
    EXPECT_EQ(font->DrawText("", -1, rect, gfx::kTextLeftTop, 0xFFFFFF00u), 0);
    d.device->EndScene();
    EXPECT_GT(CountChanged(d, {10, 10, 80, 10 + line}), 20);
    EXPECT_EQ(CountChanged(d, {0, 0, 200, 10}), 0);
    EXPECT_EQ(CountChanged(d, {0, 10 + line, 200, 100}), 0);
    // Glyphs are drawn in the colour (yellow: no blue).
    for (int y = 10; y < 10 + line; ++y)
        for (int x = 10; x < 80; ++x) EXPECT_EQ(d.Pixel(x, y) & 0xFF, 0u);

    // Two lines, clipped by a short rectangle.
    d.device->Clear(gfx::ClearTarget, 0, 1.0f, 0);
    d.device->BeginScene();
    // The height returned covers both lines although the rectangle has room for one: clipping
    // limits the pixels, not the measurement.
    EXPECT_EQ(font->DrawText("Hi\nthere", -1, {0, 0, 2000, line}, gfx::kTextLeftTop, 0xFFFFFFFFu), 2 * line);
    d.device->EndScene();
    EXPECT_GT(CountChanged(d, {0, 0, 200, line}), 0);
    EXPECT_EQ(CountChanged(d, {0, line, 200, 100}), 0);
}

TEST(GfxFont, TheConsoleFaceIsMonospaceAndTheCanvasWritesWhiteOnBlack) {
    auto canvas = gfx::TextCanvas::Create(256, 64);
    ASSERT_TRUE(canvas);
    ASSERT_TRUE(canvas->SelectFont({-16, 700, false, "Terminal"}));
    int32_t wide = 0, narrow = 0, height = 0;
    ASSERT_TRUE(canvas->TextExtent("WWW", wide, height));
    ASSERT_TRUE(canvas->TextExtent("iii", narrow, height));
    EXPECT_EQ(wide, narrow);  // monospace
    EXPECT_GE(height, 16);
    ASSERT_TRUE(canvas->DrawOpaque(4, 2, "A"));
    int white = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const uint32_t p = canvas->Pixels()[y * 256 + x];
            EXPECT_EQ(p >> 24, 0u);
            EXPECT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF));  // grey
            white += (p & 0xFF) == 255;
            // The text starts at (4, 2), so ink left of or above that point would be a glyph
            // spilling out of its place.
            if (x < 4 || y < 2) {
                EXPECT_EQ(p, 0u);
            }
        }
    EXPECT_GT(white, 10);
}

TEST(GfxFont, TextIsUtf8WhenItIsValidAndOneCharacterAByteOtherwise) {
    // The pair C3 A9 joins its payload bits as 3 << 6 | 0x29 = 0xE9, the same character that the
    // lone byte E9 yields below.
    EXPECT_EQ(gfx::detail::DecodeText("a\xC3\xA9"), (std::vector<uint32_t>{'a', 0xE9}));
    EXPECT_EQ(gfx::detail::DecodeText("a\xE9"), (std::vector<uint32_t>{'a', 0xE9}));
    EXPECT_EQ(gfx::detail::DecodeText("\xC0\x80"), (std::vector<uint32_t>{0xC0, 0x80}));  // overlong
    EXPECT_EQ(gfx::detail::DecodeText("\xE2\x82"), (std::vector<uint32_t>{0xE2, 0x82}));  // cut short
}

}  // namespace
