/*
 * Reads a raster document from memory in one forward pass: a sync word, then for each page a
 * fixed-size header and its run-coded lines. ReadPwgRaster takes the header fields at their
 * offsets, accepts only 24-bit chunky pages, and unpacks each line once before copying it to as
 * many rows as its repeat count asks for. The position moves only after a check that enough bytes
 * remain, so it never passes the end of the input. The first error stops the reading with a
 * reason.
 */
#include "support/pwg_raster_reader.h"

#include <cstring>

namespace testing_support {

namespace {

constexpr size_t kHeaderBytes = 1796;

// Offsets of the header fields read here (32-bit big-endian numbers, or text).
constexpr size_t kHwResolution = 276;
constexpr size_t kPageSize = 352;
constexpr size_t kWidth = 372;
constexpr size_t kHeight = 376;
constexpr size_t kBitsPerColor = 384;
constexpr size_t kBitsPerPixel = 388;
constexpr size_t kBytesPerLine = 392;
constexpr size_t kColorOrder = 396;
constexpr size_t kColorSpace = 400;
constexpr size_t kNumColors = 420;
constexpr size_t kTotalPageCount = 452;
constexpr size_t kPageSizeName = 1732;

// Puts the number together byte by byte, so the result does not depend on the machine's byte
// order: 00 00 01 2C gives 300.
uint32_t Be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

// The coordinates are not checked and must lie within the page. In a page 10 pixels wide, pixel
// (2, 1) starts at byte (10 + 2) * 3 = 36.
uint32_t PwgPage::At(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

bool ReadPwgRaster(const std::string& bytes, std::vector<PwgPage>& pages, std::string& error) {
    // After a failure the list still holds the pages that were complete before it.
    pages.clear();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 4 || std::memcmp(data, "RaS2", 4) != 0) {
        error = "no raster sync word";
        return false;
    }
    size_t at = 4;
    // The document has no page count to steer by here: reading ends when a page finishes exactly
    // at the end of the input. A sync word alone is a valid document without pages.
    while (at < size) {
        if (size - at < kHeaderBytes) {
            error = "a page header is cut short";
            return false;
        }
        const uint8_t* h = data + at;
        // Ten bytes take in the zero after the nine letters, so a longer word with this beginning
        // is refused.
        if (std::memcmp(h, "PwgRaster", 10) != 0) {
            error = "a page header does not start with PwgRaster";
            return false;
        }
        PwgPage page;
        page.xDpi = Be32(h + kHwResolution);
        page.yDpi = Be32(h + kHwResolution + 4);
        page.widthPoints = Be32(h + kPageSize);
        page.lengthPoints = Be32(h + kPageSize + 4);
        page.width = Be32(h + kWidth);
        page.height = Be32(h + kHeight);
        page.bitsPerColor = Be32(h + kBitsPerColor);
        page.bitsPerPixel = Be32(h + kBitsPerPixel);
        page.bytesPerLine = Be32(h + kBytesPerLine);
        page.colorOrder = Be32(h + kColorOrder);
        page.colorSpace = Be32(h + kColorSpace);
        page.numColors = Be32(h + kNumColors);
        page.totalPageCount = Be32(h + kTotalPageCount);
        // The name field is the last 64 bytes of the header. The bound keeps a name without a
        // closing zero from running into the pixel data.
        page.pageSizeName.assign(reinterpret_cast<const char*>(h + kPageSizeName),
                                 strnlen(reinterpret_cast<const char*>(h + kPageSizeName), 64));
        at += kHeaderBytes;
        // The side limits also bound the arithmetic: width * 3 can wrap for a huge width, but such
        // a width is refused here, before any pixel memory is taken.
        if (page.bitsPerPixel != 24 || page.bitsPerColor != 8 || page.colorOrder != 0 ||
            page.bytesPerLine != page.width * 3 || page.width == 0 || page.height == 0 ||
            page.width > 100000 || page.height > 100000) {
            error = "not a page of 24-bit chunky pixels";
            return false;
        }
        const size_t line = page.bytesPerLine;
        page.rgb.assign(line * page.height, 0);
        // Each line: a repeat count (the line is used count + 1 times), then
        // runs until the line is full. A run byte below 128 repeats the next
        // pixel (count + 1) times; above 128 (257 - count) pixels follow as
        // they are; 128 fills the rest of the line with white.
        uint32_t y = 0;
        while (y < page.height) {
            if (at >= size) {
                error = "the pixels are cut short";
                return false;
            }
            // A count byte of 0 means one row, 255 means 256 rows.
            const uint32_t repeat = uint32_t{data[at++]} + 1;
            std::vector<uint8_t> pixels(line, 0);
            size_t x = 0;
            while (x < line) {
                if (at >= size) {
                    error = "a line is cut short";
                    return false;
                }
                const uint8_t run = data[at++];
                if (run == 128) {
                    std::memset(&pixels[x], 0xFF, line - x);
                    x = line;
                } else if (run < 128) {
                    // A run byte of 4 stands for 5 pixels, 15 bytes of the line, yet only 3 bytes
                    // of input. Both sides are compared by subtraction, which cannot wrap because
                    // at and x never exceed their limits.
                    const size_t count = (size_t{run} + 1) * 3;
                    if (size - at < 3 || line - x < count) {
                        error = "a repeated run leaves its line";
                        return false;
                    }
                    for (size_t i = 0; i < count; i += 3) std::memcpy(&pixels[x + i], data + at, 3);
                    at += 3;
                    x += count;
                } else {
                    // A run byte of 255 gives 2 pixels and 129 gives 128, so here the input must
                    // hold as many bytes as the line receives.
                    const size_t count = (257 - size_t{run}) * 3;
                    if (size - at < count || line - x < count) {
                        error = "a literal run leaves its line";
                        return false;
                    }
                    std::memcpy(&pixels[x], data + at, count);
                    at += count;
                    x += count;
                }
            }
            // This loop also advances y for the outer one. On a page of 10 rows, a line at row 8
            // with a repeat of 3 fails when y reaches 10.
            for (uint32_t r = 0; r < repeat; ++r, ++y) {
                if (y >= page.height) {
                    error = "a line repeats beyond the page";
                    return false;
                }
                std::memcpy(&page.rgb[y * line], pixels.data(), line);
            }
        }
        pages.push_back(std::move(page));
    }
    return true;
}

}  // namespace testing_support
