// Animation controllers read from key files laid out line by line: keys by
// their line, the y field that needs its own ";", the files that give no keys,
// the malformed ones that are reported, and the lookup outside the keys.
#include "animation_fixture.h"

#include "animation/ani_controller.h"
#include "support/sheet_file_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testing_support;
using animation_test::AnimationTest;

class AniControllerTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
    }
};

TEST_F(AniControllerTest, KeysAreNumberedByTheirLine) {
    // The frame fields repeat and go backwards; lines after the last key are ignored.
    auto* c = new AniController("walk", Data("walk.ctl", TextLines({"3;anything", "4;10;20;", " 4 ; -5 ;7;x",
                                                                       "-2;0;0;", "9;9;9;"})));
    ASSERT_EQ(c->GetKeyCount(), 3);
    EXPECT_EQ(c->GetKey(0), (AniControllerKey{4, 10, 20}));
    EXPECT_EQ(c->GetKey(1), (AniControllerKey{4, -5, 7}));
    EXPECT_EQ(c->GetKey(2), (AniControllerKey{-2, 0, 0}));
    EXPECT_EQ(Game().aniControllers, std::vector<AniController*>{c});
    EXPECT_EQ(FindAniController("walk"), c);
    EXPECT_EQ(engine.ConsoleLog(), "");

    // Outside the keys: reported with the key count, and the key {1, 1, 1}.
    for (int32_t i : {3, -1}) {
        Game().ClearConsole();
        EXPECT_EQ(c->GetKey(i), (AniControllerKey{1, 1, 1}));
        EXPECT_TRUE(Reported("Frame " + std::to_string(i) + " not in range 0 - 3 of Controller with name walk \n"))
            << engine.ConsoleLog();
    }
}

TEST_F(AniControllerTest, FilesAreReadLineByLine) {
    const struct {
        const char* what;
        std::string text;
        std::vector<AniControllerKey> keys;
        const char* report;  // null: no report
    } cases[] = {
        {"CR LF line ends", EncodeController({{1, 2, 3}, {4, 5, 6}}, true), {{1, 2, 3}, {4, 5, 6}}, nullptr},
        // The line end does not end a field.
        {"a key line without its last \";\"", TextLines({"1;", "5;10;20"}), {{5, 10, -100}}, nullptr},
        {"an empty field", TextLines({"1;", ";;;"}), {{-100, -100, -100}}, nullptr},
        {"a count of 0", TextLines({"0;", "1;2;3;"}), {}, nullptr},
        {"a negative count", TextLines({"-2;", "1;2;3;"}), {}, nullptr},
        {"a count line without \";\"", TextLines({"1", "1;2;3;"}), {}, nullptr},
        {"an empty file", "", {}, nullptr},
        {"a file that ends early", TextLines({"3;", "1;2;3;", "4;5;6;"}), {},
         "Controller c: c.ctl holds 3 keys, but key line 3 ends before it\n"},
        {"a count the file cannot back", TextLines({"2000000000;", "1;2;3;"}), {},
         "Controller c: c.ctl holds 2000000000 keys, but key line 2 ends before it\n"},
        {"a key line without its y", TextLines({"2;", "1;2;3;", "1;2"}), {},
         "Controller c: c.ctl holds 2 keys, but key line 2 has no x or no y field\n"},
        {"a line beyond 999 characters", TextLines({"1;", "1;2;3;" + std::string(994, ' ')}), {},
         "Controller c: c.ctl holds 1 keys, but key line 1 is longer than 999 characters\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game().ClearConsole();
        auto* controller = new AniController("c", Data("c.ctl", c.text));
        EXPECT_EQ(controller->GetKeyCount(), static_cast<int32_t>(c.keys.size()));
        for (size_t i = 0; i < c.keys.size() && i < controller->keys.size(); ++i)
            EXPECT_EQ(controller->keys[i], c.keys[i]) << i;
        if (c.report)
            EXPECT_TRUE(Reported(c.report)) << engine.ConsoleLog();
        else
            EXPECT_EQ(engine.ConsoleLog(), "");
        // Registered whatever its file gave.
        EXPECT_EQ(FindAniController("c"), controller);
        delete controller;
    }
    // A 999-character key line is a key line.
    auto* wide = new AniController("wide", Data("wide.ctl", TextLines({"1;", "1;2;3;" + std::string(993, ' ')})));
    EXPECT_EQ(wide->GetKeyCount(), 1);
}

TEST_F(AniControllerTest, AFileFoundNowhereGivesARegisteredControllerWithoutKeysAndATakenNameIsReported) {
    auto* ghost = new AniController("ghost", "ghost.ctl");
    EXPECT_EQ(engine.ConsoleLog(), "");
    EXPECT_EQ(ghost->GetKeyCount(), 0);
    EXPECT_EQ(FindAniController("ghost"), ghost);

    auto* second = new AniController("ghost", Data("one.ctl", EncodeController({{1, 1, 1}})));
    EXPECT_TRUE(Reported("Controller with name ghost already exist!\n"));
    EXPECT_EQ(FindAniController("ghost"), second);  // the last of that name
    EXPECT_EQ(Game().aniControllers.size(), 2u);
}

}  // namespace
