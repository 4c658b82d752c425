// Files that graphics tests read back: whether a path exists, and PNG files
// as A8R8G8B8 pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

bool FileExists(const std::string& path);

// A PNG file read back through libpng's own simplified reader, each pixel its
// bytes B, G, R, A (an A8R8G8B8 value), top row first.
bool ReadPngFile(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels);
// The same through libpng's row reader with the plain transforms: palettes,
// grey and transparency expanded, 16-bit channels cut to their high bytes and
// no gamma change (the simplified reader above changes 16-bit channels' gamma).
bool ReadPngFileExpanded(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels);

}  // namespace testing_support
