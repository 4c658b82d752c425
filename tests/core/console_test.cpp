// The debug console's own parts: the grid its text is laid into, the editing
// of the input line, and the glyph texture its font builds on the device.
#include "core/console.h"
#include "core/game.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using testing_support::EngineFixture;

namespace {

namespace gfx = platform::gfx;

TEST(ConsoleGrid, LaysTheTextIntoRowsAndKeepsTheLastOnes) {
    struct Case {
        const char* name;
        std::string text;
        uint32_t columns, rows;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"padded", "ab", 4, 3, {"ab  "}},
        {"exactly_full", "abcd", 4, 3, {"abcd"}},
        {"wraps", "abcdef", 4, 3, {"abcd", "ef  "}},
        {"newline_pads_its_row", "ab\ncd", 4, 3, {"ab  ", "cd  "}},
        {"newline_ending_the_text", "ab\n", 4, 3, {"ab  "}},
        {"newline_after_a_full_row_is_an_empty_row", "abcd\nx", 4, 3, {"abcd", "    ", "x   "}},
        {"newline_first", "\nx", 4, 3, {"    ", "x   "}},
        {"two_newlines", "a\n\nb", 4, 3, {"a   ", "    ", "b   "}},
        {"last_rows_only", "1\n2\n3\n4", 2, 2, {"3 ", "4 "}},
        {"last_rows_of_a_wrapped_line", "abcdefghij", 3, 2, {"ghi", "j  "}},
        // The console's own text: log + "\n\n>" + input + cursor.
        {"input_line_last", "l1\nl2\nl3\n\n\n>in_", 8, 3, {"        ", "        ", ">in_    "}},
        {"empty_text", "", 4, 3, {}},
        {"no_columns", "ab", 0, 3, {}},
        {"no_rows", "ab", 4, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConsoleGridRows(c.text, c.columns, c.rows), c.expected);
    }
}

TEST(Console, EditsTheInputLineAndSubmitsItToTheLog) {
    CConsole console(12, 1);
    console.Backspace();  // nothing to remove
    EXPECT_EQ(console.GetInput(), "");
    console.AddChar('a');
    console.AddChar('b');
    console.Backspace();
    console.AddChar('c');
    EXPECT_EQ(console.GetInput(), "ac");
    console.AppendText("log");
    console.SubmitInput();
    EXPECT_EQ(console.Log(), "log\nac\n");
    EXPECT_EQ(console.GetInput(), "");
    // Printf cuts its text at 2047 characters.
    console.Clear();
    console.Printf("%s|%d", std::string(3000, 'x').c_str(), 5);
    EXPECT_EQ(console.Log(), std::string(2047, 'x'));
    console.AddChar('z');
    console.Clear();
    EXPECT_EQ(console.Log(), "");
    EXPECT_EQ(console.GetInput(), "");
    // Without a font nothing can be drawn.
    EXPECT_EQ(console.Draw(0xFFFFFFFFu), gfx::Result::Fail);
}

// The 16-bit texels of the console's glyph texture, row by row.
std::vector<uint16_t> Texels(CConsole& console) {
    const uint32_t side = console.TextureSide();
    std::vector<uint16_t> texels(static_cast<size_t>(side) * side);
    gfx::LockedRect lock;
    if (console.GlyphTexture()->LockRect(0, lock, nullptr, gfx::LockReadOnly) != gfx::Result::Ok) return {};
    for (uint32_t y = 0; y < side; ++y) std::memcpy(&texels[y * side], lock.bits + y * lock.pitch, side * 2u);
    console.GlyphTexture()->UnlockRect(0);
    return texels;
}

// setGraphics builds the console's font: a 256 x 256 A4R4G4B4 texture of white
// glyphs, each in a box with its margins, side by side in rows; the grid cell is
// the space's box without its margins.
TEST(Console, TheFontIsAGlyphTextureOfWhiteTexelsInAbuttingBoxes) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("r = setGraphics(0, 320, 240, 0, 'Console')"));
    ASSERT_EQ(engine.Number("r"), 1);
    CConsole& console = *engine.Game().console;
    ASSERT_NE(console.GlyphTexture(), nullptr);
    gfx::SurfaceDesc desc;
    ASSERT_EQ(console.GlyphTexture()->GetLevelDesc(0, desc), gfx::Result::Ok);
    EXPECT_EQ(desc.format, gfx::Format::A4R4G4B4);
    EXPECT_EQ(desc.width, 256u);
    EXPECT_EQ(desc.height, 256u);
    EXPECT_EQ(console.GlyphTexture()->LevelCount(), 1u);
    EXPECT_EQ(console.TextScale(), 1.0f);

    const float side = 256.0f;
    ASSERT_GT(console.CellWidth(), 0u);
    ASSERT_GT(console.CellHeight(), 0u);
    EXPECT_EQ(console.Spacing(), static_cast<uint32_t>(std::ceil(0.3 * console.CellHeight())));
    const CConsole::GlyphBox& space = console.Glyph(' ');
    EXPECT_EQ(space[0], 0.0f);
    EXPECT_EQ(space[1], 0.0f);
    EXPECT_EQ((space[2] - space[0]) * side, static_cast<float>(console.CellWidth() + 2 * console.Spacing()));
    EXPECT_EQ((space[3] - space[1]) * side, static_cast<float>(console.CellHeight()));
    for (int c = CConsole::kFirstGlyph + 1; c <= CConsole::kLastGlyph; ++c) {
        SCOPED_TRACE(c);
        const CConsole::GlyphBox& before = console.Glyph(c - 1);
        const CConsole::GlyphBox& box = console.Glyph(c);
        EXPECT_LE(box[2], 1.0f);
        EXPECT_LE(box[3], 1.0f);
        if (box[1] == before[1]) {
            EXPECT_EQ(box[0], before[2]);  // the margins of neighbours abut
        } else {
            EXPECT_EQ(box[0], 0.0f);       // a new row, one texel below the one before
            EXPECT_EQ(box[1] * side, before[3] * side + 1.0f);
        }
    }

    // Texels are transparent black or white with a coverage alpha; a letter has
    // some, the space none, and nothing lies below the last row of boxes.
    const std::vector<uint16_t> texels = Texels(console);
    ASSERT_EQ(texels.size(), 256u * 256u);
    for (uint16_t t : texels) ASSERT_TRUE(t == 0 || ((t & 0x0FFF) == 0x0FFF && (t >> 12) != 0)) << t;
    auto inked = [&](const CConsole::GlyphBox& box) {
        int count = 0;
        for (int y = static_cast<int>(box[1] * side); y < static_cast<int>(box[3] * side); ++y)
            for (int x = static_cast<int>(box[0] * side); x < static_cast<int>(box[2] * side); ++x)
                count += texels[static_cast<size_t>(y) * 256 + x] != 0;
        return count;
    };
    EXPECT_GT(inked(console.Glyph('M')), 0);
    EXPECT_GT(inked(console.Glyph('~')), 0);
    EXPECT_EQ(inked(space), 0);
    const int below = static_cast<int>(console.Glyph(CConsole::kLastGlyph)[3] * side);
    for (size_t i = static_cast<size_t>(below) * 256; i < texels.size(); ++i) ASSERT_EQ(texels[i], 0) << i;
}

}  // namespace
