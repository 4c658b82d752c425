// The DDS file layout: the magic "DDS ", a 124-byte header with its pixel
// format, then the texel data of each level in turn. Also the reader of whole
// DDS pictures (level 0 of DXT1, DXT3, DXT5 or uncompressed RGB data).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform::gfx {

constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

constexpr uint32_t kDdsMagic = FourCC('D', 'D', 'S', ' ');
constexpr uint32_t kDdsHeaderSize = 124;
// Header flags.
constexpr uint32_t kDdsMipMapCountValid = 0x20000;
constexpr uint32_t kDdsDepthGiven = 0x800000;
// Pixel-format flags.
constexpr uint32_t kDdsAlphaPixels = 0x1;
constexpr uint32_t kDdsFourCCGiven = 0x4;
constexpr uint32_t kDdsRgb = 0x40;

struct DdsPixelFormat {
    uint32_t size;
    uint32_t flags;
    uint32_t fourCC;
    uint32_t rgbBitCount;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
};
static_assert(sizeof(DdsPixelFormat) == 32, "stored as 32 bytes in DDS files");

struct DdsHeader {
    uint32_t size;
    uint32_t flags;
    uint32_t height;
    uint32_t width;
    uint32_t pitchOrLinearSize;
    uint32_t depth;
    uint32_t mipMapCount;
    uint32_t reserved1[11];
    DdsPixelFormat pixelFormat;
    uint32_t caps;
    uint32_t caps2;
    uint32_t caps3;
    uint32_t caps4;
    uint32_t reserved2;
};
static_assert(sizeof(DdsHeader) == 124, "stored as 124 bytes in DDS files");

struct DdsPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // straight A8R8G8B8, row after row
    bool hasAlpha = false;
    bool dxt5 = false;
};

// True when the bytes start with the DDS magic.
bool IsDds(std::span<const uint8_t> file);
// Level 0 of a DDS file; false for a format it does not read or data too short
// for the sizes the header gives.
bool DecodeDds(std::span<const uint8_t> file, DdsPicture& out);

}  // namespace platform::gfx
