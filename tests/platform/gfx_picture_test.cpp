/*
 * Checks the ways pixels get into and out of textures: decoding pictures from files and memory,
 * writing PNG files, scaling, copying between surfaces, and drawing into a texture through a
 * render-to-surface object. Inputs are small patterns made in the test, apart from a set of
 * installed sample pictures, and results are read back as 32-bit ARGB. Bad rectangles, damaged
 * files and a null device are tried as well and have to come back as errors.
 */
#include "platform/gfx/image_file.h"

#include "platform/gfx/sprite.h"
#include "platform/window/icon.h"
#include "platform/window/png_picture.h"
#include "support/picture_files.h"
#include "support/png_writer.h"
#include "support/temp_dir.h"
#include "gfx_test_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

namespace gfx = platform::gfx;
using gfx::Result;
using gfx_test::MakeTexture;
using gfx_test::TestDevice;

const std::string kAllegroData = "/usr/share/doc/allegro5-doc/examples/data/";

using testing_support::FileExists;
using testing_support::ReadPngFile;

// Copies level 0 without row padding, so pixel (x, y) is at y * width + x. It uses EXPECT because
// an ASSERT cannot return from a function that has a result.
std::vector<uint32_t> LevelPixels(gfx::Texture& t) {
    const gfx::SurfaceDesc& d = t.Level(0)->Desc();
    std::vector<uint32_t> out(static_cast<size_t>(d.width) * d.height);
    EXPECT_TRUE(t.Level(0)->ReadArgb({0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)},
                                     out.data(), d.width));
    return out;
}

TEST(GfxPicture, DdsPicturesOfEachBlockFormatMatchThePictureTheyWereMadeFrom) {
    if (!FileExists(kAllegroData + "mysha.tga")) FAIL() << "allegro5-doc is not installed (scripts/install-deps)";
    gfx::Picture source;
    ASSERT_TRUE(gfx::DecodePictureFile(kAllegroData + "mysha.tga", source));
    ASSERT_EQ(source.width, 320u);
    ASSERT_EQ(source.height, 200u);
    for (const char* name : {"mysha_dxt1.dds", "mysha_dxt3.dds", "mysha_dxt5.dds"}) {
        gfx::Picture dds;
        ASSERT_TRUE(gfx::DecodePictureFile(kAllegroData + name, dds)) << name;
        ASSERT_EQ(dds.width, 320u);
        ASSERT_EQ(dds.height, 200u);
        // Colour is judged by its mean error over three channels, alpha by its worst pixel,
        // because a few wrong alpha values would vanish in a mean. For 320 x 200 pixels the limit
        // of 2.5 allows a summed error just below 480000.
        double error = 0;
        int worstAlpha = 0;
        for (size_t i = 0; i < dds.pixels.size(); ++i) {
            for (int shift = 0; shift < 24; shift += 8)
                error += std::abs(static_cast<int>((dds.pixels[i] >> shift) & 0xFF) -
                                  static_cast<int>((source.pixels[i] >> shift) & 0xFF));
            worstAlpha = std::max(worstAlpha, std::abs(static_cast<int>(dds.pixels[i] >> 24) -
                                                       static_cast<int>(source.pixels[i] >> 24)));
        }
        // Block compression loses a little colour; a misread block loses much more.
        EXPECT_LT(error / (dds.pixels.size() * 3.0), 2.5) << name;
        EXPECT_LE(worstAlpha, 8) << name;
    }
    // The info names the format stored in the file, not the one it is decoded to.
    gfx::ImageInfo info;
    ASSERT_EQ(gfx::GetImageInfoFromFile(kAllegroData + "mysha_dxt5.dds", info), Result::Ok);
    EXPECT_EQ(info.format, gfx::Format::DXT5);
}

TEST(GfxPicture, PngFilesHoldTheSurfaceOrARectangleOfIt) {
    testing_support::TempDir dir;
    // Each pixel is different, and column 0 has alpha 0 over a colour that is not zero. The file
    // has to keep that colour too, which premultiplied pixels would lose.
    auto t = MakeTexture(8, 4, [](uint32_t x, uint32_t y) { return (x * 30) << 24 | y << 16 | x << 8 | 7; });
    ASSERT_EQ(gfx::SaveSurfaceToPng(dir.Path() + "/all.png", *t->Level(0), nullptr), Result::Ok);
    // Right and bottom are exclusive, so 2, 1, 5, 3 is 3 x 2 pixels, and the first one in the file
    // is (2, 1) of the surface.
    const gfx::Rect part{2, 1, 5, 3};
    ASSERT_EQ(gfx::SaveSurfaceToPng(dir.Path() + "/part.png", *t->Level(0), &part), Result::Ok);
    uint32_t w, h;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadPngFile(dir.Path() + "/all.png", w, h, pixels));
    ASSERT_EQ(w, 8u);
    ASSERT_EQ(h, 4u);
    EXPECT_EQ(pixels, LevelPixels(*t));
    ASSERT_TRUE(ReadPngFile(dir.Path() + "/part.png", w, h, pixels));
    ASSERT_EQ(w, 3u);
    ASSERT_EQ(h, 2u);
    EXPECT_EQ(pixels[0], (2u * 30) << 24 | 1u << 16 | 2u << 8 | 7);
    const gfx::Rect beyond{0, 0, 9, 4};
    EXPECT_EQ(gfx::SaveSurfaceToPng(dir.Path() + "/no.png", *t->Level(0), &beyond), Result::InvalidCall);
    EXPECT_NE(gfx::SaveSurfaceToPng(dir.Path() + "/missing/dir.png", *t->Level(0), nullptr), Result::Ok);
    EXPECT_FALSE(FileExists(dir.Path() + "/no.png"));
}

TEST(GfxPicture, ScalingCopiesEqualSizesAndAveragesBoxesWhenHalving) {
    // 4 x 4 made of four uniform 2 x 2 blocks.
    std::vector<uint32_t> src(16);
    const uint32_t colours[4] = {0xFF102030u, 0x80FFFFFFu, 0x00000000u, 0xFF0000FFu};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) src[y * 4 + x] = colours[(y / 2) * 2 + x / 2];
    // At equal sizes the filter has no say: even the averaging ones return the source bit for bit.
    for (gfx::Filter f : {gfx::Filter::Default, gfx::Filter::Point, gfx::Filter::Linear, gfx::Filter::Box}) {
        std::vector<uint32_t> same(16);
        gfx::ScalePixels(src.data(), 4, 4, 4, same.data(), 4, 4, 4, f);
        EXPECT_EQ(same, src);
    }
    // Each target pixel averages one 2 x 2 block; as the blocks are uniform, the result is the
    // four colours without rounding.
    std::vector<uint32_t> half(4);
    gfx::ScalePixels(src.data(), 4, 4, 4, half.data(), 2, 2, 2, gfx::Filter::Default);
    EXPECT_EQ(half, std::vector<uint32_t>(colours, colours + 4));
    // Enlarging: bilinear between the centres, clamped at the edges.
    const uint32_t row[2] = {0xFF000000u, 0xFF0000FFu};
    // Target centre 1 lies at (1 + 0.5) / 2 - 0.5 = 0.25 between the two source centres, so blue
    // is 255 x 0.25 = 63.75, rounded to 64; centre 2 lies at 0.75 and gives 191. Centres 0 and 3
    // fall outside and take the end pixels.
    uint32_t wide[4];
    gfx::ScalePixels(row, 2, 2, 1, wide, 4, 4, 1, gfx::Filter::Default);
    EXPECT_EQ(wide[0], 0xFF000000u);
    EXPECT_EQ(wide[1] & 0xFF, 64u);
    EXPECT_EQ(wide[2] & 0xFF, 191u);
    EXPECT_EQ(wide[3], 0xFF0000FFu);
}

TEST(GfxPicture, FileAndMemoryTexturesHoldThePictureUnscaledAtTheTopLeft) {
    testing_support::TempDir dir;
    // Red goes by column, green and blue by row with their channel number added, so a swap of
    // channels or axes shows.
    const auto png = testing_support::PngBytes(
        testing_support::MakePng(5, 3, false, [](uint32_t x, uint32_t y, int c) { return c == 0 ? x * 40 : y * 50 + c; }));
    const std::string path = dir.Write("five.png", png);
    TestDevice d;
    gfx::TextureFileOptions options;
    // Larger than the 5 x 3 picture. The load from memory is given no options and has to arrive at
    // the same 8 x 4, the next powers of two.
    options.width = 8;
    options.height = 4;
    gfx::Ref<gfx::Texture> fromFile, fromMemory;
    gfx::ImageInfo info;
    ASSERT_EQ(gfx::CreateTextureFromFile(d.device.Get(), path, options, fromFile, &info), Result::Ok);
    EXPECT_EQ(info.width, 5u);
    EXPECT_EQ(info.height, 3u);
    EXPECT_EQ(info.format, gfx::Format::X8R8G8B8);
    const std::vector<uint8_t> bytes(png.begin(), png.end());
    ASSERT_EQ(gfx::CreateTextureFromFileInMemory(d.device.Get(), bytes, fromMemory), Result::Ok);
    for (gfx::Texture* t : {fromFile.Get(), fromMemory.Get()}) {
        EXPECT_EQ(t->Level(0)->Desc().width, 8u);
        EXPECT_EQ(t->Level(0)->Desc().height, 4u);
        const std::vector<uint32_t> texels = LevelPixels(*t);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                // Outside the 5 x 3 corner the texels are transparent black; inside, alpha is 255
                // because the file has none.
                const uint32_t expected = (x < 5 && y < 3) ? (0xFF000000u | (x * 40) << 16 | (y * 50 + 1) << 8 | (y * 50 + 2)) : 0;
                EXPECT_EQ(texels[y * 8 + x], expected) << x << "," << y;
            }
    }
    gfx::Ref<gfx::Texture> none;
    EXPECT_NE(gfx::CreateTextureFromFile(nullptr, path, options, none), Result::Ok);
    EXPECT_NE(gfx::CreateTextureFromFile(d.device.Get(), dir.Path() + "/absent.png", options, none), Result::Ok);
    const std::vector<uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_NE(gfx::CreateTextureFromFileInMemory(d.device.Get(), junk, none), Result::Ok);
    EXPECT_FALSE(none);
}

TEST(GfxPicture, APngWhoseChunkClaimsMoreThanTheFileHoldsFailsAtOnce) {
    std::string png = testing_support::PngBytes(
        testing_support::MakePng(32, 32, true, [](uint32_t x, uint32_t, int) { return x; }));
    // After the header (33 bytes) a gamma chunk claims 59140 bytes; the file ends
    // a few bytes later. (A reader that goes on after a short read never ends.)
    png.insert(33, std::string("\x00\x00\xE7\x04gAMA\x00\x01\x86\xA0", 12));
    // The chunk's data starts at byte 41, so cutting at 78 leaves 37 of the 59140 bytes it claims.
    png.resize(78);
    gfx::Picture picture;
    EXPECT_FALSE(gfx::DecodePicture({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, nullptr, picture));
    testing_support::TempDir dir;
    platform::window::IconImage icon;
    EXPECT_FALSE(platform::window::LoadIconFile(dir.Write("cut.png", png), 32, icon));
}

// Pictures that SDL2_image decodes become straight A8R8G8B8: opaque without
// alpha or colour key, the key's pixels transparent with one.
TEST(GfxPicture, DecodedSurfacesBecomeStraightPixelsWithinTheSideLimit) {
    // Fills row 0 only, enough for the one-row pictures here, and puts x into blue so that pixels
    // can be told apart. Returns null if SDL cannot make the surface.
    auto surface = [](int w, int h, uint32_t format) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        if (s)
            for (int x = 0; x < w; ++x)
                static_cast<uint32_t*>(s->pixels)[x] = SDL_MapRGB(s->format, 0x10, 0x20, static_cast<uint8_t>(x));
        return s;
    };
    platform::window::PngPicture picture;
    ASSERT_TRUE(platform::window::SurfaceToPicture(surface(3, 1, SDL_PIXELFORMAT_RGB888), 3, picture));
    EXPECT_FALSE(picture.hasAlpha);
    ASSERT_EQ(picture.pixels.size(), 3u);
    EXPECT_EQ(picture.pixels[2], 0xFF102002u);

    SDL_Surface* keyed = surface(3, 1, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(keyed, nullptr);
    // The key equals the colour at x = 1, so that pixel turns transparent while the one at 0 stays
    // opaque.
    SDL_SetColorKey(keyed, SDL_TRUE, SDL_MapRGB(keyed->format, 0x10, 0x20, 1));
    ASSERT_TRUE(platform::window::SurfaceToPicture(keyed, 3, picture));
    EXPECT_TRUE(picture.hasAlpha);
    EXPECT_EQ(picture.pixels[0] >> 24, 0xFFu);
    EXPECT_EQ(picture.pixels[1] >> 24, 0u);

    // Three pixels wide against a limit of two. A failure also empties the picture, which still
    // held the keyed pixels.
    EXPECT_FALSE(platform::window::SurfaceToPicture(surface(3, 1, SDL_PIXELFORMAT_RGB888), 2, picture));
    EXPECT_TRUE(picture.pixels.empty());
    EXPECT_FALSE(platform::window::SurfaceToPicture(nullptr, 3, picture));
}

TEST(GfxPicture, SurfaceCopiesScaleBetweenRectanglesInsideBothSurfaces) {
    auto from = MakeTexture(4, 4, [](uint32_t x, uint32_t y) { return x < 2 && y < 2 ? 0xFF00FF00u : 0xFFFF0000u; });
    auto to = MakeTexture(2, 2, [](uint32_t, uint32_t) { return 0x11111111u; });
    const gfx::Rect quarter{0, 0, 2, 2}, one{0, 0, 1, 1}, outside{3, 3, 5, 5};
    // Four equal green texels shrink to one green pixel; the pixel beside it, outside the target
    // rectangle, must keep its old value.
    EXPECT_EQ(gfx::LoadSurfaceFromSurface(*to->Level(0), &one, *from->Level(0), &quarter, gfx::Filter::Default),
              Result::Ok);
    EXPECT_EQ(LevelPixels(*to)[0], 0xFF00FF00u);
    EXPECT_EQ(LevelPixels(*to)[1], 0x11111111u);
    // A null rectangle means the whole surface. The source rectangle ends at 5 on a side of 4 and
    // is refused, not clipped.
    EXPECT_EQ(gfx::LoadSurfaceFromSurface(*to->Level(0), nullptr, *from->Level(0), &outside, gfx::Filter::Default),
              Result::InvalidCall);
    EXPECT_EQ(LevelPixels(*to)[3], 0x11111111u);
}

TEST(GfxPicture, RenderToSurfaceDrawsIntoAManagedLevelAndGivesTheTargetBack) {
    TestDevice d;
    auto image = MakeTexture(4, 4, [](uint32_t, uint32_t) { return 0xFF336699u; });
    auto copy = gfx::Texture::Create(8, 8, 1, gfx::UsageNone, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
    // White to begin with, so a level that EndScene failed to write would still be white at the
    // end.
    ASSERT_EQ(gfx::FillTexture(*copy, [](float, float) { return gfx::ColourValue{1, 1, 1, 1}; }), Result::Ok);
    EXPECT_EQ(LevelPixels(*copy)[63], 0xFFFFFFFFu);
    auto rts = gfx::CreateRenderToSurface(*d.device, 8, 8, gfx::Format::A8R8G8B8, false, gfx::Format::Unknown);
    ASSERT_TRUE(rts);
    gfx::Ref<gfx::Surface> before = d.device->GetRenderTarget(0);
    const gfx::Viewport vp{0, 0, 8, 8, 0, 1};
    // From here to EndScene the device draws on behalf of the managed level, which could not be
    // bound as a render target itself. EndScene has to bring the pixels into it and put the old
    // target back.
    ASSERT_EQ(rts->BeginScene(copy->Level(0), &vp), Result::Ok);
    d.device->Clear(gfx::ClearTarget, 0, 1.0f, 0);
    auto sprite = gfx::CreateSprite(*d.device);
    sprite->Begin(gfx::SpriteAlphaBlend);
    // Twice the 4 x 4 image fills the 8 x 8 level exactly, so the first and the last texel must
    // both have its colour.
    sprite->SetTransform(gfx::Scaling(2, 2, 0));
    sprite->Draw(image.Get(), nullptr, nullptr, nullptr, 0xFFFFFFFFu);
    sprite->End();
    ASSERT_EQ(rts->EndScene(gfx::Filter::Box), Result::Ok);
    EXPECT_EQ(d.device->GetRenderTarget(0), before);
    const std::vector<uint32_t> texels = LevelPixels(*copy);
    EXPECT_EQ(texels[0], 0xFF336699u);
    EXPECT_EQ(texels[63], 0xFF336699u);
}

}  // namespace
