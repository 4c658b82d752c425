// Writers of the at image files: the old form without magic, at20, at30, ct30,
// and zt30 / ut30 (at30 content read through the gzip stream, textures stored
// with their byte count). A test describes frames, layers, shapes and texture
// images; the writer lays them out. Free of GoogleTest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct AtSegment {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One polygon of a frame's collision shape; kind 1 is a solid, any other kind a hole.
struct AtPolygon {
    int32_t kind = 1;
    std::vector<AtSegment> segments;
};

struct AtFrame {
    int32_t texture = 0;  // index of the texture image that holds the frame
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t hotspotX = 0, hotspotY = 0;
    // at30, zt30, ut30: the polygons in file order. ct30: the solids (kind 1)
    // are written first, then the holes, each group in this order.
    std::vector<AtPolygon> polygons;
    // ct30 only: the four stored outline segments.
    std::array<AtSegment, 4> outline{};
};

struct AtLayer {
    std::string name;  // at most 255 characters are written, zero-padded to 256
    int32_t firstFrame = 1;
    int32_t frameCount = 0;
};

struct AtFile {
    std::vector<AtLayer> layers;  // not stored by the old form
    std::vector<AtFrame> frames;
    // Complete texture images, each a PNG or DDS file (see plain_image_writer.h).
    std::vector<std::string> textures;
};

// The four closed edges of an axis-aligned rectangle, as a polygon of `kind`.
AtPolygon RectanglePolygon(float left, float top, float right, float bottom, int32_t kind = 1);

// `frames` frames of side x side pixels side by side in one PNG texture of one
// colour (A8R8G8B8), with no hotspots, shapes or layers.
AtFile FrameStrip(int32_t frames, int32_t side, uint32_t argb);

std::string EncodeOldAt(const AtFile& file);
std::string EncodeAt20(const AtFile& file);
std::string EncodeAt30(const AtFile& file);
std::string EncodeCt30(const AtFile& file);
// "zt30" or "ut30" content (magic given), gzip-compressed when `compressed`.
std::string EncodeGzipAt30(const AtFile& file, const char* magic, bool compressed);

}  // namespace testing_support
