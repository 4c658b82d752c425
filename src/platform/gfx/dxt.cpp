/*
 * Turns 4 x 4 blocks of compressed texels into plain 32-bit ones, B first in memory. A whole image
 * is walked block by block; each block is decoded into a 64-byte scratch buffer, from which just
 * the part inside the image is copied out. Decoding a block writes colours with their own alpha
 * first, and the two 16-byte formats then overwrite that alpha from the block's first half.
 * Nothing is kept between calls, and no buffer length is checked, so the callers' sizes and
 * pitches must be right.
 */
#include "platform/gfx/dxt.h"

#include <algorithm>
#include <cstring>

namespace platform::gfx {

namespace {

struct Rgb {
    uint32_t r, g, b;
};

// Repeats each channel's top bits in its low bits, so that the full range is reached: 31 becomes
// 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
Rgb Expand565(uint16_t c) {
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The colour half of every format: two 5:6:5 end points and 2-bit indices.
// `allowTransparent` is DXT1's rule: end point 0 not above end point 1 gives a
// three-colour palette plus transparent black.
void DecodeColours(const uint8_t* block, bool allowTransparent, uint8_t* out) {
    const uint16_t c0 = Read16(block), c1 = Read16(block + 2);
    const Rgb a = Expand565(c0), b = Expand565(c1);
    uint8_t palette[4][4];
    auto set = [&](int i, uint32_t r, uint32_t g, uint32_t bl, uint32_t alpha) {
        palette[i][0] = static_cast<uint8_t>(bl);
        palette[i][1] = static_cast<uint8_t>(g);
        palette[i][2] = static_cast<uint8_t>(r);
        palette[i][3] = static_cast<uint8_t>(alpha);
    };
    set(0, a.r, a.g, a.b, 255);
    set(1, b.r, b.g, b.b, 255);
    // The raw 16-bit end points are compared, not the expanded colours. With red ends 255 and 0,
    // the four-colour palette has reds 255, 0, 170 and 85.
    if (!allowTransparent || c0 > c1) {
        set(2, (2 * a.r + b.r) / 3, (2 * a.g + b.g) / 3, (2 * a.b + b.b) / 3, 255);
        set(3, (a.r + 2 * b.r) / 3, (a.g + 2 * b.g) / 3, (a.b + 2 * b.b) / 3, 255);
    } else {
        set(2, (a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255);
        set(3, 0, 0, 0, 0);
    }
    const uint32_t indices = Read32(block + 4);
    // Texel 0 has the lowest two bits, and each later texel the next two, row by row.
    for (int i = 0; i < 16; ++i) std::memcpy(out + 4 * i, palette[(indices >> (2 * i)) & 3], 4);
}

}  // namespace

void DecodeBlock(BlockFormat format, const uint8_t* block, uint8_t* out) {
    switch (format) {
    case BlockFormat::Dxt1:
        DecodeColours(block, true, out);
        return;
    case BlockFormat::Dxt3:
        // Colours sit in the second 8 bytes. They go first because they also write alpha 255,
        // which the loop below replaces.
        DecodeColours(block + 8, false, out);
        for (int i = 0; i < 16; ++i) {
            // Even texels take the low half of their byte, odd ones the high half. Multiplying by
            // 17 maps 15 to 255 and 8 to 136.
            const uint32_t nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
            out[4 * i + 3] = static_cast<uint8_t>(nibble * 17);
        }
        return;
    case BlockFormat::Dxt5: {
        DecodeColours(block + 8, false, out);
        const uint32_t a0 = block[0], a1 = block[1];
        uint32_t alphas[8] = {a0, a1};
        // The order of the end points picks the palette: six steps between them, or four steps
        // plus fixed 0 and 255. For 255 and 0 the first step is 6 * 255 / 7 = 218.
        if (a0 > a1) {
            for (uint32_t i = 1; i < 7; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        } else {
            for (uint32_t i = 1; i < 5; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
            alphas[6] = 0;
            alphas[7] = 255;
        }
        uint64_t bits = 0;
        // Gathers the 48 index bits with the lowest byte first, since a 3-bit index can straddle
        // two bytes.
        for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i) out[4 * i + 3] = static_cast<uint8_t>(alphas[(bits >> (3 * i)) & 7]);
        return;
    }
    }
}

void DecodeBlocks(BlockFormat format, const uint8_t* blocks, uint32_t blockPitch, uint32_t width,
                  uint32_t height, uint8_t* out, uint32_t outPitch) {
    const uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    uint8_t texels[64];
    for (uint32_t by = 0; by < blocksHigh; ++by) {
        for (uint32_t bx = 0; bx < blocksWide; ++bx) {
            DecodeBlock(format, blocks + by * blockPitch + bx * BlockBytes(format), texels);
            // Blocks on the right and bottom edges may reach past the image: at width 10 the third
            // block copies 10 - 8 = 2 columns.
            const uint32_t rows = std::min(4u, height - by * 4), cols = std::min(4u, width - bx * 4);
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(out + (by * 4 + y) * outPitch + bx * 16, texels + y * 16, cols * 4);
        }
    }
}

}  // namespace platform::gfx
