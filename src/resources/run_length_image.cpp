#include "resources/run_length_image.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr size_t kBlockHeaderBytes = 13;  // int16 w-1, int16 h-1, int32 a, int32 b, uint8 N
constexpr uint32_t kColourBits = 0x00FFFFFF;

template <typename T>
T ReadAt(const uint8_t* bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

}  // namespace

bool DecodeRunLengthBlock(const uint8_t* block, size_t size, RunLengthImage& image) {
    image = RunLengthImage{};
    if (size < kBlockHeaderBytes) return false;
    // The stored values are size - 1; adding 1 happens in 16 bits, so 0x7FFF wraps.
    image.width = static_cast<int16_t>(static_cast<uint16_t>(ReadAt<int16_t>(block, 0) + 1));
    image.height = static_cast<int16_t>(static_cast<uint16_t>(ReadAt<int16_t>(block, 2) + 1));
    image.offsetA = ReadAt<int32_t>(block, 4);
    image.offsetB = ReadAt<int32_t>(block, 8);
    const size_t paletteSize = block[12];
    if (size - kBlockHeaderBytes < paletteSize * 4) return false;

    // A 256-entry palette: every index has a colour, those past N are 0.
    std::array<uint32_t, 256> palette{};
    std::memcpy(palette.data(), block + kBlockHeaderBytes, paletteSize * 4);
    for (uint32_t& colour : palette)
        if ((colour & kColourBits) == 0) colour = 0;  // black is fully transparent

    if (image.width <= 0 || image.height <= 0) return true;
    const size_t pixelCount = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    const uint8_t* runs = block + kBlockHeaderBytes + paletteSize * 4;
    const size_t runBytes = size - kBlockHeaderBytes - paletteSize * 4;

    // The runs must cover every pixel; they are counted before anything is
    // allocated, so the pixels never outgrow what the block can describe.
    size_t covered = 0;
    size_t pairs = 0;
    for (; pairs * 2 + 1 < runBytes && covered < pixelCount; ++pairs)
        covered += runs[pairs * 2] == 0 ? 256 : runs[pairs * 2];
    if (covered < pixelCount) return false;
    if (image.width > kLargestTextureSide || image.height > kLargestTextureSide) return true;

    // A run that is not finished at the end of a row goes on in the next one;
    // what the last run has beyond the last pixel is dropped.
    image.pixels.resize(pixelCount);
    size_t pixel = 0;
    for (size_t pair = 0; pair < pairs; ++pair) {
        size_t length = runs[pair * 2] == 0 ? 256 : runs[pair * 2];
        const uint32_t colour = palette[runs[pair * 2 + 1]];
        if (length > pixelCount - pixel) length = pixelCount - pixel;
        std::fill_n(image.pixels.data() + pixel, length, colour);
        pixel += length;
    }
    return true;
}
