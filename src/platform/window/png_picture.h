// PNG pictures held in memory, read with libpng into straight A8R8G8B8 pixels
// (16-bit channels cut to 8, palettes and grey expanded, transparency as alpha,
// no gamma change). A read past the end or any other error ends the decode, so
// cut or damaged files fail at once. Icons use it, and so do the graphics
// layer's picture files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::window {

// Pictures above this side are refused.
constexpr uint32_t kLargestPngSide = 16384;

struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // top row first
    bool hasAlpha = false;         // an alpha channel or a transparency chunk
};

bool IsPng(const uint8_t* data, size_t size);
bool DecodePng(const uint8_t* data, size_t size, PngPicture& out);

}  // namespace platform::window
