// The vt image files, each against bytes laid out by hand: vt20 (layers and
// one image stream per frame), the vt form with PNG frames and the run-length
// form; and what they give before the device is open.
#include "image_file_fixture.h"

#include "support/byte_writer.h"
#include "support/plain_image_writer.h"
#include "support/vt_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace testing_support;
using image_test::ImageFileTest;
using image_test::ImagePixel;

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0x800000FFu, kWhite = 0xFFFFFFFFu;

void Layer(std::string& out, const char* name, int32_t first, int32_t count) {
    const size_t length = std::strlen(name);
    out.append(name, length);
    out.append(256 - length, '\0');
    PutInt32(out, first);
    PutInt32(out, count);
}

struct Offsets {
    int32_t a, b;
};

Offsets OffsetsOf(VImage& image) {
    Offsets o{};
    image.GetSize(o.a, o.b);
    return o;
}

// Three frames: a red and blue PNG, a green DDS, a white PNG.
std::vector<VtImageFrame> ImageFrames() {
    TestPicture picture = SolidPicture(4, 2, kRed);
    picture.Set(3, 1, kBlue);
    return {{1, 2, EncodePng(picture)}, {-3, 4, EncodeDds(4, 4, 1, kGreen)}, {0, 0, EncodePng(SolidPicture(2, 2, kWhite))}};
}

void ExpectImageFrames(ImageContainer& c) {
    ASSERT_EQ(c.images.size(), 3u);
    VImage& first = *c.images[0];
    EXPECT_EQ(first.GetWidth(), 4);
    EXPECT_EQ(first.GetHeight(), 2);
    EXPECT_EQ(OffsetsOf(first).a, 1);
    EXPECT_EQ(OffsetsOf(first).b, 2);
    EXPECT_EQ(ImagePixel(first, 0, 0), kRed);
    EXPECT_EQ(ImagePixel(first, 3, 1), kBlue);
    EXPECT_EQ(OffsetsOf(*c.images[1]).a, -3);
    EXPECT_EQ(ImagePixel(*c.images[1], 3, 3), kGreen);
    EXPECT_EQ(ImagePixel(*c.images[2], 1, 1), kWhite);
    EXPECT_EQ(c.FrameCount(), 3u);
    EXPECT_TRUE(c.frames.empty());
    EXPECT_TRUE(c.textures.empty());
}

using VtFileForms = ImageFileTest;

TEST_F(VtFileForms, Vt20ReadsLayersAndOneImagePerFrame) {
    const std::vector<VtImageFrame> frames = ImageFrames();
    std::string golden = "vt20";
    PutInt32(golden, 3);  // F at offset 4, L at 8: not the at header's order
    PutInt32(golden, 1);
    PutInt32(golden, 77);  // not used
    PutInt32(golden, 77);
    Layer(golden, "idle", 1, 3);
    for (const VtImageFrame& frame : frames) {
        PutInt32(golden, frame.offsetA);
        PutInt32(golden, frame.offsetB);
        golden += frame.image;
    }
    std::string written = EncodeVt20({{"idle", 1, 3}}, frames);
    std::memcpy(written.data() + 12, golden.data() + 12, 8);
    ASSERT_EQ(written, golden);

    auto c = WriteAndLoad("anim.vt", golden, kLoadEverything);
    EXPECT_EQ(c->kind, kImageKindVt20);
    EXPECT_EQ(c->loadMode, kLoadWithoutShapes);
    ASSERT_EQ(c->layers.size(), 1u);
    EXPECT_STREQ(c->layers[0].name, "idle");
    EXPECT_EQ(c->layers[0].frameCount, 3);
    EXPECT_EQ(c->FindLayer("idle"), 0);
    ExpectImageFrames(*c);
    EXPECT_EQ(Log(), "");
}

TEST_F(VtFileForms, PngFramesGiveTheContainerTheirFrameSize) {
    const std::vector<VtImageFrame> frames = ImageFrames();
    std::string golden;
    PutInt32(golden, 3);
    PutInt32(golden, 24);  // frame width
    PutInt32(golden, 16);  // frame height
    for (const VtImageFrame& frame : frames) {
        PutInt32(golden, frame.offsetA);
        PutInt32(golden, frame.offsetB);
        golden += frame.image;
    }
    ASSERT_EQ(EncodePngVt(24, 16, frames), golden);
    ASSERT_EQ(golden.substr(20, 4), "\x89PNG");  // how the form is told from the run-length one

    auto c = WriteAndLoad("anim.vt", golden);
    EXPECT_EQ(c->kind, kImageKindPlainOrVt);
    EXPECT_EQ(c->loadMode, kLoadWithoutShapes);
    EXPECT_EQ(c->frameWidth, 24);
    EXPECT_EQ(c->frameHeight, 16);
    EXPECT_TRUE(c->layers.empty());
    ExpectImageFrames(*c);
}

TEST_F(VtFileForms, RunLengthFramesBecomeImagesOfTheirPalette) {
    std::string golden;
    for (int i = 0; i < 4; ++i) PutInt16(golden, 7);  // not used
    PutInt16(golden, 1);                            // the last frame's index: two frames
    std::string first;
    PutInt16(first, 2);  // 3 x 2
    PutInt16(first, 1);
    PutInt32(first, 10);
    PutInt32(first, -20);
    first += '\x02';
    first += std::string("\x00\x00\x00\xFF", 4);        // black: fully transparent
    first += std::string("\x00\x00\xFF\xFF", 4);        // red
    first += std::string("\x04\x01\x01\x00\x01\x05", 6);  // 4 red (into the second row), 1 black, 1 past the palette
    PutInt32(golden, static_cast<int32_t>(first.size()));
    golden += first;
    std::string second;
    PutInt16(second, 1);  // 2 x 1
    PutInt16(second, 0);
    PutInt32(second, 0);
    PutInt32(second, 0);
    second += '\x01';
    second += std::string("\xFF\x00\x00\x80", 4);  // blue, half transparent
    second += std::string("\x02\x00", 2);
    PutInt32(golden, static_cast<int32_t>(second.size()));
    golden += second;
    std::string written = EncodeRunLengthVt({{3, 2, 10, -20, {0xFF000000u, kRed}, {1, 1, 1, 1, 0, 5}},
                                             {2, 1, 0, 0, {kBlue}, {0, 0}}});
    std::memcpy(written.data(), golden.data(), 8);
    ASSERT_EQ(written, golden);

    auto c = WriteAndLoad("anim.vt", golden);
    EXPECT_EQ(c->kind, kImageKindPlainOrVt);
    ASSERT_EQ(c->images.size(), 2u);
    VImage& image = *c->images[0];
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(OffsetsOf(image).a, 10);
    EXPECT_EQ(OffsetsOf(image).b, -20);
    EXPECT_EQ(ImagePixel(image, 2, 0), kRed);
    EXPECT_EQ(ImagePixel(image, 0, 1), kRed);
    EXPECT_EQ(ImagePixel(image, 1, 1), 0u);
    EXPECT_EQ(ImagePixel(image, 2, 1), 0u);
    EXPECT_EQ(ImagePixel(*c->images[1], 1, 0), kBlue);
    // The container ends with the last frame's size.
    EXPECT_EQ(c->frameWidth, 2);
    EXPECT_EQ(c->frameHeight, 1);
    EXPECT_EQ(Log(), "");
}

TEST_F(VtFileForms, ALastFrameIndexBelowZeroGivesNoFrames) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) PutInt16(bytes, 0);
    PutInt16(bytes, -1);
    auto c = WriteAndLoad("empty.vt", bytes);
    EXPECT_EQ(c->kind, kImageKindPlainOrVt);
    EXPECT_TRUE(c->images.empty());
    EXPECT_EQ(c->frameWidth, 0);
    EXPECT_EQ(Log(), "");
}

// Without a PNG signature at offset 20 the file is taken for the run-length
// form, whatever its first image is; read that way, this one is damaged.
TEST_F(VtFileForms, ADdsFirstFrameMakesARunLengthFile) {
    const std::string path = Write("dds.vt", EncodePngVt(4, 4, {{0, 0, EncodeDds(4, 4, 1, kGreen)}}));
    auto c = Load(path);
    EXPECT_EQ(c->kind, kImageKindPlainOrVt);
    EXPECT_TRUE(c->images.empty());
    EXPECT_NE(Log().find("can't read vt file <" + path + ">"), std::string::npos) << Log();
}

using VtFileWithoutDevice = image_test::ImageFileWithoutDeviceTest;

// Before the device is open the frames are images without textures, with
// their offsets; a DDS frame is passed over whole.
TEST_F(VtFileWithoutDevice, FramesAreImagesWithoutTextures) {
    const std::vector<VtImageFrame> frames = ImageFrames();
    const std::string files[] = {
        EncodeVt20({}, frames),
        EncodePngVt(4, 2, frames),
        EncodeRunLengthVt({{3, 2, 1, 2, {kRed}, std::vector<uint8_t>(6, 0)}, {2, 2, -3, 4, {kRed}, {0, 0, 0, 0}},
                           {1, 1, 0, 0, {kRed}, {0}}}),
    };
    for (const std::string& bytes : files) {
        auto c = WriteAndLoad("early.vt", bytes);
        ASSERT_EQ(c->images.size(), 3u);
        for (const OwnedImage& image : c->images) EXPECT_FALSE(image->Lock());
        EXPECT_EQ(OffsetsOf(*c->images[0]).a, 1);
        EXPECT_EQ(OffsetsOf(*c->images[1]).b, 4);
    }
    EXPECT_EQ(Log(), "");
}

}  // namespace
