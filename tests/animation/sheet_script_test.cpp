// The sheet and controller script functions as scripts call them: the kill
// loops, the masks of both sheet classes, playAniUnderControl's arguments and
// key checks, a controlled animation playing its keys by time, the frames of
// sheet animations, and what becomes of the animations when their sheet or
// controller goes.
#include "animation_fixture.h"

#include "animation/ani_controller.h"
#include "animation/x_sheet.h"
#include "animation/x_sheet20.h"
#include "support/sheet_file_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testing_support;
using animation_test::AnimationTest;

class SheetScriptTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        Game().SetGroupLayer("", 1);
        Data("strip.at", animation_test::At30Strip(10, true));
        Data("old.xsh", EncodeXSheet(3, 3, {1, 1, 1}, {{1, 1, 1}, {1, 0, 1}, {0, 1, 0}}));
        Data("new.xsh", EncodeXSheet20({"a", "b", "c"}, {"1;1;1", "2;2;2"}));
        Data("keys.ctl", EncodeController({{5, 10, 20}, {6, 30, 40}, {7, 50, 60}, {8, 70, 80}}));
        engine.Lua("createAni('t', 'strip.at', 2, 5, 1)");
    }
    template <class T>
    static std::vector<std::string> Names(const std::vector<T*>& list) {
        std::vector<std::string> names;
        for (const T* object : list) names.push_back(object->name);
        return names;
    }
};

TEST_F(SheetScriptTest, TheKillFunctionsTakeEveryNameThatContainsTheText) {
    for (const char* name : {"Intro", "Intro2", "BigIntro", "Outro"}) {
        Call(std::string("createXSheet('") + name + "', 'old.xsh')");
        Call(std::string("createXSheet('") + name + "', 'new.xsh')");
        Call(std::string("createAniController('") + name + "', 'keys.ctl')");
    }
    EXPECT_EQ(engine.ConsoleLog(), "");
    ASSERT_EQ(Game().xSheets.size(), 4u);
    ASSERT_EQ(Game().xSheets20.size(), 4u);
    // Without a text, or with nil, nothing matches.
    EXPECT_EQ(Call("killXSheet()"), 0);
    EXPECT_EQ(Call("killXSheet(nil)"), 0);
    EXPECT_EQ(Call("killAniController()"), 0);
    EXPECT_EQ(Game().xSheets.size(), 4u);
    EXPECT_EQ(Game().aniControllers.size(), 4u);

    EXPECT_EQ(Call("killXSheet('Intro')"), 0);
    EXPECT_EQ(Names(Game().xSheets), std::vector<std::string>{"Outro"});
    EXPECT_EQ(Names(Game().xSheets20), std::vector<std::string>{"Outro"});
    EXPECT_EQ(Call("killAniController('Intro')"), 0);
    EXPECT_EQ(Names(Game().aniControllers), std::vector<std::string>{"Outro"});
    // The empty text is in every name.
    Call("killXSheet('')");
    Call("killAniController('')");
    EXPECT_TRUE(Game().xSheets.empty());
    EXPECT_TRUE(Game().xSheets20.empty());
    EXPECT_TRUE(Game().aniControllers.empty());
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(SheetScriptTest, SetXSheetLayMaskSetsTheMaskOfEverySheetOfExactlyThatName) {
    Call("createXSheet('m', 'old.xsh')");
    Call("createXSheet('m', 'new.xsh')");
    Call("createXSheet('mm', 'old.xsh')");
    XSheet* older = FindXSheet("m");
    XSheet20* tagged = FindXSheet20("m");
    ASSERT_NE(tagged, nullptr);
    const auto enabled = [tagged] {
        std::vector<int32_t> flags;
        for (const XSheet20Column& c : tagged->columns) flags.push_back(c.enabled);
        return flags;
    };
    EXPECT_EQ(Call("setXSheetLayMask('m', '010')"), 0);
    EXPECT_EQ(older->layMask, "010");
    EXPECT_EQ(enabled(), (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(FindXSheet("mm")->layMask, "");
    // A number is its text: the leading zero is lost.
    Call("setXSheetLayMask('m', 011)");
    EXPECT_EQ(older->layMask, "11");
    EXPECT_EQ(enabled(), (std::vector<int32_t>{0, 0, 1}));
    // No mask: the older sheet shows every column again, and so does the tagged one.
    Call("setXSheetLayMask('m')");
    EXPECT_EQ(older->layMask, "");
    EXPECT_EQ(enabled(), (std::vector<int32_t>{1, 1, 1}));
    Call("setXSheetLayMask('m', '1')");
    Call("setXSheetLayMask('m', nil)");
    EXPECT_EQ(older->layMask, "");
    EXPECT_EQ(enabled(), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(Call("setXSheetLayMask('nothing', '111')"), 0);
    EXPECT_EQ(FindXSheet("mm")->layMask, "");
}

TEST_F(SheetScriptTest, PlayAniUnderControlBindsTheControllerAndCountsFramesInKeys) {
    Call("createAniController('c', 'keys.ctl')");
    Call("createXSheet('7', 'old.xsh')");
    EXPECT_EQ(Call("playAniUnderControl('t', false, 0, true, 2, 4, 3, 'c', 20, 3, 7, 'onClick', 128)"), 0);
    ASSERT_EQ(Game().aniLayers[1].size(), 4u);
    ASSERT_EQ(Game().aniLayers[1][3].size(), 1u);
    CAnimation* a = Game().aniLayers[1][3][0];
    EXPECT_EQ(a->aniController, FindAniController("c"));
    EXPECT_EQ(a->name, "");
    EXPECT_EQ(a->loops, 0);
    EXPECT_TRUE(a->visible);
    EXPECT_EQ(a->firstFrame, 1);
    EXPECT_EQ(a->lastFrame, 3);
    EXPECT_EQ(a->restartFrame, 2);
    EXPECT_EQ(a->currentFrame, 2);  // the loop restart key, as the constructor's start frame
    EXPECT_EQ(a->direction, 1);
    EXPECT_EQ(a->msPerFrame, 50.0f);
    EXPECT_EQ(a->xSheet, FindXSheet("7"));  // a sheet may be named by a number
    EXPECT_EQ(a->handlerName, "onClick");
    EXPECT_EQ(a->alpha, 128);
    EXPECT_EQ(a->pivotX, 0);
    EXPECT_EQ(a->pivotY, 0);
    EXPECT_EQ(engine.ConsoleLog(), "");

    // Without keys given: key 0 to key 0; the current frame stays the template's first.
    Call("playAniUnderControl('t', false, 0, true, 9999999, 9999999, 2, 'c')");
    CAnimation* bare = Game().aniLayers[1][2][0];
    EXPECT_EQ(bare->firstFrame, 0);
    EXPECT_EQ(bare->lastFrame, 0);
    EXPECT_EQ(bare->restartFrame, 0);
    EXPECT_EQ(bare->currentFrame, 1);
    // A nil is there and reads 0: key -1, which is not checked.
    Call("playAniUnderControl('t', false, 0, true, nil, nil, 2, 'c')");
    EXPECT_EQ(Game().aniLayers[1][2][1]->firstFrame, -1);
    EXPECT_EQ(engine.ConsoleLog(), "");
    Call("playAniUnderControl('t', false, 0, true)");
    EXPECT_TRUE(Reported("Cant find AniController  \n"));

    // Two controllers of one name: each is bound in turn, the last stays.
    Data("two.ctl", EncodeController({{0, 0, 0}, {1, 1, 1}}));
    Call("createAniController('c', 'two.ctl')");
    Game().ClearConsole();
    Call("playAniUnderControl('t', false, 0, true, 1, 4, 4, 'c')");
    EXPECT_EQ(Game().aniLayers[1][4][0]->aniController, Game().aniControllers[1]);
    // Checked against each: the first holds 4 keys, the second 2.
    const std::string log = engine.ConsoleLog();
    const size_t report = log.find("EndFrame 3 out of range for Controller c \n");
    EXPECT_NE(report, std::string::npos) << log;
    EXPECT_EQ(log.find("EndFrame 3", report + 1), std::string::npos) << log;
}

TEST_F(SheetScriptTest, PlayAniUnderControlReportsKeysBeyondTheControllerInTheirOrder) {
    Call("createAniController('c', 'keys.ctl')");
    const struct {
        const char* call;
        std::vector<std::string> reports;
    } cases[] = {
        {"playAniUnderControl('t', false, 0, true, 5, 6, 1, 'c', 10, 7)",
         {"StartFrame 4 out of range for Controller c \n", "EndFrame 5 out of range for Controller c \n",
          "BeginFrame 6 out of range for Controller c \n"}},
        {"playAniUnderControl('t', false, 0, true, 1, 5, 1, 'c')", {"EndFrame 4 out of range for Controller c \n"}},
        // Keys below 1 are not checked.
        {"playAniUnderControl('t', false, 0, true, 0, 4, 1, 'c', 10, -3)", {}},
        {"playAniUnderControl('t', false, 0, true, 1, 1, 1, 'nope')", {"Cant find AniController nope \n"}},
        {"playAniUnderControl('t', false, 0, true, 1, 1, 0, 'c')", {"GroupLayer cannot be 0 for animation  \n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Game().ClearConsole();
        Call(c.call);
        size_t at = 0;
        for (const std::string& report : c.reports) {
            const size_t found = engine.ConsoleLog().find(report, at);
            EXPECT_NE(found, std::string::npos) << report << " in " << engine.ConsoleLog();
            at = found == std::string::npos ? at : found;
        }
        if (c.reports.empty()) {
            EXPECT_EQ(engine.ConsoleLog(), "");
        }
    }
}

TEST_F(SheetScriptTest, AControlledAnimationPlaysItsKeysByTimeFromItsRestartKeyAfterTheFirstRun) {
    Call("createAniController('c', 'keys.ctl')");
    // Keys 1 to 4, loop restart key 3, 10 keys a second, endless.
    Call("playAniUnderControl('t', false, 0, true, 1, 4, 1, 'c', 10, 3)");
    CAnimation* a = Game().aniLayers[1][1][0];
    const struct {
        uint32_t ms;
        int32_t key;
    } steps[] = {{0, 0}, {100, 1}, {250, 2}, {300, 3}, {400, 3}, {400, 2}, {500, 3}, {600, 3}, {600, 2}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.ms);
        PassAt(s.ms);
        EXPECT_EQ(a->currentFrame, s.key);
        // Drawn from its key: frame 5 + key at (10 + 20 key, 20 + 20 key).
        const AniControllerKey drawn = DrawnFrame(*a);
        EXPECT_EQ(drawn, (AniControllerKey{5 + s.key, 10 + 20 * s.key, 20 + 20 * s.key}));
    }
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(SheetScriptTest, ASheetAnimationsFramesAreTheSheetsRows) {
    Call("createXSheet('old', 'old.xsh')");
    Call("createXSheet('new', 'new.xsh')");
    // Without a last frame a sheet animation runs through all its sheet's rows.
    Call("playAni('t', 0, 0, 1, 1, nil, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'old', '', 'o')");
    Call("playAni('t', 0, 0, 1, 1, nil, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'new', '', 'n')");
    Call("playAni('t', 0, 0, 1, 1, nil, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'none', '', 'p')");
    ASSERT_NE(Named("o"), nullptr);
    EXPECT_EQ(Named("o")->lastFrame, -1);  // nil is 0: the row count is only the default
    Call("killAni('t')");
    Call("playAni('t', 0, 0, 1, 1, 9999999, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'old', '', 'o')");
    Call("playAni('t', 0, 0, 1, 1, 9999999, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'new', '', 'n')");
    Call("playAni('t', 0, 0, 1, 1, 9999999, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'none', '', 'p')");
    EXPECT_EQ(Named("o")->lastFrame, 2);
    EXPECT_EQ(Named("n")->lastFrame, 1);
    EXPECT_EQ(Named("p")->lastFrame, 4);  // no such sheet: the template's
    EXPECT_EQ(Named("p")->xSheet, nullptr);

    // setAniFrames ranges against the rows.
    EXPECT_EQ(Call("setAniFrames('o', 1, 3)"), 1);
    EXPECT_EQ(Call("setAniFrames('n', 2, 2)"), 1);
    EXPECT_EQ(engine.ConsoleLog(), "");
    Call("setAniFrames('o', 1, 4)");
    EXPECT_TRUE(Reported("Set frames for <o> Frames range 1  - 4 not enters in valid range 0-3"));
    Call("setAniFrames('n', 3, 1)");
    EXPECT_TRUE(Reported("Set frames for <n> Frames range 3  - 1 not enters in valid range 0-2"));
    EXPECT_EQ(Call("setAniFrames('p', 1, 10)"), 1);
}

TEST_F(SheetScriptTest, ASheetOrControllerTakesTheAnimationsThatUseItWithIt) {
    Call("createXSheet('old', 'old.xsh')");
    Call("createXSheet('new', 'new.xsh')");
    Call("createAniController('c', 'keys.ctl')");
    engine.Lua(R"(
function onOld() playAni('t', true, 0, true, 1, 9999999, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'old', '', 'o') oldGone = 1 end
function onNew() playAni('t', true, 0, true, 1, 9999999, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'new', '', 'n') newGone = 1 end
function onKeys() playAniUnderControl('t', true, 0, true, 1, 4, 1, 'c') keysGone = 1 end
playScn('onOld', 0, 1) playScn('onNew', 0, 1) playScn('onKeys', 0, 1)
playAni('t', false, 0, true, 1, 9999999, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'old', '', 'free')
)");
    engine.RunFrames(2);
    ASSERT_EQ(Game().aniLayers[1][1].size(), 4u);
    EXPECT_TRUE(engine.IsNil("oldGone"));

    // Each goes with what it uses; a scenario that waits for it goes on.
    Call("killXSheet('old')");
    EXPECT_EQ(Named("o"), nullptr);
    EXPECT_EQ(Named("free"), nullptr);
    EXPECT_NE(Named("n"), nullptr);
    Call("killXSheet('new')");
    EXPECT_EQ(Named("n"), nullptr);
    Call("killAniController('c')");
    EXPECT_TRUE(Game().aniLayers[1][1].empty());
    engine.RunFrames(1);
    EXPECT_EQ(engine.Number("oldGone"), 1);
    EXPECT_EQ(engine.Number("newGone"), 1);
    EXPECT_EQ(engine.Number("keysGone"), 1);

    // At shutdown the sheets go before the animations: nothing is left pointing at them.
    Call("createXSheet('old', 'old.xsh')");
    Call("playAni('t', false, 0, true, 1, 9999999, 1, 0, 0, 0, 0, 0, 1, 9999999, 0, 'old', '', 'last')");
    engine.Shutdown();
}

}  // namespace
