// Plain image files cut into a strip of frames: the frame count, what each
// frame holds, the whole-image frame of a 0 x 0 frame size, frame sizes that
// cut nothing, and a picture that gives no texture.
#include "image_file_fixture.h"

#include "support/byte_writer.h"
#include "support/plain_image_writer.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using image_test::ImageFileTest;
using image_test::ImagePixel;

constexpr uint32_t kColumnColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu, 0xFFFFFFFFu};

// 100 x 20: columns 0-29 red, 30-59 green, 60-89 blue, 90-99 white.
std::string Strip() {
    TestPicture picture = SolidPicture(100, 20, 0);
    for (int32_t i = 0; i < 4; ++i) FillRect(picture, 30 * i, 0, 30, 20, kColumnColours[i]);
    return EncodePng(picture);
}

using PlainImages = ImageFileTest;

TEST_F(PlainImages, TheStripIsCutIntoWholeFrames) {
    const std::string path = Write("strip.png", Strip());
    auto c = Load(path, kLoadEverything, 30, 20);
    EXPECT_EQ(c->kind, kImageKindPlainOrVt);
    EXPECT_EQ(c->loadMode, kLoadWithoutShapes);
    // The last 10 columns make no frame.
    ASSERT_EQ(c->images.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        VImage& frame = *c->images[i];
        EXPECT_EQ(frame.GetWidth(), 30);
        EXPECT_EQ(frame.GetHeight(), 20);
        int32_t a = -1, b = -1;
        frame.GetSize(a, b);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0);
        EXPECT_EQ(ImagePixel(frame, 0, 0), kColumnColours[i]);
        EXPECT_EQ(ImagePixel(frame, 29, 19), kColumnColours[i]);
        // The frame's texture is a power of two; beyond the frame it is transparent black.
        EXPECT_EQ(ImagePixel(frame, 31, 0), 0u);
    }
    EXPECT_EQ(c->frameWidth, 30);
    EXPECT_EQ(Log(), "");
}

// A picture file laid out by hand: a 2 x 2 24-bit BMP, bottom row first,
// rows padded to 4 bytes; cut into two frames of 1 x 2.
TEST_F(PlainImages, ABmpLaidOutByHandIsCutLikeAnyPicture) {
    std::string bmp = "BM";
    for (int32_t v : {54 + 16, 0, 54, 40, 2, 2}) PutInt32(bmp, v);  // sizes, data offset, info header, 2 x 2
    PutInt16(bmp, 1);   // planes
    PutInt16(bmp, 24);  // bits a pixel
    for (int32_t v : {0, 16, 2835, 2835, 0, 0}) PutInt32(bmp, v);
    bmp += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);  // bottom row: blue, green (B, G, R)
    bmp += std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8);  // top row: red, white
    auto c = Load(Write("tiny.bmp", bmp), kLoadEverything, 1, 2);
    ASSERT_EQ(c->images.size(), 2u);
    EXPECT_EQ(ImagePixel(*c->images[0], 0, 0), 0xFFFF0000u);
    EXPECT_EQ(ImagePixel(*c->images[0], 0, 1), 0xFF0000FFu);
    EXPECT_EQ(ImagePixel(*c->images[1], 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(ImagePixel(*c->images[1], 0, 1), 0xFF00FF00u);
    EXPECT_EQ(Log(), "");
}

TEST_F(PlainImages, FrameSizesThatCutOneFrameOrNothing) {
    const std::string path = Write("strip.png", Strip());
    const struct {
        int32_t width, height;
        size_t frames;
        int32_t frameWidth;
        uint32_t pixelAt95;  // column 95, row 0 of the first frame
    } cases[] = {
        {0, 0, 1, 100, kColumnColours[3]},  // 0 x 0: one frame of the whole image
        {100, 20, 1, 100, kColumnColours[3]},
        {101, 20, 0, 0, 0},
        {0, 10, 0, 0, 0},  // no width to divide by: nothing is cut
        {-30, 20, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " x " << k.height);
        auto c = Load(path, kLoadEverything, k.width, k.height);
        ASSERT_EQ(c->images.size(), k.frames);
        if (k.frames) {
            EXPECT_EQ(c->images[0]->GetWidth(), k.frameWidth);
            EXPECT_EQ(ImagePixel(*c->images[0], 95, 0), k.pixelAt95);
        }
        // The container keeps the frame size it was given.
        EXPECT_EQ(c->frameWidth, k.width);
        EXPECT_EQ(c->frameHeight, k.height);
    }
    EXPECT_EQ(Log(), "");
}

// Frames taller than the image lie partly outside it: nothing is copied into them.
TEST_F(PlainImages, FramesTallerThanTheImageStayEmpty) {
    auto tall = Load(Write("strip.png", Strip()), kLoadEverything, 30, 40);
    ASSERT_EQ(tall->images.size(), 3u);
    EXPECT_EQ(tall->images[0]->GetHeight(), 40);
    EXPECT_EQ(ImagePixel(*tall->images[0], 0, 0), 0u);
    EXPECT_EQ(ImagePixel(*tall->images[2], 10, 10), 0u);
}

TEST_F(PlainImages, AnUpperCaseVtExtensionIsAPlainImage) {
    auto c = WriteAndLoad("strip.VT", Strip());
    EXPECT_EQ(c->kind, kImageKindPlainOrVt);
    ASSERT_EQ(c->images.size(), 1u);
    EXPECT_EQ(c->images[0]->GetWidth(), 100);
}

using PlainImagesWithoutDevice = image_test::ImageFileWithoutDeviceTest;

// A picture that gives no texture (no device yet, or no file) is reported and
// cuts no frame, also with a 0 x 0 frame size, whose frame width would come
// from the missing picture.
TEST_F(PlainImagesWithoutDevice, NoTextureCutsNoFrame) {
    const std::string path = Write("strip.png", Strip());
    for (const std::string& name : {path, engine.GameDir() + "/data/missing.png"}) {
        ClearLog();
        auto c = Load(name, kLoadEverything, 0, 0);
        EXPECT_NE(Log().find("can't open file <" + name + ">"), std::string::npos) << Log();
        EXPECT_TRUE(c->images.empty());
        EXPECT_EQ(c->frameWidth, 0);
    }
}

}  // namespace
