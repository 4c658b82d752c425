// Raster documents of the printing standards' raster format ("image/pwg-raster")
// read back from job files: the header fields the tests look at and the pixels
// of 8-bit sRGB pages. Independent of the encoder the engine prints with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct PwgPage {
    std::string pageSizeName;           // e.g. "iso_a6_105x148mm"
    uint32_t xDpi = 0, yDpi = 0;        // across and along the sheet
    uint32_t widthPoints = 0, lengthPoints = 0;
    uint32_t width = 0, height = 0;     // pixels: across, rows
    uint32_t bitsPerColor = 0, bitsPerPixel = 0, bytesPerLine = 0;
    uint32_t colorOrder = 0, colorSpace = 0, numColors = 0;
    uint32_t totalPageCount = 0;
    std::vector<uint8_t> rgb;           // width x height pixels, bytes R, G, B, top row first

    // A pixel as 0xRRGGBB.
    uint32_t At(uint32_t x, uint32_t y) const;
};

// The colour space number of sRGB in raster headers.
constexpr uint32_t kPwgSrgb = 19;

// Reads every page; false with a reason for anything but a whole document of
// 24-bit chunky pages.
bool ReadPwgRaster(const std::string& bytes, std::vector<PwgPage>& pages, std::string& error);

}  // namespace testing_support
