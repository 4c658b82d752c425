#include "support/picture_files.h"

#include <png.h>
#include <sys/stat.h>

namespace testing_support {

bool FileExists(const std::string& path) {
    struct stat s;
    return ::stat(path.c_str(), &s) == 0;
}

bool ReadPngFile(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    width = image.width;
    height = image.height;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

}  // namespace testing_support
