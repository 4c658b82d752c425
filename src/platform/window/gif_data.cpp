#include "platform/window/gif_data.h"

#include <algorithm>
#include <cstring>

namespace platform::window {

namespace {

uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

constexpr uint8_t kImageLabel = 0x2C;
constexpr uint8_t kExtensionLabel = 0x21;
constexpr uint8_t kTrailer = 0x3B;
// Image descriptor: the label, left, top, width, height, flags.
constexpr size_t kDescriptorBytes = 10;
constexpr uint32_t kTableSize = 4096;

struct SubBlocks {
    size_t end;   // past the empty block that closes them, or the file's size
    bool closed;  // false when the file ends first
};

// The data sub-blocks starting at `at`; their bytes are added to `bytes` when
// it is given.
SubBlocks SkipSubBlocks(const uint8_t* data, size_t size, size_t at, std::vector<uint8_t>* bytes = nullptr) {
    while (at < size && data[at] != 0) {
        const size_t length = data[at];
        if (bytes) bytes->insert(bytes->end(), data + at + 1, data + at + 1 + std::min(length, size - at - 1));
        at += length + 1;
    }
    if (at >= size) return {size, false};
    return {at + 1, true};
}

// Where the first image descriptor starts, or 0 when there is none to read.
size_t FindFirstImage(const uint8_t* data, size_t size) {
    if (size < 13 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0)) return 0;
    size_t at = 13;
    if (data[10] & 0x80) at += size_t{3} << ((data[10] & 7) + 1);
    while (at < size) {
        if (data[at] == kImageLabel) return size - at < kDescriptorBytes ? 0 : at;
        if (data[at] != kExtensionLabel || size - at < 2) return 0;  // only extensions come before it
        at = SkipSubBlocks(data, size, at + 2).end;
    }
    return 0;
}

// Reads the code stream as the decoder does: codes least significant bit
// first, one bit wider each time the next entry needs it, up to 12 bits; a
// clear code starts the table again and the code after it (or the first
// code, past any clear codes) is a pixel; every other code but the end adds
// an entry while the table has room. Codes that the data holds only in part
// are not read. `pixels` receives how many pixels the codes read expand to:
// an entry is one pixel longer than the code before the one that added it.
bool CodesNameTableEntries(uint32_t leastCodeSize, const std::vector<uint8_t>& bytes, uint64_t& pixels) {
    pixels = 0;
    if (leastCodeSize > 11) return false;
    const uint32_t clear = 1u << leastCodeSize, end = clear + 1;
    // Codes are `width` bits wide while the table is below `limit` entries;
    // the least code sizes 0 and 1 start at their limit and widen on the first entry.
    uint32_t width = leastCodeSize + 1, limit = 2 * clear, next = clear + 2;
    std::vector<uint16_t> lengths(kTableSize, 1);
    uint32_t previous = 0;
    bool start = true, pixel = true;
    const uint64_t bits = uint64_t{bytes.size()} * 8;
    for (uint64_t at = 0; at + width <= bits;) {
        uint32_t code = 0;
        for (uint32_t bit = 0; bit < width; ++bit, ++at) code |= uint32_t{(bytes[at / 8] >> (at % 8)) & 1u} << bit;
        if (pixel) {
            if (start && code == clear) continue;
            if (code >= clear) return false;
            start = pixel = false;
            ++pixels;
        } else if (code == clear) {
            width = leastCodeSize + 1;
            limit = 2 * clear;
            next = clear + 2;
            pixel = true;
        } else if (code == end) {
            return true;
        } else if (code > next) {
            return false;
        } else {
            if (next < kTableSize) {
                lengths[next] = static_cast<uint16_t>(lengths[previous] + 1);
                if (++next >= limit && limit < kTableSize) {
                    limit *= 2;
                    ++width;
                }
            }
            pixels += lengths[code];
        }
        previous = code;
    }
    return true;
}

}  // namespace

bool ReadGifHeader(const uint8_t* data, size_t size, PictureHeader& out) {
    const size_t image = FindFirstImage(data, size);
    if (image == 0) return false;
    const uint32_t screenWidth = Le16(data + 6), screenHeight = Le16(data + 8);
    const uint32_t width = Le16(data + image + 5), height = Le16(data + image + 7);
    out = {PictureFormat::Gif, std::max(width, screenWidth), std::max(height, screenHeight)};
    if (width == 0 || height == 0) out.width = 0;
    return true;
}

std::vector<uint8_t> FirstGifImage(const uint8_t* data, size_t size, uint64_t* pixels) {
    if (pixels) *pixels = 0;
    size_t at = FindFirstImage(data, size);
    if (at == 0) return {};
    const uint8_t flags = data[at + 9];
    at += kDescriptorBytes;
    if (flags & 0x80) at += size_t{3} << ((flags & 7) + 1);  // the image's own colour table
    if (at >= size) return {};
    const uint32_t leastCodeSize = data[at];
    std::vector<uint8_t> codes;
    const SubBlocks blocks = SkipSubBlocks(data, size, at + 1, &codes);
    uint64_t expanded = 0;
    if (!CodesNameTableEntries(leastCodeSize, codes, expanded)) return {};
    if (pixels) *pixels = expanded;
    std::vector<uint8_t> file(data, data + blocks.end);
    if (blocks.closed) file.push_back(kTrailer);
    return file;
}

}  // namespace platform::window
