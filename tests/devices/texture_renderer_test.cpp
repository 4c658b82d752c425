// The movie's renderer on its own: the media types it takes, the video size it
// publishes, and the copy of a bottom-up BGR picture into the texture:
// upright, opaque, rows padded, and cut where the texture ends.
#include "devices/movie_player.h"
#include "devices/texture_renderer.h"
#include "platform/gfx/texture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace gfx = platform::gfx;
namespace video = platform::video;

gfx::Ref<gfx::Texture> MakeTexture(uint32_t width, uint32_t height, gfx::Format format = gfx::Format::X8R8G8B8) {
    return gfx::Texture::Create(width, height, 1, gfx::UsageNone, format, gfx::Pool::Managed);
}

video::MediaType VideoType(int32_t width, int32_t height) {
    video::MediaType type;
    type.majorType = video::MajorType::Video;
    type.subType = video::SubType::Rgb24;
    type.formatType = video::FormatType::VideoInfo;
    type.videoInfo.width = width;
    type.videoInfo.height = height;
    type.videoInfo.bitCount = 24;
    return type;
}

// A bottom-up BGR picture whose pixel (x, y from the top) is (x, y, 0x5A).
std::vector<uint8_t> Picture(int32_t width, int32_t height, uint32_t pitch) {
    std::vector<uint8_t> bytes(static_cast<size_t>(pitch) * height, 0xEE);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &bytes[static_cast<size_t>(row) * pitch + static_cast<size_t>(x) * 3];
            p[0] = 0x5A;                                           // blue
            p[1] = static_cast<uint8_t>(height - 1 - row);         // green: y
            p[2] = static_cast<uint8_t>(x);                        // red: x
        }
    return bytes;
}

uint32_t Texel(gfx::Texture& texture, int32_t x, int32_t y) {
    gfx::LockedRect lock;
    EXPECT_EQ(texture.LockRect(0, lock, nullptr, gfx::LockReadOnly), gfx::Result::Ok);
    const uint32_t texel =
        reinterpret_cast<const uint32_t*>(lock.bits + static_cast<size_t>(y) * lock.pitch)[x];
    texture.UnlockRect(0);
    return texel;
}

TEST(TextureRendererTest, TakesRgb24VideoInAVideoInfoFormatOnly) {
    MovieParameters parameters;
    video::Result result = video::Result::Fail;
    CTextureRenderer renderer(MakeTexture(16, 16), parameters, result);
    EXPECT_EQ(result, video::Result::Ok);

    video::MediaType noFormat = VideoType(8, 8);
    noFormat.formatType = video::FormatType::None;
    video::MediaType sound = VideoType(8, 8);
    sound.majorType = video::MajorType::Audio;
    video::MediaType rgb32 = VideoType(8, 8);
    rgb32.subType = video::SubType::Rgb32;
    const video::MediaType rgb24 = VideoType(8, 8);
    const struct {
        const video::MediaType* type;
        video::Result expected;
    } cases[] = {{nullptr, video::Result::Pointer},
                 {&noFormat, video::Result::InvalidArg},
                 {&sound, video::Result::Fail},
                 {&rgb32, video::Result::Fail},
                 {&rgb24, video::Result::Ok}};
    for (const auto& c : cases) EXPECT_EQ(renderer.CheckMediaType(c.type), c.expected);
}

TEST(TextureRendererTest, PublishesTheVideoSizeAndPadsSourceRowsToFourBytes) {
    MovieParameters parameters;
    video::Result result;
    CTextureRenderer renderer(MakeTexture(16, 16), parameters, result);
    const struct {
        int32_t width, height;
        uint32_t pitch;
        int32_t publishedHeight;
    } cases[] = {{1, 1, 4, 1}, {2, 3, 8, 3}, {3, 5, 12, 5}, {4, 2, 12, 2}, {5, -7, 16, 7}, {640, 480, 1920, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const video::MediaType type = VideoType(c.width, c.height);
        ASSERT_EQ(renderer.SetMediaType(&type), video::Result::Ok);
        EXPECT_EQ(renderer.SourcePitch(), c.pitch);
        EXPECT_EQ(parameters.videoWidth, c.width);
        EXPECT_EQ(parameters.videoHeight, c.publishedHeight) << "a top-down height counts as its size";
    }
}

TEST(TextureRendererTest, CopiesThePictureUprightAndOpaqueAndCutsItAtTheTexturesEdge) {
    const struct {
        const char* what;
        uint32_t textureWidth, textureHeight;
        int32_t width, height;
    } cases[] = {
        // An odd width: every row carries a padding byte the copy must skip.
        {"inside", 16, 16, 5, 3},
        // The texture's memory ends with its last row: a copy past it would be caught.
        {"larger than the texture", 4, 2, 7, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MovieParameters parameters;
        video::Result result;
        gfx::Ref<gfx::Texture> texture = MakeTexture(c.textureWidth, c.textureHeight);
        CTextureRenderer renderer(texture, parameters, result);
        const video::MediaType type = VideoType(c.width, c.height);
        renderer.SetMediaType(&type);
        std::vector<uint8_t> bytes = Picture(c.width, c.height, renderer.SourcePitch());
        video::MediaSample sample(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
        ASSERT_EQ(renderer.DoRenderSample(&sample), video::Result::Ok);
        // The top-left part of the picture that fits; nothing beyond it.
        for (int32_t y = 0; y < static_cast<int32_t>(c.textureHeight); ++y)
            for (int32_t x = 0; x < static_cast<int32_t>(c.textureWidth); ++x) {
                const bool shown = x < c.width && y < c.height;
                EXPECT_EQ(Texel(*texture, x, y), shown ? 0xFF00005Au | uint32_t(x) << 16 | uint32_t(y) << 8 : 0u)
                    << x << "," << y;
            }
    }
}

TEST(TextureRendererTest, RefusesWhatItCannotCopy) {
    MovieParameters parameters;
    video::Result result;
    const video::MediaType type = VideoType(4, 4);
    std::vector<uint8_t> bytes = Picture(4, 4, 12);
    video::MediaSample sample(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);

    CTextureRenderer withoutTexture(nullptr, parameters, result);
    withoutTexture.SetMediaType(&type);
    EXPECT_EQ(withoutTexture.DoRenderSample(&sample), video::Result::Unexpected);
    EXPECT_EQ(withoutTexture.DoRenderSample(nullptr), video::Result::Pointer);

    // A 16-bit texture has no room for the 32-bit texels.
    CTextureRenderer narrow(MakeTexture(8, 8, gfx::Format::A4R4G4B4), parameters, result);
    narrow.SetMediaType(&type);
    EXPECT_EQ(narrow.DoRenderSample(&sample), video::Result::Fail);

    // A texture locked elsewhere fails the copy, and stays as it was.
    gfx::Ref<gfx::Texture> texture = MakeTexture(8, 8);
    CTextureRenderer renderer(texture, parameters, result);
    renderer.SetMediaType(&type);
    gfx::LockedRect lock;
    ASSERT_EQ(texture->LockRect(0, lock, nullptr, 0), gfx::Result::Ok);
    EXPECT_EQ(renderer.DoRenderSample(&sample), video::Result::Fail);
    texture->UnlockRect(0);

    // A sample shorter than the picture: only the rows it holds are read.
    video::MediaSample shortSample(bytes.data(), 2 * 12 + 5, 0);
    EXPECT_EQ(renderer.DoRenderSample(&shortSample), video::Result::Ok);
    EXPECT_EQ(Texel(*texture, 1, 3), 0xFF00005Au | 1u << 16 | 3u << 8) << "source row 0 is the bottom row";
    EXPECT_EQ(Texel(*texture, 1, 1), 0u) << "source row 2 was not in the sample";
}

}  // namespace
