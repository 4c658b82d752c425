// Picture files that other projects install (scripts/install-deps installs
// them as test data) decode through the graphics layer to the pixels an
// independent read gives: libpng's row reader for PNG, SDL2_image's own
// loaders, without this layer's header checks, for the rest. A missing file
// fails its test.
#include "platform/gfx/image_file.h"
#include "platform/window/icon.h"
#include "support/picture_files.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace gfx = platform::gfx;

// Each folder ends with a slash because the table below appends file names to it directly. These
// strings must stay above that table: both are built at start-up, in the order they appear in the
// file.
const std::string kPngSuite = "/usr/share/doc/libsixel-examples/examples/images/pngsuite/";
const std::string kSixel = "/usr/share/doc/libsixel-examples/examples/images/";
const std::string kAllegro = "/usr/share/doc/allegro5-doc/examples/data/";
const std::string kGameExamples = "/usr/share/doc/python-pygame-doc/examples/data/";
const std::string kGameDocImages = "/usr/share/doc/python-pygame-doc/html/_images/";
const std::string kToolkitImages = "/usr/share/tcltk/tk8.6/images/";

// The independent read's result, which the test compares value by value: rows without padding,
// width * height values, each 0xAARRGGBB.
struct Reference {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
};

// SDL2_image's loader for the type, its surface as A8R8G8B8; opaque where the
// surface has neither alpha nor a colour key.
bool ReadWithSdlImage(const std::string& path, const char* type, Reference& out) {
    // The 1 hands the stream to SDL2_image, which closes it even when loading fails, so nothing
    // leaks on the early return. A file that can't be opened gives a null stream, which ends as a
    // null surface too. Naming the type matters for Targa, which has no signature to recognise it
    // by.
    SDL_Surface* surface = IMG_LoadTyped_RW(SDL_RWFromFile(path.c_str(), "rb"), 1, type);
    if (!surface) return false;
    // This has to be asked of the source surface before it is converted and freed: the ARGB8888
    // copy has an alpha mask whatever the file held.
    const bool alpha = surface->format->Amask != 0 || SDL_HasColorKey(surface);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (!argb) return false;
    out.width = static_cast<uint32_t>(argb->w);
    out.height = static_cast<uint32_t>(argb->h);
    // The cast makes the product size_t instead of a 32-bit value.
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x) {
            // The pitch is in bytes and may include padding, so the row step is pitch / 4 pixels
            // and not the width.
            const uint32_t p = static_cast<const uint32_t*>(argb->pixels)[y * (argb->pitch / 4) + x];
            // Without alpha in the source the top byte is forced, so 0x00102030 is stored as
            // 0xFF102030.
            out.pixels[y * out.width + x] = alpha ? p : p | 0xFF000000u;
        }
    SDL_FreeSurface(argb);
    return true;
}

// One row of the table: the type also picks the reference reader, while the description only
// labels failures.
struct InstalledPicture {
    std::string path;
    const char* type;  // SDL2_image's name of the format; null for PNG
    const char* what;
};

const InstalledPicture kPictures[] = {
    {kPngSuite + "interlacing/basi0g16.png", nullptr, "interlaced 16-bit grey"},
    {kPngSuite + "interlacing/basi3p02.png", nullptr, "interlaced 2-bit palette"},
    {kPngSuite + "interlacing/basi6a16.png", nullptr, "interlaced 16-bit RGBA"},
    {kPngSuite + "basic/basn4a08.png", nullptr, "grey and alpha"},
    {kPngSuite + "transparency/tp1n3p08.png", nullptr, "palette with a transparency chunk"},
    {kPngSuite + "transparency/tbbn0g04.png", nullptr, "4-bit grey with a transparent grey"},
    {kPngSuite + "transparency/tbrn2c08.png", nullptr, "RGB with a transparent colour"},
    {kPngSuite + "odd/s01i3p01.png", nullptr, "interlaced 1 x 1"},
    {kSixel + "snake.jpg", "JPG", "baseline JPEG"},
    {kSixel + "snake-progressive.jpg", "JPG", "progressive JPEG"},
    {kSixel + "snake-grayscale.jpg", "JPG", "grey JPEG"},
    {kGameExamples + "alien1.jpg", "JPG", "JPEG with Exif data"},
    {kSixel + "seq2gif.gif", "GIF", "GIF of nine frames (the first is read)"},
    {kGameExamples + "bomb.gif", "GIF", "GIF with a local palette and transparency"},
    {kGameDocImages + "chimpshot.gif", "GIF", "large GIF with a local palette"},
    {kToolkitImages + "tai-ku.gif", "GIF", "interlaced GIF with transparency"},
    {kToolkitImages + "logoMed.gif", "GIF", "GIF87a"},
    {kGameExamples + "liquid.bmp", "BMP", "4-bit BMP"},
    {kAllegro + "alexlogo.bmp", "BMP", "8-bit run-length BMP"},
    {kAllegro + "gradient1.bmp", "BMP", "8-bit BMP with a version 5 header"},
    {kAllegro + "fakeamp.bmp", "BMP", "24-bit BMP"},
    {kSixel + "snake.bmp", "BMP", "24-bit BMP with a version 5 header"},
    {kAllegro + "font.tga", "TGA", "32-bit run-length Targa"},
    {kAllegro + "texture.tga", "TGA", "24-bit run-length Targa"},
    {kAllegro + "icon.tga", "TGA", "32-bit Targa stored top-down"},
    {kSixel + "snake.tga", "TGA", "24-bit Targa"},
    {kSixel + "snake.pbm", "PNM", "binary bitmap"},
    {kSixel + "snake-ascii.pgm", "PNM", "text grey map"},
    {kGameExamples + "crimson.pnm", "PNM", "binary pixel map"},
};

// A failed ASSERT leaves the whole test, so the pictures after it go unchecked; a pixel mismatch
// is only an EXPECT and the loop goes on.
TEST(InstalledPictures, DecodeToThePixelsOfAnIndependentRead) {
    for (const InstalledPicture& file : kPictures) {
        SCOPED_TRACE(std::string(file.what) + ": " + file.path);
        ASSERT_TRUE(testing_support::FileExists(file.path)) << "scripts/install-deps installs it as test data";
        Reference expected;
        ASSERT_TRUE(file.type ? ReadWithSdlImage(file.path, file.type, expected)
                              : testing_support::ReadPngFileExpanded(file.path, expected.width, expected.height,
                                                                     expected.pixels));
        gfx::Picture picture;
        ASSERT_TRUE(gfx::DecodePictureFile(file.path, picture));
        // Both sides must agree before the pixel loop, which indexes the decoded pixels by the
        // reference's count.
        ASSERT_EQ(picture.width, expected.width);
        ASSERT_EQ(picture.height, expected.height);
        size_t wrong = 0;
        // Each comparison adds 0 or 1, so a badly decoded picture reports one total instead of a
        // failure per pixel.
        for (size_t i = 0; i < expected.pixels.size(); ++i) wrong += picture.pixels[i] != expected.pixels[i];
        EXPECT_EQ(wrong, 0u);
    }
}

// Icons of .ico files with several images: the one nearest the asked size,
// with the mask's transparent pixels.
TEST(InstalledPictures, IconFilesGiveTheirNearestImage) {
    const std::string path = "/usr/share/doc/python-pygame-doc/html/_static/pygame.ico";  // 32 and 16 pixels, 4-bit
    ASSERT_TRUE(testing_support::FileExists(path)) << "scripts/install-deps installs it as test data";
    // The file holds both sizes, so the nearest image must match the asked size exactly.
    for (int size : {32, 16}) {
        platform::window::IconImage icon;
        ASSERT_TRUE(platform::window::LoadIconFile(path, size, icon));
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
        size_t clear = 0;
        // Counts the pixels whose alpha byte is zero.
        for (uint32_t p : icon.pixels) clear += (p >> 24) == 0;
        // Some pixels must be clear, but not all of them: an ignored mask would give 0, and a
        // blank icon would give the full count. For the 16-pixel icon, 1 to 255 of its 256 pixels
        // pass.
        EXPECT_GT(clear, 0u);
        EXPECT_LT(clear, icon.pixels.size());
    }
}

}  // namespace
