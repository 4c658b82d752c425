/*
 * Loads one picture from an icon file into top-down ARGB pixels. LoadIconFile reads the file and
 * looks at its first bytes: an icon directory goes to DecodeIco, which picks one entry and passes
 * its bytes to DecodePicture for a PNG or to DecodeDib for a bitmap. Other files, and directories
 * that yield no image, go to DecodePicture whole. Offsets and sizes found in the file are checked
 * against its length before the bytes they point to are read.
 */
#include "platform/window/icon.h"

#include "platform/fs/fs.h"
#include "platform/window/picture_data.h"
#include "platform/window/png_picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform::window {

namespace {

struct IconDir {
    uint16_t reserved;
    uint16_t type;  // 1: icons
    uint16_t count;
};
static_assert(sizeof(IconDir) == 6, "stored as 6 bytes in .ico files");

struct IconDirEntry {
    uint8_t width;   // 0 means 256
    uint8_t height;  // 0 means 256
    uint8_t colourCount;
    uint8_t reserved;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t bytes;
    uint32_t offset;
};
static_assert(sizeof(IconDirEntry) == 16, "stored as 16 bytes in .ico files");

struct BitmapInfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;  // of the colour bitmap and the mask together
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;  // 0: uncompressed
    uint32_t sizeImage;
    int32_t xPixelsPerMeter;
    int32_t yPixelsPerMeter;
    uint32_t coloursUsed;
    uint32_t coloursImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "stored as 40 bytes in .ico files");

constexpr long kMaxIconFileBytes = 16L << 20;
constexpr uint32_t kMaxIconSide = 1024;

// Bridges to the shared picture reader, with kMaxIconSide as its limit. The size test comes first,
// so an empty file never reaches that reader, and out is written only after a successful decode.
bool DecodePicture(const uint8_t* data, size_t size, IconImage& out) {
    if (size == 0 || size > static_cast<size_t>(kMaxIconFileBytes)) return false;
    PngPicture picture;
    if (!DecodePictureData(data, size, kMaxIconSide, picture)) return false;
    out.width = static_cast<int>(picture.width);
    out.height = static_cast<int>(picture.height);
    out.pixels = std::move(picture.pixels);
    return true;
}

// A bitmap of an .ico entry: header, palette, colour rows and mask rows, all
// bottom-up with rows padded to 4 bytes.
bool DecodeDib(const uint8_t* data, size_t size, IconImage& out) {
    BitmapInfoHeader h;
    if (size < sizeof h) return false;
    std::memcpy(&h, data, sizeof h);
    // A header may be longer than the 40 bytes read here; the palette is then found by h.size, not
    // by the struct's size.
    if (h.size < sizeof h || h.size > size || h.compression != 0) return false;
    // The stored height covers colour rows and mask rows, so a 32 x 32 icon says 64. Negative
    // heights, and a height of 1 that halves to 0, are refused below.
    const int width = h.width, height = h.height / 2;
    if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxIconSide) || height > static_cast<int>(kMaxIconSide))
        return false;
    const uint32_t bits = h.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    size_t paletteEntries = 0;
    // A count of 0 stands for the full palette of the depth, such as 16 entries at 4 bits.
    if (bits <= 8) paletteEntries = h.coloursUsed ? h.coloursUsed : (1u << bits);
    if (paletteEntries > 256) return false;
    const size_t paletteAt = h.size;
    const size_t colourAt = paletteAt + paletteEntries * 4;
    // Rounds the row's bits up to whole 32-bit words: 17 pixels of 24 bits are 408 bits, which
    // take 13 words or 52 bytes.
    const size_t colourRow = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t maskRow = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t maskAt = colourAt + colourRow * height;
    // The limits on sides and palette above keep these sums small, so they cannot wrap before they
    // are compared.
    if (colourAt > size || maskAt > size) return false;
    // The mask may be missing or cut short; it is then ignored as a whole and the second pass
    // makes every pixel opaque.
    const bool hasMask = maskAt + maskRow * height <= size;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + colourAt + colourRow * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t argb = 0;
            if (bits <= 8) {
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0, both within byte 0.
                const uint32_t shift = 8 - bits - (static_cast<uint32_t>(x) * bits) % 8;
                const uint32_t index = (row[(static_cast<size_t>(x) * bits) / 8] >> shift) & ((1u << bits) - 1);
                // An index past the palette leaves the pixel 0, which the mask pass turns into
                // opaque black unless its mask bit is set.
                if (index < paletteEntries) {
                    const uint8_t* p = data + paletteAt + index * 4;
                    argb = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
                }
            } else if (bits == 24) {
                const uint8_t* p = row + static_cast<size_t>(x) * 3;
                argb = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
            } else {
                const uint8_t* p = row + static_cast<size_t>(x) * 4;
                argb = static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
                anyAlpha = anyAlpha || p[3] != 0;
            }
            out.pixels[static_cast<size_t>(y) * width + x] = argb;
        }
    }
    // A 32-bit image carries its own alpha; otherwise (or when that alpha is all
    // zero) the mask's set bits are the transparent pixels.
    if (bits == 32 && anyAlpha) return true;
    // Transparent pixels lose their colour as well and become 0; the others get full alpha, which
    // also repairs 32-bit images whose alpha was all zero.
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = hasMask ? data + maskAt + maskRow * (height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x) {
            uint32_t& p = out.pixels[static_cast<size_t>(y) * width + x];
            const bool transparent = row && ((row[x / 8] >> (7 - x % 8)) & 1);
            p = transparent ? 0 : (p | 0xFF000000u);
        }
    }
    return true;
}

bool DecodeIco(const std::vector<uint8_t>& file, int preferredSize, IconImage& out) {
    IconDir dir;
    if (file.size() < sizeof dir) return false;
    std::memcpy(&dir, file.data(), sizeof dir);
    if (dir.reserved != 0 || dir.type != 1 || dir.count == 0) return false;
    // The whole directory must lie in the file, so the loop below can copy any entry without a
    // further check.
    if (sizeof dir + static_cast<size_t>(dir.count) * sizeof(IconDirEntry) > file.size()) return false;
    int best = -1;
    int bestDistance = 0, bestBits = 0, bestSide = 0;
    for (int i = 0; i < dir.count; ++i) {
        IconDirEntry e;
        // Copied rather than cast, since entries start at byte 6 and their 32-bit fields would be
        // misaligned.
        std::memcpy(&e, file.data() + sizeof dir + i * sizeof e, sizeof e);
        // Subtracting the offset, already known to be below the file's size, avoids the 32-bit
        // wrap that offset + bytes could have. A bad entry is skipped and the others stay
        // candidates.
        if (e.offset >= file.size() || e.bytes == 0 || e.bytes > file.size() - e.offset) continue;
        const int side = std::max(e.width ? e.width : 256, e.height ? e.height : 256);
        const int distance = std::abs(side - preferredSize);
        // For a preferred size of 32, sides 16 and 48 are both 16 away; the higher bit count wins,
        // and with equal bit counts the 48 does. Full ties keep the earlier entry.
        const bool better = best < 0 || distance < bestDistance ||
                            (distance == bestDistance && (e.bitCount > bestBits ||
                                                          (e.bitCount == bestBits && side > bestSide)));
        if (better) {
            best = i;
            bestDistance = distance;
            bestBits = e.bitCount;
            bestSide = side;
        }
    }
    if (best < 0) return false;
    IconDirEntry e;
    std::memcpy(&e, file.data() + sizeof dir + best * sizeof e, sizeof e);
    const uint8_t* image = file.data() + e.offset;
    if (IsPng(image, e.bytes)) return DecodePicture(image, e.bytes, out);
    return DecodeDib(image, e.bytes, out);
}

}  // namespace

bool LoadIconFile(const std::string& path, int preferredSize, IconImage& out) {
    out = {};
    std::vector<uint8_t> file;
    try {
        if (!platform::fs::ReadWholeFile(path, file, kMaxIconFileBytes)) return false;
        IconDir dir{};
        if (file.size() >= sizeof dir) std::memcpy(&dir, file.data(), sizeof dir);
        // A file too short for the directory leaves dir zeroed, so its type is 0 and it skips this
        // branch. A Targa file can begin with the same bytes as an icon directory, so failure here
        // still falls through to DecodePicture.
        if (dir.reserved == 0 && dir.type == 1) {
            if (DecodeIco(file, preferredSize, out)) return true;
            out = {};
        }
        return DecodePicture(file.data(), file.size(), out);
    } catch (const std::bad_alloc&) {
        // DecodeDib sets the sides before it allocates the pixels; without this reset a failed
        // allocation would leave sides with no pixels behind them.
        out = {};
        return false;
    }
}

}  // namespace platform::window
