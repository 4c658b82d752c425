// Search directories, file resolution, the exposure-sheet tag test and the group map.
#include "core/game.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using testing_support::EngineFixture;

namespace {

TEST(FileResolution, LastFoundDirectoryThenSearchDirectoriesInOrder) {
    EngineFixture engine;
    engine.WriteFile("bin/both.txt", "working directory");
    engine.WriteFile("one/both.txt", "one");
    engine.WriteFile("one/first.txt", "one");
    engine.WriteFile("two/second.txt", "two");
    CGame& game = engine.Game();
    game.searchPaths = {"../one/", "../two/"};

    EXPECT_EQ(game.ResolveDataFile("both.txt"), "both.txt");  // lastFoundDir is empty
    EXPECT_EQ(game.lastFoundDir, "");
    EXPECT_EQ(game.ResolveDataFile("second.txt"), "../two/second.txt");
    EXPECT_EQ(game.lastFoundDir, "../two/");
    // Found in the first directory after a failed probe in the last one.
    EXPECT_EQ(game.ResolveDataFile("first.txt"), "../one/first.txt");
    EXPECT_EQ(game.lastFoundDir, "../one/");
    EXPECT_EQ(game.ResolveDataFile("both.txt"), "../one/both.txt");
    // After clearPath the plain name comes first again.
    game.lastFoundDir.clear();
    EXPECT_EQ(game.ResolveDataFile("both.txt"), "both.txt");
    // A missing file: the last candidate tried, and lastFoundDir stays.
    game.lastFoundDir = "../one/";
    EXPECT_EQ(game.ResolveDataFile("none.txt"), "../two/none.txt");
    EXPECT_EQ(game.lastFoundDir, "../one/");
    // Names written with back-slashes and another case still resolve.
    EXPECT_EQ(game.ResolveDataFile("..\\TWO\\Second.TXT"), "../one/..\\TWO\\Second.TXT");
}

TEST(FileResolution, ExposureSheetTagNeedsTheSemicolon) {
    struct Case {
        const char* contents;
        int kind;
    };
    const Case cases[] = {
        {"XSheet20;10;\nrest", 2}, {"XSheet20\nrest", 1}, {"XSheet20", 2},
        {"XSheet20\r\n", 1},       {"XSheet21;", 1},      {"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        EngineFixture engine;
        engine.WriteFile("data/sheet.txt", c.contents);
        engine.Game().searchPaths = {"../none/", "../data/"};
        EXPECT_EQ(engine.Game().IsXSheet20File("sheet.txt"), c.kind);
        EXPECT_EQ(engine.Game().lastFoundDir, "");
    }
    EngineFixture engine;
    engine.WriteFile("bin/sheet.txt", "XSheet20;");  // only in the working directory
    EXPECT_EQ(engine.Game().IsXSheet20File("sheet.txt"), -1);
}

TEST(Registries, GroupLayerKeepsTheFirstMapping) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("x = 1"));
    CGame& game = engine.Game();
    EXPECT_EQ(game.groupLayers.at("Cursor"), 0);
    EXPECT_TRUE(game.SetGroupLayer("Hud", 3));
    EXPECT_TRUE(game.SetGroupLayer("Hud", 5));
    EXPECT_EQ(game.groupLayers.at("Hud"), 3);
    EXPECT_EQ(game.FindAniTemplate("none"), nullptr);
}

}  // namespace
