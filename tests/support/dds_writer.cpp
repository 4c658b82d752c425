/*
 * Builds a DDS file in memory from a description whose fields are written as given, even where
 * they contradict each other, and makes block data to go with it.
 */
#include "support/dds_writer.h"

#include <algorithm>
#include <cstring>

namespace testing_support {

namespace {

// Overwrites four bytes in place, so they must already exist.
void Put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
}

}  // namespace

std::string DdsBytes(const DdsImage& image) {
    std::string out(128, '\0');
    std::memcpy(out.data(), "DDS ", 4);
    Put32(out, 4, image.headerSize);
    uint32_t flags = 0x1007;  // caps, height, width, pixel format
    if (image.mipMapCountValid) flags |= 0x20000;
    if (image.depthGiven) flags |= 0x800000;
    Put32(out, 8, flags);
    Put32(out, 12, image.height);
    Put32(out, 16, image.width);
    Put32(out, 24, image.depth);
    Put32(out, 28, image.mipMapCount);
    Put32(out, 76, 32);
    Put32(out, 80, image.fourCCGiven ? 0x4 : 0x40);
    std::string code = image.fourCC;
    // A shorter code is padded with zero bytes and a longer one cut.
    code.resize(4, '\0');
    std::memcpy(out.data() + 84, code.data(), 4);
    return out + image.blocks;
}

std::string Dxt5Levels(uint32_t width, uint32_t height, uint32_t levels) {
    std::string out;
    for (uint32_t i = 0; i < levels; ++i) {
        // Sides halve down to 1 and round up to whole blocks: 8x4 with three levels gives 2, 1 and
        // 1 blocks, 64 bytes.
        const uint32_t w = std::max(1u, width >> i), h = std::max(1u, height >> i);
        const uint32_t blocks = std::max(1u, (w + 3) / 4) * std::max(1u, (h + 3) / 4);
        out.append(static_cast<size_t>(blocks) * 16, static_cast<char>('0' + i));
    }
    return out;
}

}  // namespace testing_support
