// Writes DDS images for test fixtures: the magic, a 124-byte header and the
// block data that follows it.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

struct DdsImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipMapCount = 0;
    bool mipMapCountValid = false;  // header flag 0x20000
    bool depthGiven = false;        // header flag 0x800000
    uint32_t depth = 0;
    uint32_t headerSize = 124;
    bool fourCCGiven = true;        // pixel-format flag 0x4
    std::string fourCC = "DXT5";
    std::string blocks;             // everything after the header
};

std::string DdsBytes(const DdsImage& image);

// Bytes of whole 16-byte blocks for the levels of a DXT5 image, each block
// filled with the level's number, so a reader that is off shows it.
std::string Dxt5Levels(uint32_t width, uint32_t height, uint32_t levels);

}  // namespace testing_support
