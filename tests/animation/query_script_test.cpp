// The animation query script functions on files of every kind (a plain image
// cut into frames, the old at form, vt20, at20 and at30): frame counts,
// offsets and sizes, the state of running animations, the results when a name
// finds nothing, and frames that currentFrame does not name.
#include "animation_fixture.h"

#include "animation/x_sheet.h"
#include "animation/x_sheet20.h"
#include "devices/graphic_device.h"
#include "support/sheet_file_writer.h"
#include "support/vt_file_writer.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace {

using namespace testing_support;
using animation_test::AnimationTest;
using Values = std::vector<double>;

// Two frames: 6 x 4 with offset or hotspot (1, 2), then 8 x 8 with (3, 5).
AtFile TwoFrames() {
    AtFile file;
    AtFrame small;
    small.width = 6;
    small.height = 4;
    small.hotspotX = 1;
    small.hotspotY = 2;
    AtFrame large;
    large.x = 8;
    large.width = large.height = 8;
    large.hotspotX = 3;
    large.hotspotY = 5;
    large.polygons.push_back(RectanglePolygon(0, 0, 8, 8));
    // Both shapes are set before the frames go into the list, because the brace list copies them.
    // The order there fixes the numbers: small is script frame 1 and index 0, large is script
    // frame 2 and index 1.
    small.polygons.push_back(RectanglePolygon(0, 0, 6, 4));
    file.frames = {small, large};
    file.textures = {EncodePng(SolidPicture(16, 8, 0xFFFFFFFFu))};
    return file;
}

// SetUp gives each kind of file a template, k0 to k4, and a running animation with the same digit,
// a0 to a4. The tests run no frames, so currentFrame changes only where a test writes it.
class QueryScriptTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        OpenScreen(64, 48);
        Game().SetGroupLayer("", 1);
        Data("k0.png", EncodePng(SolidPicture(16, 8, 0xFFFFFFFFu)));
        Data("k1.at", EncodeOldAt(TwoFrames()));
        // Each vt image carries its own offset pair, here equal to the hotspots in TwoFrames, so
        // k1 to k4 can share the same expected values.
        Data("k2.vt", EncodeVt20({}, {{1, 2, EncodePng(SolidPicture(6, 4, 0xFFFFFFFFu))},
                                      {3, 5, EncodePng(SolidPicture(8, 8, 0xFFFFFFFFu))}}));
        Data("k3.at", EncodeAt20(TwoFrames()));
        Data("k4.at", EncodeAt30(TwoFrames()));
        // Frame sizes 8 x 8 cut the plain image; the others keep 20 x 30 as given.
        engine.Lua(R"(
createAni('k0', 'k0.png', 1, 2, 1, 0, 0, 0, 0, 0, 1, 0, 8, 8)
for k = 1, 4 do createAni('k' .. k, 'k' .. k .. ({'.at', '.vt', '.at', '.at'})[k], 1, 2, 1, 0, 0, 0, 0, 0, 1, 0, 20, 30) end
for k = 0, 4 do playAni('k' .. k, false, 0, true, 1, 2, 2, 10 + k, 20, 10 + k, 20, 0, 1, 9999999, 0, '', '', 'a' .. k) end
)");
        // A template that failed to load would otherwise show up only as odd query results. A
        // fatal failure in SetUp also keeps the test body from running.
        ASSERT_EQ(Game().aniTemplates.size(), 5u) << engine.ConsoleLog();
    }
    // Every result of one call, in order.
    Values Results(const std::string& call) {
        lua_State* L = Game().luaState;
        // The results are whatever the chunk leaves above this mark, so a call that returns
        // nothing gives an empty list, which differs from {0}. lua_tonumber turns nil into 0, so a
        // nil result cannot be told from a zero.
        const int top = lua_gettop(L);
        EXPECT_EQ(luaL_dostring(L, ("return " + call).c_str()), 0) << call;
        Values out;
        for (int i = top + 1; i <= lua_gettop(L); ++i) out.push_back(lua_tonumber(L, i));
        // Dropping the results, or the error message of a failed chunk, leaves the stack as it was
        // for the next call.
        lua_settop(L, top);
        return out;
    }
};

TEST_F(QueryScriptTest, TemplateQueriesReadTheFramesOfEveryKindOfFile) {
    const struct {
        const char* name;
        Values handles1, handles2;
    } kinds[] = {
        {"k0", {0, 0}, {0, 0}},  // cut frames have no offset
        {"k1", {1, 2}, {3, 5}},
        {"k2", {1, 2}, {3, 5}},
        {"k3", {1, 2}, {3, 5}},
        {"k4", {1, 2}, {3, 5}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string name = std::string("'") + k.name + "'";
        EXPECT_EQ(Results("getAniTemplateFrames(" + name + ")"), Values{2});
        EXPECT_EQ(Results("GetAniHandlesXY(" + name + ", 1)"), k.handles1);
        EXPECT_EQ(Results("GetAniHandlesXY(" + name + ", 2)"), k.handles2);
        // Frames the file does not have have no offset.
        EXPECT_EQ(Results("GetAniHandlesXY(" + name + ", 3)"), (Values{0, 0}));
        // Script frame numbers start at 1, so 0 lies just before the first frame, as 3 lies just
        // after the last.
        EXPECT_EQ(Results("GetAniHandlesXY(" + name + ", 0)"), (Values{0, 0}));
    }
    EXPECT_EQ(Results("getAniTemplateFrames('ghost')"), Values{0});
    EXPECT_EQ(Results("GetAniHandlesXY('ghost', 1)"), (Values{0, 0}));
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(QueryScriptTest, AnimationQueriesReadTheCurrentFrameAndTheState) {
    // maxSize is the size handed to createAni, not that of the largest frame: a1 to a4 give 20 x
    // 30 although no frame of theirs exceeds 8 x 8.
    const struct {
        const char* name;
        Values size0, size1, maxSize;
    } kinds[] = {
        {"a0", {8, 8}, {8, 8}, {8, 8}},
        {"a1", {6, 4}, {8, 8}, {20, 30}},
        {"a2", {6, 4}, {8, 8}, {20, 30}},
        {"a3", {6, 4}, {8, 8}, {20, 30}},
        {"a4", {6, 4}, {8, 8}, {20, 30}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string name = std::string("'") + k.name + "'";
        CAnimation* a = Named(k.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(Results("getAniWH(" + name + ")"), k.size0);
        EXPECT_EQ(Results("GetAniCurFrameWH(" + name + ")"), k.size0);
        // currentFrame counts from 0, so 1 selects the second frame, the 8 x 8 one.
        a->currentFrame = 1;
        EXPECT_EQ(Results("getAniWH(" + name + ")"), k.size1);
        EXPECT_EQ(Results("GetAniCurFrameWH(" + name + ")"), k.size1);
        EXPECT_EQ(Results("GetAniMaxWH(" + name + ")"), k.maxSize);
        // No frame shown, a frame beyond the file, a negative offset: no size.
        for (int32_t frame : {-1, 2, -3}) {
            a->currentFrame = frame;
            EXPECT_EQ(Results("getAniWH(" + name + ")"), (Values{0, 0})) << frame;
            EXPECT_EQ(Results("GetAniCurFrameWH(" + name + ")"), (Values{0, 0})) << frame;
        }
    }

    // The range 10 to 1 goes past the two frames of k4. That does not matter here, as these
    // queries read only the animation's state and nothing is drawn.
    engine.Lua("playAni('k4', false, 0, true, 10, 1, 2, -5, 7, -5, 7, 0, 1, 9999999, 0, '', '', 'back', 2, 1.5, 0.5,"
               " 3, 4, 9999999, 30)");
    CAnimation* back = Named("back");
    ASSERT_NE(back, nullptr);
    back->currentFrame = 7;  // running backwards from 9 to 0
    EXPECT_EQ(Results("getAniScale('back')"), (Values{1.5, 0.5, 3, 4}));
    EXPECT_EQ(Results("getAniRotation('back')"), Values{30});
    EXPECT_EQ(Results("GetAniXY('back')"), (Values{-5, 7}));
    // The offset counts steps from the first frame in the running direction: 9 - 7 = 2.
    EXPECT_EQ(Results("GetAniFrameOffset('back')"), Values{2});
    // The frame is the index plus one, 7 + 1 = 8, whichever way the animation runs.
    EXPECT_EQ(Results("GetAniFrame('back')"), Values{8});
    EXPECT_EQ(Results("GetAniLayer('back')"), Values{2});
    // The loop above left a1 at -3, so it needs a valid frame again. Running forwards from index
    // 0, index 1 gives offset 1 and frame 2.
    Named("a1")->currentFrame = 1;
    EXPECT_EQ(Results("GetAniFrameOffset('a1')"), Values{1});
    EXPECT_EQ(Results("GetAniFrame('a1')"), Values{2});

    // Names that find nothing.
    EXPECT_EQ(Results("getAniScale('ghost')"), Values{});
    EXPECT_EQ(Results("getAniWH('ghost')"), (Values{0, 0}));
    EXPECT_EQ(Results("getAniRotation('ghost')"), Values{0});
    EXPECT_EQ(Results("GetAniXY('ghost')"), (Values{0, 0}));
    EXPECT_EQ(Results("GetAniFrameOffset('ghost')"), Values{0});
    EXPECT_EQ(Results("GetAniFrame('ghost')"), Values{0});
    EXPECT_EQ(Results("GetAniLayer('ghost')"), Values{-1});
    // Unlike getAniWH, this tells an unknown name (-1, -1) from an animation whose current frame
    // has no size (0, 0).
    EXPECT_EQ(Results("GetAniCurFrameWH('ghost')"), (Values{-1, -1}));
    EXPECT_EQ(Results("GetAniMaxWH('ghost')"), (Values{-1, -1}));
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(QueryScriptTest, TwoSearchesTheFirstOfANameAndTheLastOfTheGrid) {
    // The GroupLayer 5 twin is created first and shows the large frame, so creation order and grid
    // order disagree and the two searches give different sizes.
    engine.Lua("playAni('k2', false, 0, true, 2, 2, 5, 1, 2, 1, 2, 0, 1, 9999999, 0, '', '', 'twin')");
    engine.Lua("playAni('k2', false, 0, true, 1, 1, 3, 3, 4, 3, 4, 0, 1, 9999999, 0, '', '', 'twin')");
    // Grid order puts GroupLayer 3 before 5: the first is the small frame at (3, 4).
    EXPECT_EQ(Results("GetAniXY('twin')"), (Values{3, 4}));
    EXPECT_EQ(Results("getAniWH('twin')"), (Values{6, 4}));
    // This search keeps the last match in the grid, the GroupLayer 5 twin with the 8 x 8 frame.
    EXPECT_EQ(Results("GetAniCurFrameWH('twin')"), (Values{8, 8}));

    // A composition's animation: not found by name, but by the grid search.
    engine.Lua("playAni('k1', false, 0, true, 2, 2, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, '', '', 'part')");
    // The owner is set on the template, not on the animation, and after playAni, so the lookup
    // must read it at the time of the query.
    Game().FindAniTemplate("k1")->ownerComposeName = "intro";
    EXPECT_EQ(Results("getAniWH('part')"), (Values{0, 0}));
    EXPECT_EQ(Results("GetAniCurFrameWH('part')"), (Values{8, 8}));
}

TEST_F(QueryScriptTest, ASheetAnimationsCurrentFrameSizeIsTheTemplatesFrameSize) {
    // The sheet has one column of two frames and one row, whose cell 1 names the 6 x 4 frame. A
    // result of 20 x 30 therefore cannot come from the cell.
    Data("old.xsh", EncodeXSheet(1, 1, {2}, {{1}}));
    Data("new.xsh", EncodeXSheet20({"a"}, {"1"}));
    // The name 'both' is loaded once from each format, so an animation bound to it finds a sheet
    // of either kind.
    engine.Lua(R"(
createXSheet('old', 'old.xsh')
createXSheet('new', 'new.xsh')
createXSheet('both', 'old.xsh')
createXSheet('both', 'new.xsh')
playAni('k3', false, 0, true, 1, 1, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'old', '', 'o')
playAni('k3', false, 0, true, 1, 1, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'new', '', 'n')
playAni('k3', false, 0, true, 1, 1, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'both', '', 'b')
)");
    EXPECT_EQ(Results("GetAniCurFrameWH('o')"), (Values{20, 30}));
    EXPECT_EQ(Results("GetAniCurFrameWH('n')"), (Values{20, 30}));
    // With both kinds bound the call returns no values, not a pair of zeros.
    EXPECT_EQ(Results("GetAniCurFrameWH('b')"), Values{});
}

}  // namespace
