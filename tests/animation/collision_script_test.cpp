// The collision script functions against answers worked out by hand: a point
// on an image's pixels (also one kept block-compressed), two images, two
// placed shapes of plain, scaled and turned animations, and the pairs that
// are never tested.
#include "animation_fixture.h"

#include "devices/graphic_device.h"
#include "support/vt_file_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace testing_support;
using animation_test::AnimationTest;

constexpr uint32_t kOpaque = 0xFF808080u;
constexpr uint32_t kFaint = 0x01808080u;

class CollisionScriptTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        OpenScreen(64, 48);
        Game().SetGroupLayer("", 1);
        // A 4 x 3 image with offset (1, 2): opaque but for a transparent pixel
        // at (2, 1) and a faint one at (3, 2).
        TestPicture picture = SolidPicture(4, 3, kOpaque);
        picture.Set(2, 1, 0);
        picture.Set(3, 2, kFaint);
        Data("pic.vt", EncodeVt20({}, {{1, 2, EncodePng(picture)}}));
        Data("solid.png", EncodePng(SolidPicture(4, 4, kOpaque)));
        Data("dxt.vt", EncodeVt20({}, {{0, 0, EncodeDds(8, 8, 1, 0xFFFFFFFFu)}}));
        // Atlases of two 8 x 8 frames with a square shape each; frame 2's hotspot is (4, 0).
        AtFile squares;
        for (int32_t i = 0; i < 2; ++i) {
            AtFrame frame;
            frame.x = 8 * i;
            frame.width = frame.height = 8;
            frame.hotspotX = 4 * i;
            frame.polygons.push_back(RectanglePolygon(0, 0, 8, 8));
            squares.frames.push_back(frame);
        }
        squares.textures = {EncodePng(SolidPicture(16, 8, kOpaque))};
        Data("shapes.at", EncodeAt30(squares));
        Data("old.at", EncodeOldAt(squares));
        Data("at20.at", EncodeAt20(squares));
        engine.Lua(R"(
createAni('pic', 'pic.vt', 1, 1, 1)
createAni('solid', 'solid.png', 1, 1, 1)
createAni('dxt', 'dxt.vt', 1, 1, 1)
createAni('shapes', 'shapes.at', 1, 1, 1)
createAni('old', 'old.at', 1, 1, 1)
createAni('at20', 'at20.at', 1, 1, 1)
)");
        ASSERT_EQ(Game().aniTemplates.size(), 6u) << engine.ConsoleLog();
    }
    // An animation of one frame (1-based) at (x, y); with a handler it has its own shapes.
    void Place(const std::string& name, const std::string& templateName, int32_t x, int32_t y, int32_t frame = 1,
               const std::string& more = "'onMouse'") {
        engine.Lua("playAni('" + templateName + "', false, 0, true, " + std::to_string(frame) + ", " +
                   std::to_string(frame) + ", 1, " + std::to_string(x) + ", " + std::to_string(y) + ", " +
                   std::to_string(x) + ", " + std::to_string(y) + ", 0, 1, 9999999, 0, '', " + more + ", '" + name +
                   "')");
    }
};

TEST_F(CollisionScriptTest, APointHitsWhereTheImagesPixelIsNotTransparent) {
    // The image's pixel (0, 0) lies at (10 + 1, 20 + 2).
    Place("p", "pic", 10, 20);
    const struct {
        int32_t x, y;
        int hit;
    } points[] = {
        {11, 22, 1}, {14, 24, 1},  // the corners
        {13, 23, 0},               // the transparent pixel
        {14, 24, 1},               // a faint pixel is there
        {10, 22, 0}, {11, 21, 0},  // one left of, one above the image
        {15, 22, 0}, {11, 25, 0},  // the right and bottom edges read as nothing
        {-100, 22, 0},
    };
    for (const auto& p : points)
        EXPECT_EQ(Call("isPointAniCollide(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", 'p')"), p.hit)
            << p.x << ", " << p.y;

    // A frame that is not there, an atlas frame, an unknown name: no hit.
    Game().FindAnimation("p", false)->currentFrame = 1;
    EXPECT_EQ(Call("isPointAniCollide(11, 22, 'p')"), 0);
    Game().FindAnimation("p", false)->currentFrame = -1;
    EXPECT_EQ(Call("isPointAniCollide(11, 22, 'p')"), 0);
    Place("atlas", "shapes", 0, 0);
    EXPECT_EQ(Call("isPointAniCollide(1, 1, 'atlas')"), 0);
    EXPECT_EQ(Call("isPointAniCollide(1, 1, 'ghost')"), 0);

    // A block-compressed image is read through its decoded pixels.
    Place("d", "dxt", 30, 30);
    EXPECT_EQ(Call("isPointAniCollide(33, 33, 'd')"), 1);
    EXPECT_EQ(Call("isPointAniCollide(38, 33, 'd')"), 0);
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(CollisionScriptTest, TwoImagesCollideWhereTheirOpaquePixelsMeet) {
    Place("p", "pic", 10, 20);  // pixels from (11, 22) to (14, 24), (13, 23) transparent
    const struct {
        const char* what;
        int32_t x, y;
        int hit;
    } cases[] = {
        {"overlapping a corner", 14, 24, 1},
        {"over the transparent pixel", 13, 23, 1},  // the 4 x 4 square covers opaque pixels too
        {"just right of it", 15, 22, 0},
        {"just below it", 11, 25, 0},
        {"far away", 40, 40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Place("s", "solid", c.x, c.y);
        EXPECT_EQ(Call("isAniAndAniCollide('p', 's')"), c.hit);
        EXPECT_EQ(Call("isAniAndAniCollide('s', 'p')"), c.hit);
        engine.Lua("killAniOne('s')");
    }
    // Block-compressed images are read through their decoded pixels.
    Place("d", "dxt", 7, 18);
    EXPECT_EQ(Call("isAniAndAniCollide('d', 'p')"), 1);
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(CollisionScriptTest, TwoShapesCollideAsPlacedByPositionHotspotScaleAndRotation) {
    // B's square covers (10, 0) to (18, 8); A's lies 2 lower, so that no corner
    // of one sits on an edge of the other, where rounding decides.
    Place("b", "shapes", 10, 0);
    const struct {
        const char* what;
        int32_t x, frame;
        std::string more;  // handler and the arguments that follow the name
        int hit;
    } cases[] = {
        {"apart", 0, 1, "'onMouse'", 0},
        {"overlapping", 5, 1, "'onMouse'", 1},
        // Frame 2's hotspot moves its square 4 to the right: (4, 0) to (12, 8).
        {"moved by the hotspot", 0, 2, "'onMouse'", 1},
        // From -4 the square reaches to 4; scaled by 2 about its corner, to 12.
        {"apart, unscaled", -4, 1, "'onMouse'", 0},
        {"scaled by 2", -4, 1, "'onMouse', 'a', 2, 2, 2", 1},
        {"scaled by 2, further", -12, 1, "'onMouse', 'a', 2, 2, 2", 0},
        // Turned 90 degrees about its corner the square at 20 covers 12 to 20.
        {"apart, not turned", 20, 1, "'onMouse'", 0},
        {"turned", 20, 1, "'onMouse', 'a', 0, 1, 1, 0, 0, 9999999, 90", 1},
        {"turned, further", 29, 1, "'onMouse', 'a', 0, 1, 1, 0, 0, 9999999, 90", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Place("a", "shapes", c.x, 2, c.frame, c.more);
        EXPECT_EQ(Call("isAniAndAniCollide('a', 'b')"), c.hit);
        engine.Lua("killAniOne('a')");
    }
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(CollisionScriptTest, PairsThatCannotBeTestedAreNoHit) {
    Place("shape", "shapes", 0, 0);
    Place("image", "solid", 0, 0);
    Place("old", "old", 0, 0);
    Place("at20", "at20", 0, 0);
    // A shape file against an image, and the atlas files without shapes,
    // wherever they are: no hit.
    EXPECT_EQ(Call("isAniAndAniCollide('shape', 'image')"), 0);
    EXPECT_EQ(Call("isAniAndAniCollide('image', 'shape')"), 0);
    EXPECT_EQ(Call("isAniAndAniCollide('old', 'image')"), 0);
    EXPECT_EQ(Call("isAniAndAniCollide('at20', 'old')"), 0);
    EXPECT_EQ(Call("isAniAndAniCollide('image', 'ghost')"), 0);
    EXPECT_EQ(engine.ConsoleLog(), "");

    // Shapes of a frame that is not there.
    Place("twin", "shapes", 0, 0);
    Game().FindAnimation("twin", false)->currentFrame = 2;
    EXPECT_EQ(Call("isAniAndAniCollide('shape', 'twin')"), 0);
    EXPECT_EQ(engine.ConsoleLog(), "");

    // Without a handler an animation has no shapes of its own: reported.
    Place("bare", "shapes", 0, 0, 1, "''");
    EXPECT_EQ(Call("isAniAndAniCollide('shape', 'bare')"), 0);
    EXPECT_TRUE(Reported("Cant find trans polygons for intersect")) << engine.ConsoleLog();
}

TEST_F(CollisionScriptTest, TheGridSearchTakesTheLastOfANameCompositionsIncluded) {
    Place("x", "solid", 0, 0);
    Place("x", "solid", 30, 30);
    Place("y", "solid", 31, 31);
    // The last x, at (30, 30), is tested; the point test takes the first.
    EXPECT_EQ(Call("isAniAndAniCollide('x', 'y')"), 1);
    EXPECT_EQ(Call("isPointAniCollide(1, 1, 'x')"), 1);
    Game().FindAniTemplate("solid")->ownerComposeName = "intro";
    EXPECT_EQ(Call("isAniAndAniCollide('x', 'y')"), 1);
    EXPECT_EQ(Call("isPointAniCollide(1, 1, 'x')"), 0);
}

}  // namespace
