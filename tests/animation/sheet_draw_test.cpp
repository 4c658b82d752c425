// What the draw pass puts on the screen for animations bound to exposure
// sheets and controllers, read back through the device's capture: one frame
// per column with the last on top, empty and hidden columns, the tagged
// sheet's columns by layer name and the files it cannot draw from, a
// controller's key frame and position, and the reports of indices beyond the
// file.
#include "animation_fixture.h"

#include "animation/ani_controller.h"
#include "animation/x_sheet.h"
#include "animation/x_sheet20.h"
#include "devices/graphic_device.h"
#include "support/sheet_file_writer.h"
#include "support/vt_file_writer.h"

#include <gtest/gtest.h>


namespace {

using namespace testing_support;
using namespace animation_test;

constexpr int32_t kScreenWidth = 96;
constexpr int32_t kScreenHeight = 48;

// Four 8 x 8 frames: red and green at hotspot (0, 0), blue and white at (4, 0),
// so that a frame of the second pair drawn over one of the first leaves the
// first's left half visible. Layers a (first-frame field 0) and b (2).
TestPicture Squares() {
    TestPicture picture = SolidPicture(32, 8, 0);
    const uint32_t colours[4] = {kRed, kGreen, kBlue, kWhite};
    for (int32_t i = 0; i < 4; ++i) FillRect(picture, 8 * i, 0, 8, 8, colours[i]);
    return picture;
}

class SheetDrawTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        OpenScreen(kScreenWidth, kScreenHeight);
        AtFile atlas;
        atlas.layers = {{"a", 0, 2}, {"b", 2, 2}};
        for (int32_t i = 0; i < 4; ++i) {
            AtFrame frame;
            frame.x = 8 * i;
            frame.width = frame.height = 8;
            frame.hotspotX = i < 2 ? 0 : 4;
            atlas.frames.push_back(frame);
        }
        atlas.textures = {EncodePng(Squares())};
        Data("squares.at", EncodeAt30(atlas));
        ASSERT_TRUE(WritePlainImage(engine.GameDir() + "/data/squares.png", Squares()));
        std::vector<VtImageFrame> frames;
        for (int32_t i = 0; i < 4; ++i) {
            TestPicture one = SolidPicture(8, 8, Squares().At(8 * i, 0));
            frames.push_back({i < 2 ? 0 : 4, 0, EncodePng(one)});
        }
        Data("squares.vt", EncodeVt20({{"a", 0, 2}, {"b", 2, 2}}, frames));

        Game().SetGroupLayer("", 1);
        AniTemplateDefaults d;
        d.subLayer = 1;
        new AniTemplate("atlas", "squares.at", d);
        new AniTemplate("vt", "squares.vt", d);
        d.frameWidth = d.frameHeight = 8;
        new AniTemplate("plain", "squares.png", d);
        ASSERT_EQ(Game().aniTemplates.size(), 3u) << engine.ConsoleLog();
    }

    CAnimation* Show(const std::string& templateName, const std::string& sheet, int32_t x, int32_t y) {
        return Play({.templateName = templateName, .loops = 0, .visible = true, .firstFrame = 1, .lastFrame = 1,
                     .startX = x, .startY = y, .endX = x, .endY = y, .sheetName = sheet});
    }

    // The colours at the left half and the right part of a two-column stack drawn at (x, y).
    std::pair<uint32_t, uint32_t> Stack(int32_t x, int32_t y) const { return {At(x + 1, y + 1), At(x + 9, y + 1)}; }
};

using Colours = std::pair<uint32_t, uint32_t>;

TEST_F(SheetDrawTest, AnXSheetDrawsItsColumnsInOrderAtTheAnimationsRow) {
    // Column 0 owns frames 0-1 (red, green), column 1 frames 2-3 (blue, white).
    new XSheet("s", Data("s.xsh", EncodeXSheet(2, 3, {2, 2}, {{1, 1}, {2, -1}, {0, 2}})));
    CAnimation* atlas = Show("atlas", "s", 0, 0);
    CAnimation* images = Show("vt", "s", 40, 20);
    EXPECT_EQ(atlas->xSheet, FindXSheet("s"));
    EXPECT_EQ(atlas->lastFrame, 0);  // a last frame was given
    const struct {
        int32_t row;
        Colours shown;
    } cases[] = {{0, {kRed, kBlue}}, {1, {kGreen, kNothing}}, {2, {kNothing, kWhite}}, {3, {kNothing, kNothing}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        atlas->currentFrame = images->currentFrame = c.row;
        Capture();
        EXPECT_EQ(Stack(0, 0), c.shown);
        // Column 1's frames lie 4 pixels further right: its left half covers column 0's right half.
        if (c.row == 0) {
            EXPECT_EQ(At(5, 1), kBlue);
        }
        // The vt file draws the same frames as images, placed by their offset pairs.
        EXPECT_EQ(Stack(40, 20), c.shown);
    }
    // A mask shows exactly the columns marked "1".
    FindXSheet("s")->SetLayMask("01");
    atlas->currentFrame = 0;
    Capture();
    EXPECT_EQ(Stack(0, 0), (Colours{kNothing, kBlue}));
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(SheetDrawTest, AnXSheetIndexBeyondTheFileIsReportedAndTheOtherColumnsAreDrawn) {
    // Column 1 claims five images: its cell 5 is index 6 of a four-frame file.
    new XSheet("wide", Data("wide.xsh", EncodeXSheet(2, 1, {2, 5}, {{1, 5}})));
    Show("atlas", "wide", 0, 0);
    Show("plain", "wide", 40, 20);
    Capture();
    EXPECT_TRUE(Reported("AT Error XSheet <wide> Ani <atlas> frame # 6 out of range 1 - 4 >= 6! Check file "
                         "../data/squares.at \n"))
        << engine.ConsoleLog();
    EXPECT_TRUE(Reported("VT Error XSheet <wide> Ani <plain> frame # 6 out of range 1 - 4 >= 6! Check file "
                         "../data/squares.png \n"))
        << engine.ConsoleLog();
    EXPECT_EQ(Stack(0, 0), (Colours{kRed, kNothing}));
    EXPECT_EQ(Stack(40, 20), (Colours{kRed, kNothing}));
}

TEST_F(SheetDrawTest, AnXSheet20DrawsTheLayersItsColumnsNameFromFilesThatHaveLayers) {
    auto* sheet = new XSheet20;
    ASSERT_TRUE(sheet->Load("t", Data("t.xsh", EncodeXSheet20({"a", "b"}, {"1;2", "2", "9;1"}))));
    CAnimation* atlas = Show("atlas", "t", 0, 0);
    CAnimation* vt = Show("vt", "t", 40, 0);
    CAnimation* plain = Show("plain", "t", 40, 20);
    EXPECT_EQ(atlas->xSheet20, sheet);
    // Row 0: layer a's first frame and layer b's second. The short row 1 gives
    // column 1 no cell: its next cell, 1, moves up to row 1.
    atlas->currentFrame = vt->currentFrame = plain->currentFrame = 0;
    Capture();
    EXPECT_EQ(Stack(0, 0), (Colours{kRed, kWhite}));
    EXPECT_EQ(Stack(40, 0), (Colours{kRed, kWhite}));
    // A plain image has no layers for the columns to name.
    EXPECT_EQ(Stack(40, 20), (Colours{kNothing, kNothing}));
    atlas->currentFrame = vt->currentFrame = 1;
    Capture();
    EXPECT_EQ(Stack(0, 0), (Colours{kGreen, kBlue}));
    EXPECT_EQ(Stack(40, 0), (Colours{kGreen, kBlue}));
    EXPECT_EQ(engine.ConsoleLog(), "");
    // Row 2: cell 9 of layer a is index 8 of a four-frame file; column 1 has no cell left.
    atlas->currentFrame = vt->currentFrame = 2;
    Capture();
    EXPECT_TRUE(Reported("AT Error XSheet <t> Ani <atlas> frame # 8 out of range 1 - 4 >= 8!")) << engine.ConsoleLog();
    EXPECT_TRUE(Reported("VT Error XSheet <t> Ani <vt> frame # 8 out of range 1 - 4 >= 8!")) << engine.ConsoleLog();
    EXPECT_EQ(Stack(0, 0), (Colours{kNothing, kNothing}));
}

TEST_F(SheetDrawTest, ASheetNameThatFindsBothKindsOfSheetDrawsNothing) {
    new XSheet("both", Data("both_old.xsh", EncodeXSheet(1, 1, {4}, {{1}})));
    auto* sheet = new XSheet20;
    ASSERT_TRUE(sheet->Load("both", Data("both.xsh", EncodeXSheet20({"a"}, {"1"}))));
    CAnimation* a = Show("atlas", "both", 0, 0);
    EXPECT_NE(a->xSheet, nullptr);
    EXPECT_NE(a->xSheet20, nullptr);
    Capture();
    EXPECT_EQ(Stack(0, 0), (Colours{kNothing, kNothing}));
}

TEST_F(SheetDrawTest, AControlledAnimationShowsItsKeysFrameAtItsKeysPosition) {
    auto* controller = new AniController("c", Data("c.ctl", EncodeController({{1, 40, 20}, {3, 60, 30}, {2, 8, 8}})));
    CAnimation* single = Show("atlas", "", 0, 0);
    single->aniController = controller;
    const struct {
        int32_t key;
        int32_t x, y;
        uint32_t colour;
    } keys[] = {{0, 40, 20, kGreen}, {1, 60 + 4, 30, kWhite}, {2, 8 + 4, 8, kBlue}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        single->currentFrame = k.key;
        Capture();
        EXPECT_EQ(At(k.x + 1, k.y + 1), k.colour);
        EXPECT_EQ(At(1, 1), kNothing);  // not at its own position
    }
    EXPECT_EQ(engine.ConsoleLog(), "");
    single->currentFrame = 3;
    Capture();
    EXPECT_TRUE(Reported("Frame 3 not in range 0 - 3 of Controller with name c \n")) << engine.ConsoleLog();
}

TEST_F(SheetDrawTest, AControllersKeyChoosesTheXSheetRowButAnXSheet20IgnoresTheController) {
    auto* controller = new AniController("c", Data("c.ctl", EncodeController({{2, 40, 20}})));
    new XSheet("s", Data("s.xsh", EncodeXSheet(2, 3, {2, 2}, {{1, 1}, {2, -1}, {0, 2}})));
    CAnimation* rows = Show("atlas", "s", 0, 0);
    rows->aniController = controller;
    rows->currentFrame = 0;
    auto* sheet = new XSheet20;
    ASSERT_TRUE(sheet->Load("t", Data("t.xsh", EncodeXSheet20({"a", "b"}, {"1;2"}))));
    CAnimation* layers = Show("atlas", "t", 0, 30);
    layers->aniController = controller;
    layers->currentFrame = 0;
    Capture();
    // Key 0 names row 2 of the XSheet, drawn at the key's position.
    EXPECT_EQ(Stack(40, 20), (Colours{kNothing, kWhite}));
    EXPECT_EQ(Stack(0, 0), (Colours{kNothing, kNothing}));
    // The XSheet20 animation stays at its own frame and position.
    EXPECT_EQ(Stack(0, 30), (Colours{kRed, kWhite}));
    EXPECT_EQ(engine.ConsoleLog(), "");
}

}  // namespace
