// Writes PNG files for test fixtures: any colour type and bit depth, a palette
// with transparency, and an optional text chunk after the image data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct PngImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 8;
    // The samples of every pixel in the file's channel order (palette index for
    // colour type 3), row after row; values up to 2^bitDepth - 1.
    std::vector<uint16_t> samples;
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<uint8_t> paletteAlpha;  // a tRNS chunk when not empty
    bool textAfterImage = false;        // a tEXt chunk between the image data and the end
};

// The bytes of the PNG file.
std::string PngBytes(const PngImage& image);

// A width x height RGB or RGBA image whose samples come from pixel(x, y, channel).
template <class F>
PngImage MakePng(uint32_t width, uint32_t height, bool alpha, F pixel) {
    PngImage image;
    image.width = width;
    image.height = height;
    image.colourType = alpha ? 6 : 2;
    const int channels = alpha ? 4 : 3;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) image.samples.push_back(static_cast<uint16_t>(pixel(x, y, c)));
    return image;
}

}  // namespace testing_support
