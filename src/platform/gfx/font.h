// Text: the device font that draws strings into the render target, and the
// console's text canvas, a 32-bit picture that strings are written into white
// on black. Faces come from fontconfig ("Times New Roman" is matched by the
// metric-compatible Liberation Serif), glyphs from FreeType.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/ref.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gfx {

namespace detail {
class FontFace;
}

struct FontDesc {
    int32_t height = 0;  // pixels: positive the cell height, negative the character height, 0 a default
    uint32_t width = 0;
    uint32_t weight = 0;  // 0 or 400 regular, 700 bold
    uint32_t mipLevels = 0;
    bool italic = false;
    uint8_t charSet = 0;
    uint8_t outputPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::string faceName;
};

// DrawText format flags: 0 is left and top aligned, with line breaks at "\n",
// clipped to the rectangle; the layer offers no other layout.
constexpr uint32_t kTextLeftTop = 0;

class Font : public RefCounted {
public:
    // Draws the text (its first `count` bytes, all of it for -1) in the straight
    // A R G B colour inside a scene; returns the height of the text's lines, 0
    // when nothing could be drawn.
    int32_t DrawText(std::string_view text, int32_t count, const Rect& rect, uint32_t format, uint32_t argb);
    const std::string& FaceFile() const;
    int32_t LineHeight() const;
    Result OnLostDevice();
    Result OnResetDevice();
    uint32_t LostDeviceCalls() const { return lostCalls_; }
    uint32_t ResetDeviceCalls() const { return resetCalls_; }

protected:
    ~Font() override;

private:
    friend Ref<Font> CreateFont(Device& device, const FontDesc& desc);
    Font(Device& device, std::unique_ptr<detail::FontFace> face);
    Ref<Device> device_;
    std::unique_ptr<detail::FontFace> face_;
    uint32_t lostCalls_ = 0;
    uint32_t resetCalls_ = 0;
};

// Null when no face can be opened at that height.
Ref<Font> CreateFont(Device& device, const FontDesc& desc);

// The console's text canvas: a top-down 32-bit picture (bytes B, G, R, 0) that
// starts black.
class TextCanvas {
public:
    static constexpr int32_t kDotsPerInch = 96;

    struct FontRequest {
        int32_t height = 0;  // pixels: positive the cell height, negative the character height
        int32_t weight = 400;
        bool italic = false;
        std::string face;
    };

    // Null for a size of 0 or above the largest texture side.
    static std::unique_ptr<TextCanvas> Create(uint32_t width, uint32_t height);
    ~TextCanvas();
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    // False when no face can be opened at that height.
    bool SelectFont(const FontRequest& request);
    // Width of the text's advances and the cell height of the selected font.
    bool TextExtent(std::string_view text, int32_t& width, int32_t& height);
    // Writes the text with its top-left corner at (x, y): its cells become black,
    // its glyphs white (grey where partly covered).
    bool DrawOpaque(int32_t x, int32_t y, std::string_view text);
    const uint32_t* Pixels() const { return pixels_.data(); }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

private:
    TextCanvas(uint32_t width, uint32_t height);
    uint32_t width_, height_;
    std::vector<uint32_t> pixels_;
    std::unique_ptr<detail::FontFace> face_;
};

}  // namespace platform::gfx
