#include "resources/image_stream.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kDdsBytesRead = 128;  // "DDS " and the 124-byte header
// Offsets in those 128 bytes, and the header values the loader accepts.
constexpr size_t kDdsSizeAt = 4, kDdsFlagsAt = 8, kDdsHeightAt = 12, kDdsWidthAt = 16, kDdsDepthAt = 24;
constexpr size_t kDdsMipMapCountAt = 28, kDdsPixelFlagsAt = 80, kDdsFourCCAt = 84;
constexpr uint32_t kDdsHeaderSize = 124;
constexpr uint32_t kDdsMipMapCountValid = 0x20000;
constexpr uint32_t kDdsDepthGiven = 0x800000;
constexpr uint32_t kDdsFourCCGiven = 0x4;
// No texture has more levels than the chain of a 2^31 side.
constexpr uint32_t kMostLevels = 32;
constexpr uint32_t kDxtBlockBytes = 16;

uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t LittleEndian32(const unsigned char* p) {
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Chunks (length, type, data, CRC) up to and including the end chunk.
bool PassOverPngChunks(std::FILE* file) {
    for (;;) {
        unsigned char chunk[8];
        if (std::fread(chunk, 1, sizeof chunk, file) != sizeof chunk) return false;
        const uint32_t length = BigEndian32(chunk);
        if (std::fseek(file, static_cast<long>(length) + 4, SEEK_CUR) != 0) return false;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) return true;
    }
}

// Seeking may pass the end of the file; the image is only whole when it did not.
bool EndsInsideFile(std::FILE* file) {
    struct stat info {};
    const long position = std::ftell(file);
    return ::fstat(::fileno(file), &info) == 0 && position >= 0 && position <= info.st_size;
}

}  // namespace

bool PassOverImageStream(std::FILE* file) {
    const long start = std::ftell(file);
    unsigned char bytes[kDdsBytesRead] = {};
    if (std::fread(bytes, 1, sizeof kPngSignature, file) == sizeof kPngSignature &&
        std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0)
        return PassOverPngChunks(file) && EndsInsideFile(file);

    if (start < 0 || std::fseek(file, start, SEEK_SET) != 0) return false;
    if (std::fread(bytes, 1, kDdsBytesRead, file) != kDdsBytesRead) return false;
    const uint32_t flags = LittleEndian32(bytes + kDdsFlagsAt);
    if (std::memcmp(bytes, "DDS ", 4) != 0 || LittleEndian32(bytes + kDdsSizeAt) != kDdsHeaderSize ||
        LittleEndian32(bytes + kDdsDepthAt) != 0 || (flags & kDdsDepthGiven) != 0 ||
        (LittleEndian32(bytes + kDdsPixelFlagsAt) & kDdsFourCCGiven) == 0 ||
        std::memcmp(bytes + kDdsFourCCAt, "DXT5", 4) != 0)
        return false;
    const uint64_t width = LittleEndian32(bytes + kDdsWidthAt), height = LittleEndian32(bytes + kDdsHeightAt);
    uint32_t levels = (flags & kDdsMipMapCountValid) ? LittleEndian32(bytes + kDdsMipMapCountAt) : 1;
    if (levels == 0) levels = 1;
    // A header that no texture could be made from is read no further.
    if (width == 0 || height == 0 || levels > kMostLevels) return false;
    // Whole 4 x 4 blocks: a side that is not a multiple of 4 still takes its last block.
    uint64_t blockBytes = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        const uint64_t w = width >> i > 1 ? width >> i : 1, h = height >> i > 1 ? height >> i : 1;
        blockBytes += (w + 3) / 4 * ((h + 3) / 4) * kDxtBlockBytes;
    }
    return std::fseek(file, static_cast<long>(blockBytes), SEEK_CUR) == 0 && EndsInsideFile(file);
}
