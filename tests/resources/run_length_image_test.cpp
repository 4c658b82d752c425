// Decoding one frame block of a run-length vt file: runs across row ends,
// runs of 256, the transparent black of the palette, indices past the
// palette, sizes that wrap in 16 bits and blocks too short for their pixels.
#include "resources/run_length_image.h"

#include "support/byte_writer.h"
#include "support/vt_file_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace testing_support;

bool Decode(const std::string& block, RunLengthImage& image) {
    return DecodeRunLengthBlock(reinterpret_cast<const uint8_t*>(block.data()), block.size(), image);
}

TEST(RunLengthImage, BlockLaidOutByHand) {
    std::string block;
    PutInt16(block, 2);   // width - 1
    PutInt16(block, 1);   // height - 1
    PutInt32(block, 5);   // offset pair
    PutInt32(block, -6);
    block += '\x03';      // palette size
    block += std::string("\x00\x00\x00\xFF", 4);  // B G R A: black, written fully transparent
    block += std::string("\x00\x00\x01\xFF", 4);  // red 1: kept
    block += std::string("\x40\x30\x20\x80", 4);
    block += std::string("\x04\x01\x01\x00\x01\x02", 6);  // runs (4, 1), (1, 0), (1, 2)
    RunLengthFrame frame{3, 2, 5, -6, {0xFF000000u, 0xFF010000u, 0x80203040u}, {1, 1, 1, 1, 0, 2}};
    ASSERT_EQ(EncodeRunLengthBlock(frame), block);

    RunLengthImage image;
    ASSERT_TRUE(Decode(block, image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.offsetA, 5);
    EXPECT_EQ(image.offsetB, -6);
    // The first run goes on into the second row.
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF010000u, 0xFF010000u, 0xFF010000u, 0xFF010000u, 0u,
                                                   0x80203040u}));
}

TEST(RunLengthImage, RunOf256AndIndicesPastThePalette) {
    std::string block;
    PutInt16(block, 99);
    PutInt16(block, 2);
    PutInt32(block, 0);
    PutInt32(block, 0);
    block += '\x01';
    PutUint32(block, 0xFF112233u);
    // A run length of 0 stands for 256 pixels; index 7 is past the palette of one entry.
    block += std::string("\x00\x00\x32\x07", 4);  // (256, 0), then (50, 7), 6 beyond the last pixel
    RunLengthImage image;
    ASSERT_TRUE(Decode(block, image));
    ASSERT_EQ(image.pixels.size(), 300u);
    EXPECT_EQ(image.pixels[0], 0xFF112233u);
    EXPECT_EQ(image.pixels[255], 0xFF112233u);  // row 2, column 55
    EXPECT_EQ(image.pixels[256], 0u);
    EXPECT_EQ(image.pixels[299], 0u);
}

TEST(RunLengthImage, SizesThatWrapOrCannotBeTexturesHaveNoPixels) {
    const struct {
        int16_t storedWidth, storedHeight;
        int32_t width, height;
    } cases[] = {
        {0x7FFF, 0, -32768, 1},  // adding 1 wraps in 16 bits
        {-1, 3, 0, 4},
        {3, -2, 4, -1},
        {9000, 0, 9001, 1},  // wider than any texture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        std::string block;
        PutInt16(block, c.storedWidth);
        PutInt16(block, c.storedHeight);
        PutInt32(block, 0);
        PutInt32(block, 0);
        block += '\0';
        for (int i = 0; i < 40; ++i) block += std::string("\x00\x00", 2);  // 40 runs of 256
        RunLengthImage image;
        EXPECT_TRUE(Decode(block, image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(RunLengthImage, BlocksTooShortForTheirHeaderPaletteOrPixels) {
    RunLengthFrame frame{4, 4, 0, 0, {0xFFFFFFFFu, 0xFF000000u}, std::vector<uint8_t>(16, 1)};
    const std::string block = EncodeRunLengthBlock(frame);
    RunLengthImage image;
    ASSERT_TRUE(Decode(block, image));
    for (size_t length = 0; length < block.size(); ++length) {
        EXPECT_FALSE(Decode(block.substr(0, length), image)) << length;
        EXPECT_TRUE(image.pixels.empty());
    }
    // Runs that stop short of the last pixel.
    std::string shortRuns = block;
    shortRuns[shortRuns.size() - 2] = 15;
    EXPECT_FALSE(Decode(shortRuns, image));
}

}  // namespace
