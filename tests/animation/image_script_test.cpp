// The image script functions, checked pixel by pixel on the templates' images:
// recolouring the white pixels of a first image, the alpha blit of one
// template's frame onto another's, and the two blits that copy nothing.
#include "animation_fixture.h"

#include "devices/graphic_device.h"
#include "devices/image.h"
#include "support/vt_file_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace testing_support;
using animation_test::AnimationTest;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kHalfWhite = 0x80FFFFFFu;
constexpr uint32_t kAlmostWhite = 0xFFFFFEFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kFaintBlue = 0x010000FFu;
constexpr uint32_t kBlack = 0xFF000000u;

class ImageScriptTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        OpenScreen(64, 48);
        TestPicture whites = SolidPicture(4, 1, kWhite);
        whites.Set(1, 0, kHalfWhite);
        whites.Set(2, 0, kAlmostWhite);
        whites.Set(3, 0, kRed);
        Data("whites.png", EncodePng(whites));
        Data("black.png", EncodePng(SolidPicture(4, 4, kBlack)));
        // A vt file of two frames: a 2 x 2 pattern and a white square.
        TestPicture pattern = SolidPicture(2, 2, 0);
        pattern.Set(0, 0, kRed);
        pattern.Set(0, 1, kFaintBlue);
        pattern.Set(1, 1, kGreen);
        Data("two.vt", EncodeVt20({}, {{0, 0, EncodePng(pattern)}, {0, 0, EncodePng(SolidPicture(2, 2, kWhite))}}));
        Data("strip.at", animation_test::At30Strip(2, false));
        engine.Lua(R"(
createAni('whites', 'whites.png', 1, 1, 1)
createAni('black', 'black.png', 1, 1, 1)
createAni('two', 'two.vt', 1, 2, 1)
createAni('atlas', 'strip.at', 1, 2, 1)
)");
        ASSERT_EQ(Game().aniTemplates.size(), 4u) << engine.ConsoleLog();
    }
    // The pixels of image `frame` of the template, row by row.
    std::vector<uint32_t> Pixels(const std::string& templateName, size_t frame = 0) {
        VImage* image = Game().FindAniTemplate(templateName)->container->images.at(frame).get();
        std::vector<uint32_t> out;
        EXPECT_TRUE(image->Lock());
        for (int32_t y = 0; y < image->GetHeight(); ++y)
            for (int32_t x = 0; x < image->GetWidth(); ++x) {
                uint32_t pixel = 0;
                image->GetPixel(&pixel, x, y);
                out.push_back(pixel);
            }
        image->Unlock();
        return out;
    }
};

TEST_F(ImageScriptTest, FillWithColorGivesThePureWhitePixelsOfTheFirstImageTheColour) {
    // Red 0x10, green 0x20, blue 0x30: only pure white changes, its alpha kept.
    EXPECT_EQ(Call("fillWithColor('whites', 16, 32, 48)"), 1);
    EXPECT_EQ(Pixels("whites"), (std::vector<uint32_t>{0xFF102030u, 0x80102030u, kAlmostWhite, kRed}));
    // Each number is truncated to its low byte.
    Data("white.png", EncodePng(SolidPicture(2, 1, kWhite)));
    engine.Lua("createAni('white', 'white.png', 1, 1, 1)");
    Call("fillWithColor('white', 256 + 1, -1, 2.9)");
    EXPECT_EQ(Pixels("white"), (std::vector<uint32_t>(2, 0xFF01FF02u)));
    // Only the first image of a file is recoloured.
    EXPECT_EQ(Call("fillWithColor('two', 1, 2, 3)"), 1);
    EXPECT_EQ(Pixels("two", 1), (std::vector<uint32_t>(4, kWhite)));

    // Atlas files hold no images; an unknown template: nothing, 0.
    EXPECT_EQ(Call("fillWithColor('atlas', 1, 2, 3)"), 0);
    EXPECT_EQ(Call("fillWithColor('ghost', 1, 2, 3)"), 0);
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(ImageScriptTest, BlitFromToWithSourceAlphaCopiesTheWholeFrameWhereItsAlphaIsAboveZero) {
    EXPECT_EQ(Call("blitFromToWithSourceAlpha('two', 'black', 1, 1, 1, 1)"), 1);
    const uint32_t B = kBlack;
    EXPECT_EQ(Pixels("black"), (std::vector<uint32_t>{B, B, B, B,  //
                                                      B, kRed, B, B,  //
                                                      B, kFaintBlue, kGreen, B,  //
                                                      B, B, B, B}));

    // Nothing unless the whole frame fits; frames outside either file, frames
    // below 1, atlas files and unknown templates do nothing and answer 0.
    const std::vector<uint32_t> before = Pixels("black");
    const struct {
        const char* call;
        double result;
    } cases[] = {
        {"blitFromToWithSourceAlpha('two', 'black', 3, 0, 2, 1)", 1},
        {"blitFromToWithSourceAlpha('two', 'black', -1, 0, 2, 1)", 1},
        {"blitFromToWithSourceAlpha('two', 'black', 0, 0, 3, 1)", 0},
        {"blitFromToWithSourceAlpha('two', 'black', 0, 0, 2, 2)", 0},
        {"blitFromToWithSourceAlpha('two', 'black', 0, 0, 0, 1)", 0},
        {"blitFromToWithSourceAlpha('two', 'black', 0, 0, 2, -4)", 0},
        {"blitFromToWithSourceAlpha('atlas', 'black', 0, 0, 1, 1)", 0},
        {"blitFromToWithSourceAlpha('two', 'ghost', 0, 0, 2, 1)", 0},
        {"blitFromTo('two', 'black', 0, 0)", 0},
        {"blitFromToWithSourceColorKey('two', 'black', 0, 0, 2, 2, 0, 0, 1)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Call(c.call), c.result);
        EXPECT_EQ(Pixels("black"), before);
    }
    // Onto another frame of the same file: the white square takes the pattern.
    EXPECT_EQ(Call("blitFromToWithSourceAlpha('two', 'two', 0, 0, 1, 2)"), 1);
    EXPECT_EQ(Pixels("two", 1), (std::vector<uint32_t>{kRed, kWhite, kFaintBlue, kGreen}));
}

}  // namespace
