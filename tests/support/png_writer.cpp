/*
 * Turns a PngImage into the bytes of a PNG file through libpng, wholly in memory. PngBytes packs
 * the samples of each row to the file's bit depth, gathers row pointers and palette entries, and
 * passes them to Write, which drives libpng and lets Append collect the output in a string. The
 * containers belong to PngBytes because a libpng error jumps back inside Write, past ordinary
 * scope exits; Write then returns false and PngBytes throws.
 */
#include "support/png_writer.h"

#include <png.h>

#include <stdexcept>

namespace testing_support {

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Given so that libpng does not install its default flush, which would treat the io pointer as a
// FILE.
void NoFlush(png_structp) {}

int Channels(int colourType) {
    switch (colourType) {
    case 0:
    case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    default: return 4;
    }
}

// Packs the samples of one row as the file stores them.
std::vector<uint8_t> PackRow(const PngImage& image, uint32_t y) {
    const uint32_t perRow = image.width * static_cast<uint32_t>(Channels(image.colourType));
    std::vector<uint8_t> row;
    uint32_t bitPos = 0;
    uint8_t current = 0;
    for (uint32_t i = 0; i < perRow; ++i) {
        const uint16_t s = image.samples[static_cast<size_t>(y) * perRow + i];
        if (image.bitDepth == 16) {
            row.push_back(static_cast<uint8_t>(s >> 8));
            row.push_back(static_cast<uint8_t>(s));
        } else if (image.bitDepth == 8) {
            row.push_back(static_cast<uint8_t>(s));
        } else {
            // The first sample takes the highest bits: at depth 2 the samples 1, 2, 3, 0 give 64 +
            // 32 + 12 + 0 = 0x6C. A sample too large for the depth would spill into its
            // neighbour's bits.
            current |= static_cast<uint8_t>(s << (8 - image.bitDepth - bitPos));
            bitPos += static_cast<uint32_t>(image.bitDepth);
            if (bitPos == 8) {
                row.push_back(current);
                current = 0;
                bitPos = 0;
            }
        }
    }
    // Every row starts on a byte boundary, so a part-filled last byte goes out with its low bits
    // zero.
    if (bitPos) row.push_back(current);
    return row;
}

bool Write(const PngImage& image, std::string& out, std::vector<png_bytep>& pointers,
           std::vector<png_color>& palette) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // An error in any later libpng call that uses this struct lands here again.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, &Append, &NoFlush);
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!image.paletteAlpha.empty())
        png_set_tRNS(png, info, image.paletteAlpha.data(), static_cast<int>(image.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    // Text held in a second info struct is written by png_write_end, which puts it behind the
    // image data.
    png_infop end = png_create_info_struct(png);
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("written after the image data");
    if (image.textAfterImage && end) png_set_text(png, end, &text, 1);
    png_write_end(png, end);
    png_destroy_info_struct(png, &end);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string PngBytes(const PngImage& image) {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_bytep> pointers;
    for (uint32_t y = 0; y < image.height; ++y) rows.push_back(PackRow(image, y));
    // These point into rows, which must stay unchanged until Write returns.
    for (auto& r : rows) pointers.push_back(r.data());
    std::vector<png_color> palette;
    for (const auto& c : image.palette) palette.push_back({c[0], c[1], c[2]});
    std::string out;
    if (!Write(image, out, pointers, palette)) throw std::runtime_error("PngBytes: libpng failed");
    return out;
}

}  // namespace testing_support
