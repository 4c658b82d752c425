// CConsole: the debug console. It keeps the log that print, memrep and the
// fatal-error report write to and the line being typed, and draws both over the
// frame from a glyph texture of its own font, built on the graphics device.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/ref.h"
#include "platform/gfx/texture.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The rows of the console grid that are drawn: the text laid into rows of
// exactly `columns` characters (a character beyond the last column starts a new
// row, a "\n" becomes spaces up to the end of its row, the last row is padded
// with spaces), of which only the last `rows` at most. Nothing for an empty
// text or a grid without columns or rows.
std::vector<std::string> ConsoleGridRows(std::string_view text, uint32_t columns, uint32_t rows);

class CConsole {
public:
    // Glyph coordinates of one character in the texture: left, top, right, bottom (0 to 1).
    using GlyphBox = std::array<float, 4>;
    static constexpr int kFirstGlyph = 32;
    static constexpr int kLastGlyph = 126;

    CConsole(uint32_t fontHeight, uint32_t fontFlags);
    ~CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Builds the glyph texture and the vertex buffer on the device. Ok, or the
    // answer of the step that failed (Fail when the font cannot be made).
    platform::gfx::Result InitFont(platform::gfx::Device* device);
    // Lets go of the texture, the vertex buffer and the device.
    void ReleaseFont();

    // Formats into at most 2047 characters and appends to the log.
    [[gnu::format(printf, 2, 3)]] void Printf(const char* format, ...);
    // Appends text to the log unchanged.
    void AppendText(const std::string& text) { log_ += text; }
    void AddChar(char c) { input_ += c; }
    void Backspace();
    std::string GetInput() const { return input_; }
    // Appends "\n" + input + "\n" to the log and empties the input line.
    void SubmitInput();
    // Empties log and input and gives their memory back.
    void Clear();
    // Draws log, input line and cursor over the whole view, glyphs in the given
    // device colour (A R G B) on an opaque black backing. Fail without a font.
    platform::gfx::Result Draw(uint32_t colour);

    const std::string& Log() const { return log_; }

    // ---- Read by tests ----
    platform::gfx::Texture* GlyphTexture() const { return glyphTexture_.Get(); }
    uint32_t TextureSide() const { return textureWidth_; }
    // The box of a character from kFirstGlyph to kLastGlyph.
    const GlyphBox& Glyph(int character) const { return glyphs_[static_cast<size_t>(character - kFirstGlyph)]; }
    uint32_t Spacing() const { return spacing_; }
    uint32_t CellWidth() const { return cellWidth_; }
    uint32_t CellHeight() const { return cellHeight_; }
    float TextScale() const { return textScale_; }

private:
    uint32_t blinkTime_ = 0;  // clock of the last change of the cursor
    int32_t blinkState_ = 1;  // 1: the cursor "_" shows
    std::string log_;
    std::string input_;
    std::string faceName_ = "Terminal";
    uint32_t fontHeight_;  // points
    uint32_t fontFlags_;   // bit 0 bold, bit 1 italic
    platform::gfx::Ref<platform::gfx::Device> device_;
    platform::gfx::Ref<platform::gfx::Texture> glyphTexture_;
    platform::gfx::Ref<platform::gfx::VertexBuffer> vertexBuffer_;
    uint32_t textureWidth_ = 0;
    uint32_t textureHeight_ = 0;
    float textScale_ = 1.0f;
    std::array<GlyphBox, kLastGlyph - kFirstGlyph + 1> glyphs_{};
    uint32_t spacing_ = 0;  // pixels kept free on each side of a glyph
    uint32_t cellWidth_ = 0;
    uint32_t cellHeight_ = 0;
    // Never made: the console sets only what it draws with.
    platform::gfx::Ref<platform::gfx::StateBlock> stateBlock_;
};
