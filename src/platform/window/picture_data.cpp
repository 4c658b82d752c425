#include "platform/window/picture_data.h"

#include "platform/window/gif_data.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::window {

namespace {

uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

bool StartsWith(const uint8_t* data, size_t size, const char* text) {
    const size_t length = std::strlen(text);
    return size >= length && std::memcmp(data, text, length) == 0;
}

// BMP: the file header (14 bytes), then an information header whose first
// field is its own size: 12 bytes with 16-bit sides, 40 or more with signed
// 32-bit sides (a negative height stores the rows top-down).
bool ReadBmpHeader(const uint8_t* data, size_t size, PictureHeader& out) {
    if (size < 18 || !StartsWith(data, size, "BM")) return false;
    const uint32_t infoSize = Le32(data + 14);
    if (infoSize == 12 && size >= 26) {
        out = {PictureFormat::Bmp, Le16(data + 18), Le16(data + 20)};
        return true;
    }
    if (infoSize < 40 || size < 26) return false;
    const int32_t width = static_cast<int32_t>(Le32(data + 18));
    const int32_t height = static_cast<int32_t>(Le32(data + 22));
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    out = {PictureFormat::Bmp, static_cast<uint32_t>(width), static_cast<uint32_t>(height < 0 ? -height : height)};
    return true;
}

// JPEG: markers from the start of image on; the first frame header (any SOFn)
// holds the sides, height first. A scan before any frame header is damage.
bool ReadJpegHeader(const uint8_t* data, size_t size, PictureHeader& out) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return false;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
            at += 2;
            continue;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (size - at < 9) return false;
            out = {PictureFormat::Jpeg, Be16(data + at + 7), Be16(data + at + 5)};
            return true;
        }
        if (marker == 0xDA || marker == 0xD9) return false;
        at += 2 + Be16(data + at + 2);
    }
    return false;
}

// The portable maps: "P1" to "P6", then the width and the height in decimal,
// separated by white space and comments that run from '#' to the line end.
bool ReadPnmHeader(const uint8_t* data, size_t size, PictureHeader& out) {
    if (size < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6') return false;
    size_t at = 2;
    uint32_t sides[2] = {};
    for (uint32_t& side : sides) {
        for (;;) {
            if (at >= size) return false;
            if (data[at] == '#') {
                while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
            } else if (data[at] == ' ' || (data[at] >= '\t' && data[at] <= '\r')) {
                ++at;
            } else {
                break;
            }
        }
        if (data[at] < '0' || data[at] > '9') return false;
        uint64_t value = 0;
        for (; at < size && data[at] >= '0' && data[at] <= '9'; ++at) {
            value = value * 10 + static_cast<uint64_t>(data[at] - '0');
            if (value > UINT32_MAX) return false;
        }
        side = static_cast<uint32_t>(value);
    }
    out = {PictureFormat::Pnm, sides[0], sides[1]};
    return true;
}

// Targa: an 18-byte header without signature; only the image types the
// decoder reads (colour-mapped, true-colour and grey, plain or run-length)
// with a pixel depth of theirs make it one.
bool ReadTgaHeader(const uint8_t* data, size_t size, PictureHeader& out) {
    if (size < 18) return false;
    const uint8_t mapType = data[1], imageType = data[2], depth = data[16];
    const bool knownType = (imageType >= 1 && imageType <= 3) || (imageType >= 9 && imageType <= 11);
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (mapType > 1 || !knownType || !knownDepth) return false;
    out = {PictureFormat::Tga, Le16(data + 12), Le16(data + 14)};
    return true;
}

// SDL2_image's allocations go through these, which hand them on to SDL's own
// allocator. While a decode is under way on this thread, what its large
// blocks ask for in all is held to the decode's budget (frees give nothing
// back: a decoder's large blocks are few, its surface the largest). Small
// blocks are never refused: SDL's own error reports need them, and one that
// fails in the middle of a report starts another.
constexpr size_t kSmallBlockBytes = size_t{64} << 10;
thread_local bool budgeted = false;
thread_local size_t budgetLeft = 0;

SDL_malloc_func originalMalloc = nullptr;
SDL_calloc_func originalCalloc = nullptr;
SDL_realloc_func originalRealloc = nullptr;
SDL_free_func originalFree = nullptr;

bool Charge(size_t bytes) {
    if (!budgeted || bytes < kSmallBlockBytes) return true;
    if (bytes > budgetLeft) return false;
    budgetLeft -= bytes;
    return true;
}

void* SDLCALL BudgetedMalloc(size_t size) { return Charge(size) ? originalMalloc(size) : nullptr; }

void* SDLCALL BudgetedCalloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return Charge(count * size) ? originalCalloc(count, size) : nullptr;
}

void* SDLCALL BudgetedRealloc(void* old, size_t size) { return Charge(size) ? originalRealloc(old, size) : nullptr; }

void SDLCALL BudgetedFree(void* block) { originalFree(block); }

// Installed once, before the program starts threads (SDL may allocate on
// threads of its own), over the allocator SDL was built with.
bool InstallBudgetedAllocator() {
    SDL_GetOriginalMemoryFunctions(&originalMalloc, &originalCalloc, &originalRealloc, &originalFree);
    if (!originalMalloc || !originalCalloc || !originalRealloc || !originalFree) return false;
    return SDL_SetMemoryFunctions(&BudgetedMalloc, &BudgetedCalloc, &BudgetedRealloc, &BudgetedFree) == 0;
}

const bool budgetInstalled = InstallBudgetedAllocator();

struct BudgetScope {
    explicit BudgetScope(size_t bytes) {
        budgeted = true;
        budgetLeft = bytes;
    }
    ~BudgetScope() { budgeted = false; }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;
};

SDL_Surface* DecodeWithSdl(PictureFormat format, SDL_RWops* rw) {
    switch (format) {
    case PictureFormat::Bmp: return IMG_LoadBMP_RW(rw);
    case PictureFormat::Gif: return IMG_LoadGIF_RW(rw);
    case PictureFormat::Jpeg: return IMG_LoadJPG_RW(rw);
    case PictureFormat::Pnm: return IMG_LoadPNM_RW(rw);
    case PictureFormat::Tga: return IMG_LoadTGA_RW(rw);
    default: return nullptr;
    }
}

}  // namespace

bool ReadPictureHeader(const uint8_t* data, size_t size, PictureHeader& out) {
    out = {};
    if (!data) return false;
    if (IsPng(data, size)) {
        // The header chunk follows the signature: its length and type, then the sides.
        if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
        out = {PictureFormat::Png, Be16(data + 16) << 16 | Be16(data + 18), Be16(data + 20) << 16 | Be16(data + 22)};
        return true;
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ReadBmpHeader(data, size, out);
    if (size >= 3 && std::memcmp(data, "GIF", 3) == 0) return ReadGifHeader(data, size, out);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return ReadJpegHeader(data, size, out);
    if (size >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6') return ReadPnmHeader(data, size, out);
    return ReadTgaHeader(data, size, out);
}

bool DecodePictureData(const uint8_t* data, size_t size, uint32_t largestSide, PngPicture& out) {
    out = {};
    PictureHeader header;
    if (!ReadPictureHeader(data, size, header)) return false;
    if (header.width == 0 || header.height == 0 || header.width > largestSide || header.height > largestSide)
        return false;
    // PNG rows are read one by one into storage that grows with them: what a
    // PNG costs follows from what its data holds, whatever its header claims.
    if (header.format == PictureFormat::Png) return DecodePng(data, size, largestSide, out);
    if (size > static_cast<size_t>(INT32_MAX)) return false;
    const uint64_t pictureBytes = uint64_t{header.width} * header.height * 4;
    bool withinBytes = pictureBytes <= kSmallPictureBytes || pictureBytes / kMostPictureExpansion <= size;
    std::vector<uint8_t> gif;
    if (header.format == PictureFormat::Gif) {
        // LZW codes of a flat picture expand to thousands of pixels each: a
        // GIF may also claim as many pixels as its first image's codes give.
        uint64_t codePixels = 0;
        gif = FirstGifImage(data, size, &codePixels);
        if (gif.empty()) return false;
        withinBytes = withinBytes || uint64_t{header.width} * header.height <= codePixels;
        data = gif.data();
        size = gif.size();
    }
    if (!withinBytes) return false;

    SDL_Surface* surface = nullptr;
    {
        // The decoder's surface (at most four bytes a pixel) and its own
        // tables; a palette picture with a colour key may be copied once more.
        BudgetScope budget(budgetInstalled ? static_cast<size_t>(2 * pictureBytes + (size_t{1} << 20)) : SIZE_MAX);
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (!rw) return false;
        surface = DecodeWithSdl(header.format, rw);
        SDL_RWclose(rw);
    }
    return SurfaceToPicture(surface, largestSide, out);
}

}  // namespace platform::window
