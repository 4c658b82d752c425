// Passing over image streams without decoding them ends where the texture
// stream loader ends: after a PNG's end chunk, after a DXT5 DDS's levels, and
// 128 bytes on for any other data.
#include "resources/image_stream.h"

#include "support/plain_image_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace testing_support;

struct Case {
    const char* what;
    std::string image;
    bool passed;
    long end;  // where the position must end
};

TEST(ImageStream, PassingOverEndsWhereTheLoaderEnds) {
    const std::string png = EncodePng(SolidPicture(300, 200, 0xFF808080), PngLayout::Rgb);
    std::string noLevelCount = EncodeDds(8, 8, 1, 0xFFFFFFFF);
    noLevelCount[28] = 5;  // a mip-map count without its flag counts as one level
    const Case cases[] = {
        {"png", png, true, static_cast<long>(png.size())},
        {"dds 256 x 128, 3 levels", EncodeDds(256, 128, 3, 0xFF00FF00), true, 128 + 32768 + 8192 + 2048},
        {"dds 4 x 4", EncodeDds(4, 4, 1, 0xFF00FF00), true, 128 + 16},
        {"dds 2 x 2", EncodeDds(2, 2, 1, 0xFF00FF00), true, 128 + 16},
        {"dds 6 x 4, 3 levels", EncodeDds(6, 4, 3, 0xFF00FF00), true, 128 + 32 + 16 + 16},
        {"dds level count without its flag", noLevelCount, true, 128 + 4 * 16},
        {"dxt1", EncodeDds(8, 8, 1, 0xFF00FF00, "DXT1"), false, 128},
        {"other data", std::string(300, 'x'), false, 128},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Another image follows, as in the image files.
        const std::string path = dir.Write("stream", c.image + png);
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
        EXPECT_EQ(PassOverImageStream(file.get()), c.passed);
        EXPECT_EQ(std::ftell(file.get()), c.end);
    }
}

TEST(ImageStream, CutImagesStopAtTheEnd) {
    const std::string png = EncodePng(SolidPicture(8, 8, 0xFF808080));
    TempDir dir;
    for (size_t length = 0; length < png.size(); ++length) {
        const std::string path = dir.Write("cut", png.substr(0, length));
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
        EXPECT_FALSE(PassOverImageStream(file.get())) << length;
    }
}

}  // namespace
