// The records of the image files, kept in memory exactly as they are stored:
// one frame of an atlas and one named layer (a run of frames).
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "image records are read from little-endian files straight into memory");

// One frame of an image file: which atlas texture holds it, where, and its hotspot.
struct ImageFrameRecord {
    int32_t texture = 0;  // 0-based index into the container's textures list
    int32_t x = 0, y = 0;  // top-left inside that texture, pixels
    int32_t width = 0, height = 0;
    int32_t hotspotX = 0, hotspotY = 0;
};
static_assert(sizeof(ImageFrameRecord) == 28, "stored as 28 bytes in image files");

// A named run of frames of an image file.
struct ImageLayerRecord {
    char name[256] = {};  // zero-terminated in well-formed files; compare at most 256 bytes
    int32_t firstFrame = 0;  // 1-based
    int32_t frameCount = 0;
};
static_assert(sizeof(ImageLayerRecord) == 264, "stored as 264 bytes in image files");
