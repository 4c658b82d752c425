// Test pictures and the image files made from them: PNG files (the plain image
// form, and the texture images stored inside at and vt files) and DXT5 DDS
// files. Free of GoogleTest: the fuzzing harnesses and the demo's picture
// generator use it too.
#pragma once

#include "support/byte_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A picture as the engine keeps pixels: one 0xAARRGGBB value per pixel, row by
// row from the top (bytes B, G, R, A in memory).
struct TestPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void Set(int32_t x, int32_t y, uint32_t argb) { pixels[static_cast<size_t>(y) * width + x] = argb; }
};

// A picture of one colour.
TestPicture SolidPicture(int32_t width, int32_t height, uint32_t argb);
// Fills the rectangle (clipped to the picture) with one colour.
void FillRect(TestPicture& picture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb);

// How a PNG stores the pixels: 8-bit RGBA, or 8-bit RGB (the alpha is dropped).
enum class PngLayout { Rgba, Rgb };

// The bytes of a complete PNG file, signature to end chunk.
std::string EncodePng(const TestPicture& picture, PngLayout layout = PngLayout::Rgba);

// Other picture files of the picture, each the plainest form of its format:
// a 32-bit BMP (rows bottom-up), an uncompressed true-colour Targa (rows
// bottom-up, alpha kept), a binary PPM ("P6", the alpha dropped) and a GIF
// whose colour table holds the picture's colours (at most 256, alpha
// dropped) with every pixel a code of its own (no compression).
std::string EncodeBmp(const TestPicture& picture);
std::string EncodeTga(const TestPicture& picture);
std::string EncodePpm(const TestPicture& picture);
std::string EncodeGif(const TestPicture& picture);
// The GIF file of the picture as encoders write it: LZW codes growing from one
// bit wider than the least code size to 12 bits, repeats of what came before
// as one code, a clear code whenever the table is full. The picture has at
// most 2 to the least code size colours (2 to 8 bits).
std::string EncodeCompressedGif(const TestPicture& picture, uint8_t leastCodeSize = 8);

// One code of a GIF image's code stream and the bits it is written in.
struct GifCode {
    uint16_t code;
    uint8_t bits;
};
// A GIF file of one width x height image at the screen's corner, its global
// table `colours` (0xRRGGBB, padded to 256), its code stream `codes` after
// the least code size: any stream, well formed or not.
std::string EncodeGifCodes(int32_t width, int32_t height, const std::vector<uint32_t>& colours,
                           uint8_t leastCodeSize, const std::vector<GifCode>& codes);

// The PNG file with the sides in its header chunk replaced (and the chunk's
// checksum made anew), and interlaced when asked: a header that claims other
// rows than the image data holds.
std::string WithPngSides(std::string png, uint32_t width, uint32_t height, bool interlaced = false);

// The plain image form: a PNG file of the picture. False when it cannot be written.
bool WritePlainImage(const std::string& path, const TestPicture& picture);

// The bytes of a DDS file: "DDS ", the 124-byte header and the blocks of every
// level, each block a solid block of `argb`. `fourCC` is written as given
// ("DXT5" is the one the engine reads); a level count above 1 sets the
// mip-map-count flag.
std::string EncodeDds(int32_t width, int32_t height, int32_t levels, uint32_t argb,
                      const char* fourCC = "DXT5");
// The size of one DXT level of a width x height texture: whole 4 x 4 blocks of 16 bytes.
int64_t DxtLevelBytes(int32_t width, int32_t height, int32_t level);

}  // namespace testing_support
