// The screen-shot script functions: the scene drawn into a capture at the time
// of the call and saved as PNG (read back with libpng), whole or sized, and a
// halt inside the shot's draw, after which the halted frames reach the screen.
#include "animation_fixture.h"

#include "devices/graphic_device.h"
#include "platform/gfx/device.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace animation_test;

class ScreenScriptTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        OpenScreen(64, 48);
        // Frame 1 an 8 x 8 red square, frame 2 a blue one.
        TestPicture strip = SolidPicture(16, 8, kRed);
        FillRect(strip, 8, 0, 8, 8, kBlue);
        Data("squares.png", EncodePng(strip));
        Game().SetGroupLayer("", 1);
        engine.Lua(R"(
createAni('sq', 'squares.png', 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 8, 8)
playAni('sq', false, 0, true, 1, 1, 1, 4, 4, 4, 4)
playAni('sq', false, 0, true, 2, 2, 1, 40, 20, 40, 20)
)");
    }
    std::string Path(const char* name) const { return engine.GameDir() + "/bin/" + name; }
    bool Read(const char* name) { return ReadPngFile(Path(name), width, height, pixels); }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }

    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

TEST_F(ScreenScriptTest, GetScreenShotSavesTheWholeSceneAsDrawnAtTheCall) {
    EXPECT_EQ(Call("GetScreenShot('shot.png')"), 1);
    ASSERT_TRUE(Read("shot.png"));
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 48u);
    EXPECT_EQ(At(4, 4), kRed);
    EXPECT_EQ(At(11, 11), kRed);
    EXPECT_EQ(At(40, 20), kBlue);
    EXPECT_EQ(At(47, 27), kBlue);
    EXPECT_EQ(At(12, 4) >> 24, 0u);  // nothing drawn there
    // A file that cannot be written: no file, and the result is 1 all the same.
    EXPECT_EQ(Call("GetScreenShot('no/such/dir/shot.png')"), 1);
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(ScreenScriptTest, GetSizedScreenShotSavesTheTopLeftUnscaledOrScalesTheGivenRectangle) {
    EXPECT_EQ(Call("GetSizedScreenShot('top.png', 16, 12)"), 1);
    ASSERT_TRUE(Read("top.png"));
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(height, 12u);
    EXPECT_EQ(At(4, 4), kRed);
    EXPECT_EQ(At(11, 11), kRed);
    EXPECT_EQ(At(12, 4) >> 24, 0u);

    // The whole screen at half its size: each square becomes 4 x 4.
    EXPECT_EQ(Call("GetSizedScreenShot('half.png', 32, 24, 0, 0, 64, 48)"), 1);
    ASSERT_TRUE(Read("half.png"));
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(height, 24u);
    EXPECT_EQ(At(3, 3), kRed);
    EXPECT_EQ(At(21, 11), kBlue);
    EXPECT_EQ(At(8, 8) >> 24, 0u);

    // No output size: no file.
    EXPECT_EQ(Call("GetSizedScreenShot('nosize.png', 16)"), 1);
    EXPECT_FALSE(FileExists(Path("nosize.png")));
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(ScreenScriptTest, AHaltInsideTheShotsDrawGivesTheScreenBack) {
    // A frame beyond the file: the first draw of it halts the game, here the shot's.
    engine.Lua(R"(
playAni('sq', false, 0, true, 5, 5, 1, 20, 20, 20, 20)
function shoot() GetScreenShot('halted.png') shot = 1 end
playScn('shoot')
)");
    platform::gfx::Device* device = Game().graphicDevice->GetD3DDevice();
    bool screenIsTarget = false;
    uint32_t presentsAfterHalt = 0;
    engine.onFrame = [&](int frame) {
        // The top of the frame after the halt, before anything begins a frame.
        if (frame == 1) {
            screenIsTarget = device->GetRenderTarget(0).Get() == device->GetBackBuffer().Get();
            presentsAfterHalt = device->PresentCount();
        }
    };
    engine.RunFrames(3);
    EXPECT_TRUE(Game().halted);
    EXPECT_TRUE(screenIsTarget);
    EXPECT_TRUE(engine.IsNil("shot"));
    EXPECT_FALSE(FileExists(Path("halted.png")));
    // The halted frames, with the report on the console, are shown.
    EXPECT_GE(device->PresentCount(), presentsAfterHalt + 2);
    const std::string log = engine.ConsoleLog();
    EXPECT_NE(log.find("VT Error Single Ani <sq> frame # 4 out of range 1 - 2 >= 4!"), std::string::npos) << log;
    EXPECT_NE(log.find("Press ENTER to close application!"), std::string::npos);
}

}  // namespace
