#include "support/plain_image_writer.h"

#include "support/dds_writer.h"
#include "support/png_writer.h"

#include <algorithm>
#include <cstring>

namespace testing_support {

namespace {

uint16_t Rgb565(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

}  // namespace

TestPicture SolidPicture(int32_t width, int32_t height, uint32_t argb) {
    TestPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), argb);
    return picture;
}

void FillRect(TestPicture& picture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb) {
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + width, picture.width), y1 = std::min(y + height, picture.height);
    for (int32_t row = y0; row < y1; ++row)
        for (int32_t column = x0; column < x1; ++column) picture.Set(column, row, argb);
}

std::string EncodePng(const TestPicture& picture, PngLayout layout) {
    const bool alpha = layout == PngLayout::Rgba;
    return PngBytes(MakePng(static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height), alpha,
                            [&](uint32_t x, uint32_t y, int channel) {
                                const uint32_t argb = picture.At(static_cast<int32_t>(x), static_cast<int32_t>(y));
                                constexpr int kShift[4] = {16, 8, 0, 24};  // R, G, B, A
                                return (argb >> kShift[channel]) & 0xFF;
                            }));
}

bool WritePlainImage(const std::string& path, const TestPicture& picture) {
    const std::string bytes = EncodePng(picture);
    return !bytes.empty() && SaveBytes(path, bytes);
}

int64_t DxtLevelBytes(int32_t width, int32_t height, int32_t level) {
    const int64_t w = std::max<int64_t>(1, width >> level), h = std::max<int64_t>(1, height >> level);
    return (w + 3) / 4 * ((h + 3) / 4) * 16;
}

std::string EncodeDds(int32_t width, int32_t height, int32_t levels, uint32_t argb, const char* fourCC) {
    DdsImage image;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.mipMapCount = static_cast<uint32_t>(levels);
    image.mipMapCountValid = levels > 1;
    image.fourCC = fourCC;
    // A solid block: both alpha end points and both colour end points equal, every index 0.
    std::string block;
    block.push_back(static_cast<char>(argb >> 24));
    block.push_back(static_cast<char>(argb >> 24));
    PutBytes(block, 6);
    const uint16_t colour = Rgb565(argb);
    PutInt16(block, static_cast<int16_t>(colour));
    PutInt16(block, static_cast<int16_t>(colour));
    PutBytes(block, 4);
    for (int32_t level = 0; level < std::max(levels, 1); ++level) {
        for (int64_t i = DxtLevelBytes(width, height, level) / 16; i > 0; --i) image.blocks += block;
    }
    return DdsBytes(image);
}

}  // namespace testing_support
