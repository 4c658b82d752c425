// Window icons read from files: .ico files (the image nearest to a wanted
// size, stored as a BMP bitmap with its mask or as a PNG) and plain picture
// files of the formats picture_data.h reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::window {

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // straight A8R8G8B8, top row first
};

// The picture of an icon file; for .ico files the image whose side is nearest
// to `preferredSize` (ties: more colours, then the larger). False when the file
// is missing or holds nothing readable.
bool LoadIconFile(const std::string& path, int preferredSize, IconImage& out);

}  // namespace platform::window
