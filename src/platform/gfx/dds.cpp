/*
 * Turns a DDS file held in memory into 32-bit A8R8G8B8 pixels. DecodeDds checks the magic, the
 * header and the sizes, then takes one of two paths: block-compressed data goes to DecodeBlocks,
 * while uncompressed texels are read one by one and each colour is widened through Channel. Data
 * that is too short is refused before the pixel vector grows, so a small file with huge sides
 * costs no memory.
 */
#include "platform/gfx/dds.h"

#include "platform/gfx/dxt.h"
#include "platform/gfx/types.h"

#include <bit>
#include <cstring>
#include <new>

namespace platform::gfx {

static_assert(std::endian::native == std::endian::little, "DDS fields are read in place");

namespace {

// A channel of an uncompressed texel, given by its mask, scaled to 8 bits.
uint32_t Channel(uint32_t texel, uint32_t mask) {
    // A channel the format lacks reads as 0. Without this test the shift would be 32, which is
    // undefined, and the division below would be by zero.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t bits = static_cast<uint32_t>(std::popcount(mask));
    const uint32_t value = (texel & mask) >> shift;
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    // Adding half of max rounds to the nearest value: 16 in a 5-bit channel gives (16 * 255 + 15)
    // / 31 = 132, and 31 gives exactly 255. The product is 64-bit because a wide channel times 255
    // overflows 32 bits.
    return static_cast<uint32_t>((static_cast<uint64_t>(value) * 255 + max / 2) / max);
}

}  // namespace

bool IsDds(std::span<const uint8_t> file) {
    uint32_t magic = 0;
    if (file.size() < 4) return false;
    std::memcpy(&magic, file.data(), 4);
    return magic == kDdsMagic;
}

bool DecodeDds(std::span<const uint8_t> file, DdsPicture& out) {
    if (!IsDds(file) || file.size() < 4 + sizeof(DdsHeader)) return false;
    DdsHeader h;
    std::memcpy(&h, file.data() + 4, sizeof h);
    if (h.size != kDdsHeaderSize || h.width == 0 || h.height == 0 || h.width > kMaxTextureSide || h.height > kMaxTextureSide)
        return false;
    // Volume pictures are refused. The depth field counts only when its flag is set, and a depth
    // of 0 or 1 passes as a flat picture.
    if ((h.flags & kDdsDepthGiven) && h.depth > 1) return false;
    const std::span<const uint8_t> data = file.subspan(4 + sizeof(DdsHeader));
    const DdsPixelFormat& pf = h.pixelFormat;
    // The pixels are made room for only once the data for all of them is known to be there.
    try {
        // The size is stored before the format is accepted, so `out` means something only after a
        // true return.
        out.width = h.width;
        out.height = h.height;
        if (pf.flags & kDdsFourCCGiven) {
            BlockFormat format;
            if (pf.fourCC == FourCC('D', 'X', 'T', '1')) format = BlockFormat::Dxt1;
            else if (pf.fourCC == FourCC('D', 'X', 'T', '3')) format = BlockFormat::Dxt3;
            else if (pf.fourCC == FourCC('D', 'X', 'T', '5')) format = BlockFormat::Dxt5;
            else return false;
            // Row sizes are worked out from the width and format; the header's own pitch field is
            // not consulted.
            const uint64_t pitch = static_cast<uint64_t>(BlockCount(h.width)) * BlockBytes(format);
            if (data.size() < pitch * BlockCount(h.height)) return false;
            out.pixels.assign(static_cast<size_t>(h.width) * h.height, 0);
            DecodeBlocks(format, data.data(), static_cast<uint32_t>(pitch), h.width, h.height,
                         reinterpret_cast<uint8_t*>(out.pixels.data()), h.width * 4);
            out.hasAlpha = true;
            out.dxt5 = format == BlockFormat::Dxt5;
            return true;
        }
        if (!(pf.flags & kDdsRgb)) return false;
        const uint32_t bytes = pf.rgbBitCount / 8;
        if (pf.rgbBitCount % 8 || bytes < 2 || bytes > 4) return false;
        const uint64_t pitch = static_cast<uint64_t>(h.width) * bytes;
        if (data.size() < pitch * h.height) return false;
        out.pixels.assign(static_cast<size_t>(h.width) * h.height, 0);
        // Alpha needs both the flag and a mask; otherwise every pixel is made opaque.
        const bool alpha = (pf.flags & kDdsAlphaPixels) && pf.alphaMask;
        for (uint32_t y = 0; y < h.height; ++y) {
            for (uint32_t x = 0; x < h.width; ++x) {
                uint32_t texel = 0;
                // Only the texel's own bytes are copied into a zeroed value, so a 24-bit texel
                // leaves the top byte 0. Rows are packed without padding: 5 texels of 3 bytes put
                // the next row 15 bytes on.
                std::memcpy(&texel, data.data() + y * pitch + x * bytes, bytes);
                const uint32_t a = alpha ? Channel(texel, pf.alphaMask) : 255;
                out.pixels[static_cast<size_t>(y) * h.width + x] = a << 24 | Channel(texel, pf.redMask) << 16 |
                                                                     Channel(texel, pf.greenMask) << 8 |
                                                                     Channel(texel, pf.blueMask);
            }
        }
        out.hasAlpha = alpha;
        out.dxt5 = false;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace platform::gfx
