// GIF files as the picture reader hands them to SDL2_image. Its LZW decoder
// takes a code beyond the next free table entry as if it were that entry:
// such codes make entries that lead back to one another, and expanding one
// overruns the decoder's pixel stack, which corrupts its memory. The first
// image's codes are checked here as that decoder reads them, and only the
// file up to that image is decoded.
#pragma once

#include "platform/window/picture_data.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::window {

// The logical screen's sides, then the global colour table and extensions
// (each a label and data sub-blocks ending in an empty one) before the first
// image's descriptor. Both the screen and that image count: the picture is
// the image, placed on the screen. False when anything but extensions comes
// before the first image or the file ends first.
bool ReadGifHeader(const uint8_t* data, size_t size, PictureHeader& out);

// The file up to the end of its first image's data, then a trailer (when that
// data ends as it should); empty when it is not a GIF file ReadGifHeader reads
// or when the image's code stream names a code that its table does not hold
// (or not yet): a code beyond the next entry, anything but a pixel right after
// a clear code, or a least code size that leaves no room for a table in
// 12-bit codes. `pixels`, when given, receives how many pixels that image's
// codes expand to.
std::vector<uint8_t> FirstGifImage(const uint8_t* data, size_t size, uint64_t* pixels = nullptr);

}  // namespace platform::window
