// The composition model: its accessors at and beyond their bounds, names
// looked up in the registry, and destruction with everything the composition
// owns, whatever scripts, scenarios and shutdown destroyed before.
#include "compose_fixture.h"

#include "animation/animation.h"
#include "core/scenario.h"
#include "sound/sound_sample.h"

#include <limits>

namespace compose_test {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Two frames; a nested element (id 1) and a whole-file element (id 2); one column; one mark.
CmpFile Owned() {
    CmpFile file = EmptyTimeline();
    file.elements = {{.file = "inner.cmp", .id = 1}, {.file = "figure.at", .id = 2}};
    file.columns = {{.file = "tone.wav"}};
    file.marks = {{.name = "m", .frame = 1}};
    return file;
}

TEST_F(ComposeTest, AccessorsAnswerNullOutsideTheirLists) {
    Data("owned.cmp", WriteTextCmp(Owned()));
    std::unique_ptr<CCompose> c = Load("O", "owned.cmp");
    // Two frames, one mark, three sound cells (2 of the column, 1 of the mark), four element cells.
    for (int32_t i : {-1, 2, kMax, kMin}) EXPECT_EQ(c->GetFrame(i), nullptr) << i;
    for (int32_t i : {-1, 1, kMax}) EXPECT_EQ(c->GetMark(i), nullptr) << i;
    for (int64_t i : {int64_t{-1}, int64_t{3}, int64_t{kMax} + 5}) EXPECT_EQ(c->GetSoundCell(i), nullptr) << i;
    for (int64_t i : {int64_t{-1}, int64_t{4}}) EXPECT_EQ(c->GetElementCell(i), nullptr) << i;
    for (int32_t i : {-1, 1}) EXPECT_EQ(c->GetSoundColumn(i), nullptr) << i;
    for (int32_t offset : {-1, c->blobSize, kMax}) EXPECT_EQ(c->GetString(offset), nullptr) << offset;
    EXPECT_STREQ(c->GetString(c->blobSize - 2), "m");

    // The cells of a record: firstCell + f, counted without overflow.
    ComposeElement& element = c->elements[1];
    EXPECT_EQ(element.GetCell(1), c->GetElementCell(3));
    EXPECT_EQ(element.GetCell(2), nullptr);
    element.firstCell = kMax;
    EXPECT_EQ(element.GetCell(kMax), nullptr);
    element.firstCell = -1;
    EXPECT_EQ(element.GetCell(0), nullptr);
    SoundCollumn& column = c->soundColumns[0];
    EXPECT_EQ(column.GetCell(1), c->GetSoundCell(1));
    column.firstCell = -5;
    EXPECT_EQ(column.GetCell(5), nullptr);

    // A mark's cells: a first cell below 1 means none, though 0 is a cell.
    ComposeMark& mark = c->marks[0];
    EXPECT_EQ(mark.firstSoundCell, 2);
    EXPECT_EQ(mark.GetSoundCell(0), c->GetSoundCell(2));
    EXPECT_EQ(mark.GetSoundCell(1), nullptr);
    mark.firstSoundCell = 0;
    EXPECT_EQ(mark.GetSoundCell(0), nullptr);
    mark.firstSoundCell = 1;
    EXPECT_EQ(mark.GetSoundCell(0), c->GetSoundCell(1));

    // A frame's text and mark by their indexes.
    c->frames[0].textOffset = c->blobSize;
    EXPECT_EQ(c->frames[0].GetText(), nullptr);
    c->frames[0].markIndex = 7;
    EXPECT_EQ(c->frames[0].GetMark(), nullptr);
    EXPECT_EQ(c->frames[1].GetMark(), &mark);
}

TEST_F(ComposeTest, ElementsFindTheirAnimationAndNestedCompositionByName) {
    Data("owned.cmp", WriteTextCmp(Owned()));
    std::unique_ptr<CCompose> c = Load("O", "owned.cmp");
    ComposeElement& nested = c->elements[0];
    ASSERT_EQ(nested.nestedName, "O#1");
    CCompose* inner = nested.GetNestedCompose();
    ASSERT_NE(inner, nullptr);
    // Two of one name: the first registered is found.
    auto* earlier = new CCompose();
    earlier->name = "O#1";
    Game().composes.insert(Game().composes.begin(), earlier);
    EXPECT_EQ(nested.GetNestedCompose(), earlier);
    Kill(earlier);
    EXPECT_EQ(nested.GetNestedCompose(), inner);

    Game().SetGroupLayer("", 1);
    auto* a = new CAnimation({.name = "O#ani_1", .templateName = "O#2", .loops = 0, .subLayer = 2});
    ASSERT_TRUE(a->IsComplete()) << engine.ConsoleLog();
    ComposeElement& whole = c->elements[1];
    whole.SetAnimation(a);
    EXPECT_EQ(whole.GetAnimation(), a);
    EXPECT_EQ(whole.GetAnimationName(), "O#ani_1");
    whole.SetAnimation(nullptr);
    EXPECT_TRUE(whole.GetAnimationName().empty());
    delete a;
}

TEST_F(ComposeTest, DestructionTakesWhatTheCompositionOwnsAndNothingTwice) {
    Data("owned.cmp", WriteTextCmp(Owned()));
    Data("binary.cmp", GzipBytes(WriteBinaryCmp(Owned())));
    CCompose* text = Register(Load("T", "owned.cmp"));
    CCompose* binary = Register(Load("B", "binary.cmp"));
    Game().SetGroupLayer("", 1);
    for (CCompose* c : {text, binary}) {
        // As a play leaves them: an element animation and a column sample.
        auto* a = new CAnimation({.name = c->name + "#ani_1", .templateName = c->name + "#2", .loops = 0,
                                  .subLayer = 2});
        ASSERT_TRUE(a->IsComplete());
        c->elements[1].SetAnimation(a);
        SoundSample* s = SoundSample::Create(c->soundColumns[0].GetSoundTemplate()->name, false, 1, 1.0f, 0, 0,
                                             SoundFade{}, c->name + "#sample0");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(c->FindColumnSample(0), s);
    }
    // What scripts may destroy first: the nested composition (killCmp by its
    // name), the column template (killSndTemplate) and the element animation.
    Kill(FindCompose("T#1"));
    engine.Lua("killSndTemplate('B_sound_0')");
    EXPECT_EQ(binary->soundColumns[0].GetSoundTemplate(), nullptr);
    delete Game().FindAnimation("B#ani_1", false);

    Kill(text);
    Kill(binary);
    ExpectNothingLeft();
}

TEST_F(ComposeTest, ShutdownFreesCompositionsAfterTheirTemplates) {
    Data("owned.cmp", WriteTextCmp(Owned()));
    Register(Load("T", "owned.cmp"));
    // First in the registry, a composition whose elements name itself and
    // the nested composition of another: each leaves the registry before it
    // goes, so it never finds itself there, and what it destroyed is not
    // destroyed again.
    auto* outer = new CCompose();
    outer->name = "X";
    outer->elements = std::vector<ComposeElement>(2);
    outer->elements[0].kind = outer->elements[1].kind = kElementNestedCompose;
    outer->elements[0].nestedName = "X";
    outer->elements[1].nestedName = "T#1";
    Game().composes.insert(Game().composes.begin(), outer);
    // Templates and samples go first, then the compositions (the sanitizer checks the rest).
    engine.Shutdown();
}

TEST_F(ComposeTest, ScenariosAreReleasedAndForgotten) {
    Data("owned.cmp", WriteTextCmp(Owned()));
    CCompose* c = Register(Load("T", "owned.cmp"));
    auto* player = new Scenario("player", false, 1);
    auto* waiter = new Scenario("waiter", false, 1);
    Game().SetGroupLayer("", 1);

    // The kill cascade stops what its scenario plays: the element animations
    // and column samples go, and both waiting scenarios are released.
    c->playing = true;
    c->player = player;
    c->waitPlayer = true;
    player->waiting = true;
    c->waitMark = true;
    c->markWaiter = waiter;
    waiter->waiting = true;
    auto* a = new CAnimation({.name = "T#ani_1", .templateName = "T#2", .loops = 0, .subLayer = 2});
    c->elements[1].SetAnimation(a);
    ASSERT_NE(SoundSample::Create("T#sound_0", false, 0, 1.0f, 0, 0, SoundFade{}, "T#sample0"), nullptr);
    player->KillCascade();
    EXPECT_FALSE(c->playing);
    EXPECT_EQ(Game().FindAnimation("T#ani_1", false), nullptr);
    EXPECT_TRUE(c->elements[1].GetAnimationName().empty());
    EXPECT_EQ(c->FindColumnSample(0), nullptr);
    EXPECT_FALSE(player->waiting);
    EXPECT_FALSE(waiter->waiting);
    EXPECT_EQ(c->player, nullptr);
    EXPECT_EQ(c->markWaiter, nullptr);

    // A scenario that goes is forgotten.
    c->player = player;
    c->markWaiter = waiter;
    delete player;
    delete waiter;
    EXPECT_EQ(c->player, nullptr);
    EXPECT_EQ(c->markWaiter, nullptr);

    // Destruction releases both waits, the wait for a mark included.
    auto* again = new Scenario("again", false, 1);
    c->player = c->markWaiter = again;
    c->waitPlayer = c->waitMark = true;
    again->waiting = true;
    Kill(c);
    EXPECT_FALSE(again->waiting);
    again->waiting = true;
    auto* other = Register(Load("U", "owned.cmp"));
    other->markWaiter = again;
    other->waitMark = true;
    Kill(other);
    EXPECT_FALSE(again->waiting);
    delete again;
}

}  // namespace
}  // namespace compose_test
