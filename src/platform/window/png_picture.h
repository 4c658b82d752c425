// PNG pictures held in memory, read with libpng into straight A8R8G8B8 pixels
// (16-bit channels cut to 8, palettes and grey expanded, transparency as alpha,
// no gamma change). A read past the end or any other error ends the decode, so
// cut or damaged files fail at once. picture_data.h reads PNG pictures through
// it; the texture loader reads its PNG streams through the same header step
// and row readers. Pictures of other formats, decoded by SDL2_image, come to
// the same form through SurfaceToPicture.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Surface;

namespace platform::window {

// libpng refuses headers whose sides are above this (its own row buffers
// follow the width); callers hold pictures to their own, smaller, limits.
constexpr uint32_t kLargestPngSide = 16384;

struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // top row first
    bool hasAlpha = false;         // an alpha channel or a transparency chunk
};

bool IsPng(const uint8_t* data, size_t size);
// False for sides above `largestSide` as for damaged data.
bool DecodePng(const uint8_t* data, size_t size, uint32_t largestSide, PngPicture& out);

// What a PNG decodes to once its header is read.
struct PngLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;    // an alpha channel or a transparency chunk
    bool interlaced = false;  // rows come in seven passes of part images
};

// The one read set-up of every PNG reader: on a reader whose input is in place
// (inside the caller's setjmp), limits the sides to kLargestPngSide, reads the
// header and sets the transforms that make each row straight 8-bit B, G, R, A.
// Every error, a row of any other size included, goes through png_error.
PngLayout ReadPngHeaderAsArgb(png_structp png, png_infop info);

// What the row readers below fill. An error jumps out of them past every
// frame up to the caller's setjmp, so the caller keeps this outside those.
struct PngRows {
    std::vector<uint32_t> pixels;    // width x height, top row first
    std::vector<uint32_t> parts;     // an interlaced image's part images, pass after pass
    std::vector<png_byte> scratch;   // one row, for rows thrown away
};

// Reads the image after ReadPngHeaderAsArgb into rows.pixels. Storage grows
// with the rows read, by half again at a time, so a header that claims more
// than the data holds costs no more than the data does. Interlaced images
// are read pass by pass into their part images and put together at the end.
void ReadPngRowsAsArgb(png_structp png, const PngLayout& layout, PngRows& rows);
// Reads the image after ReadPngHeaderAsArgb and throws its rows away.
void SkipPngRows(png_structp png, const PngLayout& layout, PngRows& rows);

// An SDL surface (freed here, null allowed) as straight A8R8G8B8 pixels; false
// when a side is 0 or above `largestSide`. hasAlpha: the surface has an alpha
// channel or a colour key; without either every pixel comes out opaque.
bool SurfaceToPicture(SDL_Surface* surface, uint32_t largestSide, PngPicture& out);

}  // namespace platform::window
