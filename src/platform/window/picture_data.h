// Pictures held in memory, of every format the layer reads except DDS (which
// the graphics layer reads itself): PNG through libpng (png_picture.h), and
// BMP, GIF, JPEG, the portable maps (PBM, PGM, PPM) and Targa through
// SDL2_image. Nothing is decoded before its header has been read here: the
// format must be one of these, its sides within the caller's limit and its
// pixels no more than its bytes can describe. Icons and the graphics layer's
// picture files read their pictures through it.
#pragma once

#include "platform/window/png_picture.h"

#include <cstddef>
#include <cstdint>

namespace platform::window {

enum class PictureFormat { Unknown, Png, Bmp, Gif, Jpeg, Pnm, Tga };

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The format and sides that the bytes' header gives; false when they begin no
// picture of the formats above. Targa pictures have no signature: bytes that
// match no other format are one when their header is a Targa header.
bool ReadPictureHeader(const uint8_t* data, size_t size, PictureHeader& out);

// A picture decodes to four bytes a pixel, which may be at most this many
// times the bytes it is read from (deflate, the best of the compressions
// these formats use, gives at most 1032 to 1); pictures of up to
// kSmallPictureBytes decoded are never held to it. A header that claims more
// belongs to a damaged file.
constexpr uint64_t kMostPictureExpansion = 1024;
constexpr uint64_t kSmallPictureBytes = uint64_t{1} << 16;

// Decodes the picture into straight A8R8G8B8 pixels; false, with `out`
// empty, when ReadPictureHeader does not read it, a side is 0 or above
// `largestSide`, it does not decode, or (all but PNG, whose rows are stored
// only as they are read) it claims more pixels than its bytes can describe.
// SDL2_image's allocations while it decodes are held to what the header
// allows, so a decoder that believes other sizes fails instead.
bool DecodePictureData(const uint8_t* data, size_t size, uint32_t largestSide, PngPicture& out);

}  // namespace platform::window
