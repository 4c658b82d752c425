/*
 * Checks paths and reads PNG files into 32-bit pixels by two separate libpng routes. The
 * simplified reader converts straight into the caller's vector, while the row reader decodes into
 * libpng's own rows and assembles each pixel by hand. Both give tightly packed rows and return
 * false when the file cannot be opened or decoded.
 */
#include "support/picture_files.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>

namespace testing_support {

bool FileExists(const std::string& path) {
    struct stat s;
    // A directory counts as existing too, and any failure of stat counts as absent.
    return ::stat(path.c_str(), &s) == 0;
}

bool ReadPngFile(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format must be chosen between the two read calls; the first supplies the size for the
    // buffer, the second fills it.
    image.format = PNG_FORMAT_BGRA;
    width = image.width;
    height = image.height;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    // A stride of 0 means rows without padding. If decoding fails here, width, height and pixels
    // have already been changed.
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

bool ReadPngFileExpanded(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this branch releases the reader and the file
    // for a failure in any later libpng call.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_GRAY_TO_RGB | PNG_TRANSFORM_BGR,
                 nullptr);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The rows belong to the reader, so they are copied before it is destroyed. Bytes
            // 0x10, 0x20, 0x30 in a three-channel row become 0xFF302010, with alpha filled in as
            // opaque.
            const png_byte* p = rows[y] + x * channels;
            pixels[static_cast<size_t>(y) * width + x] = (channels == 4 ? uint32_t{p[3]} : 255u) << 24 |
                                                         uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

}  // namespace testing_support
