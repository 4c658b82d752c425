#include "support/plain_image_writer.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace testing_support {

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

uint16_t Rgb565(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// DDS header values of the published format.
constexpr uint32_t kDdsHeaderSize = 124;
constexpr uint32_t kDdsFlagsRequired = 0x1 | 0x2 | 0x4 | 0x1000;  // caps, height, width, pixel format
constexpr uint32_t kDdsFlagMipMapCount = 0x20000;
constexpr uint32_t kDdsPixelFormatSize = 32;
constexpr uint32_t kDdsPixelFormatFourCC = 0x4;
constexpr uint32_t kDdsCapsTexture = 0x1000;
constexpr uint32_t kDdsCapsMipMaps = 0x400008;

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
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    const bool alpha = layout == PngLayout::Rgba;
    const size_t channels = alpha ? 4 : 3;
    std::vector<png_byte> rows(static_cast<size_t>(picture.width) * picture.height * channels);
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t argb = picture.At(x, y);
            png_byte* p = &rows[(static_cast<size_t>(y) * picture.width + x) * channels];
            p[0] = static_cast<png_byte>(argb >> 16);
            p[1] = static_cast<png_byte>(argb >> 8);
            p[2] = static_cast<png_byte>(argb);
            if (alpha) p[3] = static_cast<png_byte>(argb >> 24);
        }
    }
    std::vector<png_bytep> rowPointers(static_cast<size_t>(picture.height));
    for (int32_t y = 0; y < picture.height; ++y)
        rowPointers[y] = &rows[static_cast<size_t>(y) * picture.width * channels];
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, &AppendToString, &NoFlush);
        png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                     static_cast<png_uint_32>(picture.height), 8,
                     alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 1);
        png_write_info(png, info);
        png_write_image(png, rowPointers.data());
        png_write_end(png, nullptr);
    } else {
        out.clear();
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return out;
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
    std::string out = "DDS ";
    PutUint32(out, kDdsHeaderSize);
    PutUint32(out, kDdsFlagsRequired | (levels > 1 ? kDdsFlagMipMapCount : 0));
    PutInt32(out, height);
    PutInt32(out, width);
    PutInt32(out, static_cast<int32_t>(DxtLevelBytes(width, height, 0)));  // linear size
    PutInt32(out, 0);                                                      // depth
    PutInt32(out, levels);
    PutBytes(out, 11 * 4);  // reserved
    PutUint32(out, kDdsPixelFormatSize);
    PutUint32(out, kDdsPixelFormatFourCC);
    out.append(fourCC, 4);
    PutBytes(out, 5 * 4);  // bit count and masks
    PutUint32(out, kDdsCapsTexture | (levels > 1 ? kDdsCapsMipMaps : 0));
    PutBytes(out, 4 * 4);  // caps 2 to 4, reserved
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
        for (int64_t i = DxtLevelBytes(width, height, level) / 16; i > 0; --i) out += block;
    }
    return out;
}

}  // namespace testing_support
