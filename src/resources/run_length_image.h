// One frame block of a run-length vt file: its size, placement offset pair,
// palette and runs of palette indices, decoded into pixel values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RunLengthImage {
    // Stored as size minus 1 in 16 bits; 0 or less when the stored value wraps.
    int32_t width = 0, height = 0;
    int32_t offsetA = 0, offsetB = 0;
    // width x height values (0xAARRGGBB, row by row); empty when the image has
    // no pixels or cannot become a texture.
    std::vector<uint32_t> pixels;
};

// The largest texture side the engine makes; larger frames get no texture,
// so their pixels are not decoded.
constexpr int32_t kLargestTextureSide = 8192;

// Decodes a block of `size` bytes. False when the block is shorter than its
// header and palette or its runs do not cover every pixel. Indices at or
// above the palette size give transparent black, and a palette colour whose
// blue, green and red are 0 is written fully transparent.
bool DecodeRunLengthBlock(const uint8_t* block, size_t size, RunLengthImage& image);
