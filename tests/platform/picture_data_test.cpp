// Pictures in memory: every format the layer reads decodes to the same
// straight pixels; a header is read before anything is decoded, so sides
// beyond what a texture can have, or a header that claims more pixels than
// its file can hold, cost nothing; formats without a checked header are not
// read at all. Icons go the same way.
#include "platform/gfx/image_file.h"
#include "platform/window/icon.h"
#include "platform/window/picture_data.h"
#include "support/jpeg_writer.h"
#include "support/peak_memory.h"
#include "support/plain_image_writer.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

namespace gfx = platform::gfx;
using namespace testing_support;

// What a damaged picture may cost at most: the decoder's own tables, never
// anything sized by the sides its header claims.
constexpr size_t kDamagedPictureBytes = size_t{1} << 20;

bool Decode(const std::string& bytes, gfx::Picture& picture) {
    return gfx::DecodePicture({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, nullptr, picture);
}

// The lossy formats hold one colour throughout.
constexpr uint32_t kLossyColour = 0xFF336699;

TestPicture Sample() {
    TestPicture picture = SolidPicture(3, 2, 0xFF102030);
    picture.Set(1, 0, 0xFFF0E0D0);
    picture.Set(2, 1, 0xFF00FF00);
    return picture;
}

void Patch16(std::string& bytes, size_t at, uint32_t value, bool bigEndian = false) {
    bytes[at + (bigEndian ? 1 : 0)] = static_cast<char>(value & 0xFF);
    bytes[at + (bigEndian ? 0 : 1)] = static_cast<char>(value >> 8);
}

void Patch32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

void AppendLe32(std::string& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
}

void PatchBig32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// Each format's file of the sample picture with the sides in its header set
// to width x height; the rest of the file stays as it was.
struct Claim {
    const char* format;
    std::string (*make)(uint32_t width, uint32_t height);
};

const Claim kClaims[] = {
    {"PNG",
     [](uint32_t w, uint32_t h) { return WithPngSides(EncodePng(Sample()), w, h); }},
    {"BMP",
     [](uint32_t w, uint32_t h) {
         std::string bmp = EncodeBmp(Sample());
         Patch32(bmp, 18, w);
         Patch32(bmp, 22, h);
         return bmp;
     }},
    {"Targa",
     [](uint32_t w, uint32_t h) {
         std::string tga = EncodeTga(Sample());
         Patch16(tga, 12, w);
         Patch16(tga, 14, h);
         return tga;
     }},
    {"PPM",
     [](uint32_t w, uint32_t h) {
         const std::string ppm = EncodePpm(Sample());
         return "P6 " + std::to_string(w) + " " + std::to_string(h) + " 255\n" + ppm.substr(ppm.find("255\n") + 4);
     }},
    {"GIF",
     [](uint32_t w, uint32_t h) {
         std::string gif = EncodeGif(Sample());
         Patch16(gif, 6, w);
         Patch16(gif, 8, h);
         const size_t image = 13 + 3 * 256;  // the descriptor follows the colour table
         Patch16(gif, image + 5, w);
         Patch16(gif, image + 7, h);
         return gif;
     }},
    {"JPEG",
     [](uint32_t w, uint32_t h) {
         std::string jpeg = EncodeJpeg(SolidPicture(3, 2, kLossyColour));
         for (size_t at = 2; at + 9 <= jpeg.size(); at += 2 + (uint8_t(jpeg[at + 2]) << 8 | uint8_t(jpeg[at + 3]))) {
             const uint8_t marker = static_cast<uint8_t>(jpeg[at + 1]);
             if (marker == 0xC0 || marker == 0xC2) {
                 Patch16(jpeg, at + 5, h, true);
                 Patch16(jpeg, at + 7, w, true);
                 break;
             }
         }
         return jpeg;
     }},
    {"DDS",
     [](uint32_t w, uint32_t h) {
         std::string dds = EncodeDds(4, 4, 1, kLossyColour);
         Patch32(dds, 12, h);
         Patch32(dds, 16, w);
         return dds;
     }},
};

TEST(PictureData, EveryFormatReadGivesTheSamePixels) {
    const TestPicture sample = Sample();
    for (const Claim& claim : kClaims) {
        SCOPED_TRACE(claim.format);
        gfx::Picture picture;
        ASSERT_TRUE(Decode(claim.make(3, 2), picture));
        ASSERT_EQ(picture.width, 3u);
        ASSERT_EQ(picture.height, 2u);
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            const uint32_t got = picture.pixels[i], wanted = sample.pixels[i];
            if (std::string(claim.format) == "JPEG" || std::string(claim.format) == "DDS") {
                for (int shift = 0; shift < 24; shift += 8)
                    EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF),
                                static_cast<int>((kLossyColour >> shift) & 0xFF), 8)
                        << i;
                EXPECT_EQ(got >> 24, 0xFFu) << i;
            } else {
                EXPECT_EQ(got, wanted) << i;
            }
        }
    }
}

// A header whose sides no texture can have is refused, also when the file
// holds all of its pixels.
TEST(PictureData, SidesAboveTheLargestTextureAreRefusedFromTheHeader) {
    const struct {
        const char* format;
        std::string bytes;
    } cases[] = {
        {"PNG", EncodePng(SolidPicture(8193, 1, 0xFF0000FF))},
        {"PNG tall", EncodePng(SolidPicture(1, 8193, 0xFF0000FF))},
        {"BMP", EncodeBmp(SolidPicture(8193, 1, 0xFF0000FF))},
        {"Targa", EncodeTga(SolidPicture(1, 8193, 0xFF0000FF))},
        {"PPM", EncodePpm(SolidPicture(8193, 1, 0xFF0000FF))},
        {"GIF", EncodeGif(SolidPicture(8193, 1, 0xFF0000FF))},
        {"DDS", EncodeDds(8196, 4, 1, 0xFF0000FF, "DXT1")},
    };
    for (const auto& c : cases) {
        gfx::Picture picture;
        EXPECT_FALSE(Decode(c.bytes, picture)) << c.format;
        EXPECT_TRUE(picture.pixels.empty()) << c.format;
    }
    gfx::Picture largest;
    EXPECT_TRUE(Decode(EncodeGif(SolidPicture(8192, 1, 0xFF0000FF)), largest));
    EXPECT_EQ(largest.width, 8192u);
}

// A file of a few hundred bytes whose header claims 8192 x 8192 pixels (a
// quarter of a gigabyte decoded) fails at the cost of a small file, in every
// format; so does one claiming the largest icon (1024 x 1024) through the icon
// reader, as a picture file or inside an .ico file.
TEST(PictureData, HeadersClaimingMoreThanTheFileHoldsCostLikeTheFile) {
    TempDir dir;
    auto expectCheap = [&](const std::string& bytes, uint32_t side) {
        ASSERT_LT(bytes.size(), 4096u);
        gfx::Picture picture;
        PeakMemory decode;
        EXPECT_FALSE(Decode(bytes, picture));
        EXPECT_LT(decode.PeakBytes(), kDamagedPictureBytes) << side;
        platform::window::IconImage icon;
        const std::string path = dir.Write("claim.bin", bytes);
        PeakMemory iconRead;
        EXPECT_FALSE(platform::window::LoadIconFile(path, 32, icon));
        EXPECT_LT(iconRead.PeakBytes(), kDamagedPictureBytes) << side;
    };
    for (const Claim& claim : kClaims) {
        SCOPED_TRACE(claim.format);
        for (uint32_t side : {8192u, 1024u}) expectCheap(claim.make(side, side), side);
    }
    // Interlaced rows come in passes over the whole height: still only what was read is kept.
    SCOPED_TRACE("interlaced PNG");
    const std::string interlaced = WithPngSides(EncodePng(Sample()), 1024, 1024, true);
    expectCheap(WithPngSides(interlaced, 8192, 8192, true), 8192);
    expectCheap(interlaced, 1024);
    // An .ico file whose one image is that PNG.
    std::string ico("\0\0\1\0\1\0\0\0\0\0\1\0 \0", 14);
    AppendLe32(ico, static_cast<uint32_t>(interlaced.size()));
    AppendLe32(ico, 22);
    platform::window::IconImage icon;
    PeakMemory iconRead;
    EXPECT_FALSE(platform::window::LoadIconFile(dir.Write("claim.ico", ico + interlaced), 32, icon));
    EXPECT_LT(iconRead.PeakBytes(), kDamagedPictureBytes);
}

// A GIF image compressed as encoders do it (codes of every width up to 12
// bits, codes for repeats, the repeat of the entry being made, a table filled
// and cleared) decodes; one whose codes name table entries not yet made, or
// an entry where a pixel must come, is refused before SDL2_image sees it: its
// decoder overruns its own memory on such codes.
TEST(PictureData, GifImagesDecodeOnlyWithCodesTheirTableHolds) {
    TestPicture picture = SolidPicture(128, 96, 0xFF000000);
    uint32_t seed = 1;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 128; ++x) {
            seed = seed * 1103515245u + 12345u;
            picture.Set(x, y, 0xFF000000 | ((seed >> 16) % 200) * 0x010101);  // 200 greys
        }
    FillRect(picture, 0, 64, 128, 16, 0xFF204080);
    FillRect(picture, 30, 70, 50, 20, 0xFFFFFFFF);
    gfx::Picture decoded;
    ASSERT_TRUE(Decode(EncodeCompressedGif(picture), decoded));
    ASSERT_EQ(decoded.width, 128u);
    ASSERT_EQ(decoded.height, 96u);
    EXPECT_TRUE(std::equal(picture.pixels.begin(), picture.pixels.end(), decoded.pixels.begin()));
    // Two colours in codes from 3 bits on.
    TestPicture twoColours = SolidPicture(128, 64, 0xFFFFFFFF);
    for (int32_t i = 0; i < 128 * 64; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (seed & 0x10000) twoColours.pixels[static_cast<size_t>(i)] = 0xFF000000;
    }
    ASSERT_TRUE(Decode(EncodeCompressedGif(twoColours, 2), decoded));
    EXPECT_TRUE(std::equal(twoColours.pixels.begin(), twoColours.pixels.end(), decoded.pixels.begin()));

    // 8 x 8 images of least code size 3: 8 is the clear code, 9 the end, 10
    // the first entry; codes are 4 bits wide. In each, two entries come to
    // lead to one another.
    const struct {
        const char* what;
        uint8_t leastCodeSize;
        std::vector<GifCode> codes;
    } damaged[] = {
        {"a code beyond the next entry", 3, {{8, 4}, {0, 4}, {12, 4}, {11, 4}, {0, 4}, {11, 4}, {9, 4}}},
        {"a code beyond the next entry after a clear", 3,
         {{8, 4}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {8, 4}, {0, 4}, {12, 4}, {11, 4}, {0, 4}, {11, 4}, {9, 4}}},
        // Least code size 2: 4 is the clear code, 6 the first entry.
        {"an entry in place of the first pixel", 2, {{7, 3}, {6, 3}, {6, 3}, {7, 4}, {5, 4}}},
        // Least code size 1: codes start 2 bits wide and widen on the first entry, 4.
        {"a code beyond the next entry in 3 bits", 1, {{0, 2}, {0, 2}, {7, 3}, {6, 3}, {0, 3}, {6, 4}, {3, 4}}},
    };
    for (const auto& c : damaged) {
        gfx::Picture refused;
        EXPECT_FALSE(Decode(EncodeGifCodes(8, 8, {0x000000, 0xFFFFFF}, c.leastCodeSize, c.codes), refused)) << c.what;
        EXPECT_TRUE(refused.pixels.empty()) << c.what;
    }
}

// LZW codes of flat areas expand to thousands of pixels each, far more than
// the other formats' compressions give: a full-screen GIF of one colour, or
// of a few shapes on one, is a few kilobytes. It decodes; the same codes under
// a header that claims more pixels than they give are still refused.
TEST(PictureData, FlatGifPicturesDecodeWhateverTheirCompression) {
    TestPicture flat = SolidPicture(1024, 768, 0xFF102030);
    TestPicture shapes = flat;
    FillRect(shapes, 100, 100, 200, 50, 0xFFFFFFFF);
    FillRect(shapes, 600, 500, 30, 200, 0xFF800000);
    for (const TestPicture* picture : {&flat, &shapes}) {
        const std::string gif = EncodeCompressedGif(*picture);
        ASSERT_LT(gif.size() * platform::window::kMostPictureExpansion, picture->pixels.size() * 4);
        gfx::Picture decoded;
        ASSERT_TRUE(Decode(gif, decoded));
        ASSERT_EQ(decoded.width, 1024u);
        ASSERT_EQ(decoded.height, 768u);
        EXPECT_TRUE(std::equal(picture->pixels.begin(), picture->pixels.end(), decoded.pixels.begin()));

        std::string claim = gif;
        Patch16(claim, 6, 2048);
        Patch16(claim, 8, 1536);
        const size_t image = 13 + 3 * 256;
        Patch16(claim, image + 5, 2048);
        Patch16(claim, image + 7, 1536);
        gfx::Picture refused;
        PeakMemory decode;
        EXPECT_FALSE(Decode(claim, refused));
        EXPECT_LT(decode.PeakBytes(), kDamagedPictureBytes);
    }
}

// Only formats whose header the layer reads are decoded: vector drawings,
// TIFF and QOI files are not, though SDL2_image knows them.
TEST(PictureData, FormatsWithoutACheckedHeaderAreNotRead) {
    std::string tiff("II*\0\x08\0\0\0", 8);
    const uint16_t entries[][2] = {{256, 1}, {257, 1}, {258, 8}, {259, 1}, {262, 1}, {273, 0}, {277, 1}, {278, 1},
                                   {279, 1}};
    tiff += static_cast<char>(std::size(entries));
    tiff += '\0';
    const uint32_t dataAt = 8 + 2 + 12 * std::size(entries) + 4;
    for (const auto& [tag, value] : entries) {
        std::string entry(12, '\0');
        Patch16(entry, 0, tag);
        Patch16(entry, 2, 3);  // SHORT
        Patch32(entry, 4, 1);
        Patch16(entry, 8, tag == 273 ? dataAt : value);
        tiff += entry;
    }
    tiff += std::string(4, '\0');  // no next directory
    tiff += '\x80';                // the one grey pixel
    std::string qoi = "qoif";
    PatchBig32(qoi += std::string(4, '\0'), 4, 1);
    PatchBig32(qoi += std::string(4, '\0'), 8, 1);
    qoi += std::string("\x04\x00", 2);
    qoi += std::string("\xFE\x10\x20\x30", 4);
    qoi += std::string("\0\0\0\0\0\0\0\x01", 8);
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>";
    TempDir dir;
    for (const std::string& bytes : {tiff, qoi, svg}) {
        // SDL2_image itself reads each of them.
        SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        ASSERT_NE(surface, nullptr) << bytes.substr(0, 4);
        SDL_FreeSurface(surface);
        gfx::Picture picture;
        EXPECT_FALSE(Decode(bytes, picture)) << bytes.substr(0, 4);
        platform::window::IconImage icon;
        EXPECT_FALSE(platform::window::LoadIconFile(dir.Write("icon", bytes), 32, icon)) << bytes.substr(0, 4);
    }
}

}  // namespace
