// The composition script functions as scripts call them: absent arguments
// and their defaults, flags, "CurrentCompose", results, reports, and the
// two functions that make their caller wait.
#include "compose_fixture.h"

#include <ostream>

namespace compose_test {
namespace {

// Three frames of 100 ms, a mark "m" on frame 1 and "end" on frame 2, and
// a nested element (to show masks on).
CmpFile Marked() {
    CmpFile file;
    file.frames = {{100, ""}, {100, ""}, {100, ""}};
    file.elements = {{.file = "inner.cmp", .id = 1}};
    file.marks = {{.name = "m", .frame = 1}, {.name = "end", .frame = 2}};
    return file;
}

class ScriptTest : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        Data("marked.cmp", WriteTextCmp(Marked()));
        engine.Lua("createCmp('A', 'marked.cmp') createCmp('CurrentCompose', 'marked.cmp')");
        a = FindCompose("A");
        literal = FindCompose("CurrentCompose");
        ASSERT_TRUE(a && literal);
    }
    void Frames(int count) { EXPECT_EQ(engine.RunFrames(count), count) << engine.ConsoleLog(); }
    double Call(const std::string& call) { return engine.Call(call); }
    CCompose* a = nullptr;
    CCompose* literal = nullptr;
};

const char* kPlayWhole = "0, 0, 0, 0, 9999999, 9999999, 9999999, 9999999";

TEST_F(ScriptTest, PlayCmpReadsItsArgumentsWithTheirDefaults) {
    // The whole composition once, at the origin, forward, not moving.
    engine.Lua(std::string("playCmp('A', ") + kPlayWhole + ")");
    EXPECT_TRUE(a->playing);
    EXPECT_EQ(a->firstFrame, 0);
    EXPECT_EQ(a->lastFrame, 2);
    EXPECT_EQ(a->startFrame, 0);
    EXPECT_EQ(a->loops, 1);
    EXPECT_TRUE(a->forward);
    EXPECT_FALSE(a->moving);
    EXPECT_FLOAT_EQ(a->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(a->scaleY, 1.0f);
    EXPECT_EQ(a->handlerName, "");
    engine.Lua(std::string("playCmp('A', ") + kPlayWhole + ")");
    EXPECT_TRUE(Reported("CCompose A already played\n"));

    // Every argument given: loops 0 plays endlessly; a numeric handler names none.
    engine.Lua("stopCmp('A')");
    engine.Lua("playCmp('A', 1, 2, 30, 40, 3, 1, 2, 0, false, 20, 5, true, 50, 7.5, 100, 8, 0.5, 2, 45, 3, 4, 9, 'onA')");
    EXPECT_EQ(a->loops, 0);
    EXPECT_EQ(a->firstFrame, 2);
    EXPECT_EQ(a->lastFrame, 0);
    EXPECT_EQ(a->startFrame, 1);
    EXPECT_FALSE(a->forward);
    EXPECT_EQ(a->x, 1);
    EXPECT_EQ(a->endY, 40);
    EXPECT_EQ(a->layerBase, 5);
    EXPECT_TRUE(a->nested);
    EXPECT_EQ(a->fixedFrameTime, 50);
    EXPECT_EQ(a->speed, 100);
    EXPECT_TRUE(a->moving);
    EXPECT_FLOAT_EQ(a->scaleX, 0.5f);
    EXPECT_FLOAT_EQ(a->rotation, 45.0f);
    EXPECT_EQ(a->pivotY, 4);
    EXPECT_EQ(a->handlerName, "onA");
    // The layer count grows the grid to it + 1 layers.
    EXPECT_EQ(Game().aniLayers.size(), 21u);
    engine.Lua("stopCmp('A') playCmp('A', 0, 0, 0, 0, 1, 1, 1, 1, false, 0, 0, false, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, '12')");
    EXPECT_EQ(a->handlerName, "");

    // Frames left out read 0, that is frame -1: refused.
    engine.Lua("stopCmp('A') playCmp('A')");
    EXPECT_FALSE(a->playing);
    EXPECT_TRUE(Reported("CCompose::Play error: Frame -1 of A not in range [0... 2]!"));
    engine.Lua(std::string("playCmp('nobody', ") + kPlayWhole + ")");
    EXPECT_TRUE(Reported("Compose  nobody not found \n"));
    engine.Lua(std::string("playCmp('A', ") + kPlayWhole + ", false, 100000)");
    EXPECT_TRUE(Reported("Compose A: layer count 100000 is above 4095\n"));
}

TEST_F(ScriptTest, TheOtherFunctionsReadTheirArgumentsAndGiveTheirResults) {
    // Queries of a name nobody has.
    EXPECT_EQ(Call("isCmpPlay('nobody')"), 0);
    EXPECT_EQ(Call("getCmpVolume('nobody')"), 1.0);
    engine.Lua("x, y = getCmpXY('nobody') n = select('#', getCmpXY('nobody'))");
    EXPECT_EQ(engine.Number("x"), 0);
    EXPECT_EQ(engine.Number("y"), 0);
    EXPECT_EQ(engine.Number("n"), 2);
    // setCmpXY, SetGlobalCmpVolume and setCmpVolume give no result.
    engine.Lua("n = select('#', setCmpXY('A', 3, 4)) + select('#', SetGlobalCmpVolume(0.8)) + "
               "select('#', setCmpVolume('A', 2))");
    EXPECT_EQ(engine.Number("n"), 0);
    engine.Lua("x, y = getCmpXY('A')");
    EXPECT_EQ(engine.Number("x"), 3);
    EXPECT_EQ(engine.Number("y"), 4);
    EXPECT_FLOAT_EQ(Game().globalComposeVolume, 0.8f);
    EXPECT_EQ(Call("getCmpVolume('A')"), 1.0) << "above 1.0 is taken as 1.0";
    engine.Lua("setCmpVolume('A', -1)");
    EXPECT_EQ(Call("getCmpVolume('A')"), -1.0) << "not limited below";

    // stopCmpOnMark: the mark name only when given and not 9999999; a
    // number names the mark of its text.
    const std::pair<const char*, const char*> marks[] = {
        {"stopCmpOnMark('A')", ""}, {"stopCmpOnMark('A', 9999999)", ""}, {"stopCmpOnMark('A', 'end')", "end"},
        {"stopCmpOnMark('A', 5)", "5"}, {"stopCmpOnMark('A', nil)", ""}};
    for (const auto& [call, name] : marks) {
        a->stopAtMark = false;
        a->stopMarkName = "?";
        engine.Lua(call);
        EXPECT_TRUE(a->stopAtMark) << call;
        EXPECT_EQ(a->stopMarkName, name) << call;
    }

    // setCmpFrame keeps what is left out; setCmpFrameFPS without a frame is
    // a frame out of range.
    engine.Lua("setCmpFrame('A', 9999999, 2)");
    EXPECT_EQ(a->lastFrame, 1);
    EXPECT_EQ(a->firstFrame, 0);
    engine.Lua("setCmpFrame('A')");
    EXPECT_EQ(a->lastFrame, 1);
    engine.Lua("setCmpFrameFPS('A')");
    EXPECT_TRUE(Reported("Atempt To set FPS for wrong frame 9999998 out of range 0 2"));
    engine.Lua("setCmpFrameFPS('A', 3, 40)");
    EXPECT_EQ(a->frames[2].time, 40);

    // GoToMarkCmp: a name no mark has jumps to the first mark; no name, to the next.
    engine.Lua("GoToMarkCmp('A', 'nothing')");
    EXPECT_EQ(a->currentFrame, 1);
    engine.Lua("GoToMarkCmp('A')");
    EXPECT_EQ(a->currentFrame, 2);

    // createCmp refuses a name in use, a nested composition's too, and still loads.
    Data("nest.cmp", WriteTextCmp({.frames = {{10, ""}}, .elements = {{.file = "inner.cmp", .id = 4}}}));
    engine.Lua("createCmp('N', 'nest.cmp') createCmp('N#4', 'marked.cmp')");
    EXPECT_TRUE(Reported("Compose N#4 already exist"));
    engine.Lua("killCmp('N#4') killCmp('N#4') killCmp('N')");
    EXPECT_EQ(FindCompose("N"), nullptr);
    EXPECT_EQ(FindCompose("N#4"), nullptr);
}

// The five functions that take "CurrentCompose" for the composition whose
// frame script ran last, and the others, which take it as a name.
struct NameCase {
    const char* call;
    bool current;  // acts on A rather than on the composition named "CurrentCompose"
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.call; }

const NameCase kNames[] = {
    {"maskCmp('CurrentCompose', '0')", true},
    {"setCmpFrame('CurrentCompose', 9999999, 9999999, 3)", true},
    {"setCmpFrameFPS('CurrentCompose', 1, 7)", true},
    {"setCmpXY('CurrentCompose', 9, 9)", true},
    {"setCmpVolume('CurrentCompose', 0.5)", true},
    {"GoToMarkCmp('CurrentCompose', 'end')", false},
    {"stopCmpOnMark('CurrentCompose', 'end')", false},
    {"playCmp('CurrentCompose', 9, 9, 9, 9, 9999999, 9999999, 3, 9999999)", false},
};

class NameTable : public ScriptTest, public testing::WithParamInterface<NameCase> {};

TEST_P(NameTable, CurrentComposeNamesTheLastFrameScriptsCompositionForFiveFunctions) {
    Game().currentComposeName = "A";
    auto changed = [](const CCompose& c) {
        return c.x == 9 || c.currentFrame == 2 || c.frames[0].time == 7 || c.volume == 0.5f || c.stopAtMark ||
               c.playing || (!c.elements.empty() && !c.elements[0].shown);
    };
    engine.Lua(GetParam().call);
    EXPECT_EQ(changed(*a), GetParam().current);
    EXPECT_EQ(changed(*literal), !GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(Compositions, NameTable, testing::ValuesIn(kNames));

TEST_F(ScriptTest, AFrameScriptFindsItsOwnCompositionAsCurrentCompose) {
    Data("self.cmp", WriteTextCmp({.frames = {{30, ""}, {30, "setCmpXY('CurrentCompose', 12, 34)"}, {30, ""}}}));
    engine.Lua("createCmp('Self', 'self.cmp') playCmp('Self', 0, 0, 0, 0, 1, 3, 1, 0)");
    Frames(5);
    EXPECT_EQ(FindCompose("Self")->x, 12);
    EXPECT_EQ(Game().currentComposeName, "Self");
    // Later, from a scenario: still the composition whose frame script ran last.
    engine.Lua("setCmpXY('CurrentCompose', 1, 2)");
    EXPECT_EQ(FindCompose("Self")->y, 2);
}

// Flags are the boolean true or the number 1 (the text "1" is the number 1).
struct FlagCase {
    const char* flag;
    bool waits;
};

void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.flag; }

const FlagCase kFlags[] = {{"true", true}, {"1", true}, {"'1'", true}, {"2", false}, {"false", false},
                           {"nil", false}, {"'yes'", false}};

class FlagTable : public ScriptTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(FlagTable, PlayCmpWaitsForTheStopWhenItsFlagIsSet) {
    engine.Lua(std::string("function player() playCmp('A', ") + kPlayWhole + ", " + GetParam().flag +
               ") after = 1 end playScn('player', 0, 1)");
    Frames(3);
    EXPECT_EQ(engine.IsNil("after"), GetParam().waits);
    EXPECT_TRUE(a->playing);
    // Three frames of 100 ms: the wrap ends the play and releases the player.
    Frames(40);
    EXPECT_FALSE(a->playing);
    EXPECT_EQ(engine.Number("after"), 1);
}

INSTANTIATE_TEST_SUITE_P(Compositions, FlagTable, testing::ValuesIn(kFlags));

TEST_F(ScriptTest, StopCmpOnMarkWithWaitGoesOnWhenNothingArmedIt) {
    engine.Lua(std::string("playCmp('A', 0, 0, 0, 0, 1, 3, 1, 0)") + R"(
        trace = ''
        function waiter(name)
            trace = trace .. 'a'
            stopCmpOnMark(name, 'end', true)
            trace = trace .. 'b'
        end
    )");
    // Armed: the caller waits for the stop at "end" (frame 2).
    engine.Lua("playScn('waiter', 0, 1, 's', 'A')");
    Frames(3);
    EXPECT_EQ(engine.String("trace"), "a");
    Frames(30);
    EXPECT_FALSE(a->playing);
    EXPECT_EQ(a->currentFrame, 2);
    EXPECT_EQ(engine.String("trace"), "ab");

    // Nothing to arm (no such composition, or one armed already): the rest
    // of the function runs in the next scenario pass, once.
    for (const char* name : {"nobody", "A"}) {
        SCOPED_TRACE(name);
        engine.Lua(std::string("playCmp('A', ") + kPlayWhole + ", false) stopCmpOnMark('A', 'end') trace = ''");
        engine.Lua(std::string("playScn('waiter', 0, 1, 's', '") + name + "')");
        Frames(1);
        EXPECT_EQ(engine.String("trace"), "a");
        Frames(1);
        EXPECT_EQ(engine.String("trace"), "ab");
        Frames(3);
        EXPECT_EQ(engine.String("trace"), "ab");
        engine.Lua("stopCmp('A')");
    }
}

}  // namespace
}  // namespace compose_test
