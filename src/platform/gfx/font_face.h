// A font face found through fontconfig and rasterised by FreeType, with its
// glyphs cached as 8-bit coverage masks. Shared by the device font and the
// console's text canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::gfx::detail {

struct Glyph {
    std::vector<uint8_t> coverage;  // rows `stride` bytes apart (a multiple of 4)
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    int32_t left = 0;     // from the pen to the mask's left edge
    int32_t top = 0;      // from the baseline up to the mask's top edge
    int32_t advance = 0;  // pixels to the next pen position
};

class FontFace {
public:
    // The face fontconfig matches best for the family ("Terminal" asks for a
    // monospace face), weight (400 regular, 700 bold; 0 regular) and slant;
    // null when no face can be opened.
    static std::unique_ptr<FontFace> Open(const std::string& family, int32_t weight, bool italic);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // A positive height is the cell height (ascender to descender), a negative
    // one the character (em) height, both in pixels.
    bool SetHeight(int32_t pixels);
    int32_t Ascender() const { return ascender_; }
    int32_t Descender() const { return descender_; }  // below the baseline, positive
    int32_t LineHeight() const { return lineHeight_; }
    const std::string& File() const { return file_; }
    // The glyph of a character (an empty mask for characters the face lacks).
    const Glyph& GetGlyph(uint32_t codepoint);

private:
    FontFace() = default;
    struct Library;
    std::unique_ptr<Library> library_;
    std::string file_;
    bool embolden_ = false;
    int32_t ascender_ = 0;
    int32_t descender_ = 0;
    int32_t lineHeight_ = 0;
    std::unordered_map<uint32_t, Glyph> glyphs_;
};

// The characters of a text: UTF-8 when it is valid UTF-8, else one character a
// byte (Latin-1).
std::vector<uint32_t> DecodeText(std::string_view text);

}  // namespace platform::gfx::detail
