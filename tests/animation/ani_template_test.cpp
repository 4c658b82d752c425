// Animation templates: where their file is found, how they share and complete
// one container per file, what a missing file or a taken name leaves behind,
// and that no animation outlives its template.
#include "animation_fixture.h"

#include "core/scenario.h"
#include "support/vt_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace testing_support;
using animation_test::AnimationTest;

class AniTemplateTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
        Game().searchPaths.clear();
    }
    AniTemplate* Make(const std::string& name, const std::string& file, int32_t part = kPartEverything,
                      int32_t frameWidth = 0, int32_t frameHeight = 0) {
        AniTemplateDefaults d;
        d.subLayer = 1;
        d.part = part;
        d.frameWidth = frameWidth;
        d.frameHeight = frameHeight;
        return new AniTemplate(name, file, d);
    }
    size_t Containers() { return Game().imageContainers.size(); }
};

TEST_F(AniTemplateTest, TheFileIsTriedWhereTheLastOneWasFoundThenInEachSearchDirectory) {
    CGame& game = Game();
    const std::string strip = animation_test::At30Strip(2, false);
    engine.WriteFile("first/a.at", strip);
    engine.WriteFile("second/a.at", strip);
    engine.WriteFile("second/b.at", strip);
    engine.WriteFile("bin/bare.at", strip);

    // With lastFoundDir empty the bare name is tried first, from the working directory.
    AniTemplate* bare = Make("bare", "bare.at");
    EXPECT_EQ(bare->path, "bare.at");
    EXPECT_EQ(game.lastFoundDir, "");

    game.searchPaths = {"../first/", "../second/"};
    AniTemplate* b = Make("b", "b.at");
    EXPECT_EQ(b->path, "../second/b.at");
    EXPECT_EQ(game.lastFoundDir, "../second/");
    // a.at is in both directories: the one that served the last file wins.
    AniTemplate* a = Make("a", "a.at");
    EXPECT_EQ(a->path, "../second/a.at");
    EXPECT_EQ(game.lastFoundDir, "../second/");
    for (AniTemplate* t : {bare, a, b}) EXPECT_EQ(game.FindAniTemplate(t->name), t);
}

TEST_F(AniTemplateTest, AMissingFileIsReportedAndTheTemplateIsNotMade) {
    CGame& game = Game();
    game.searchPaths = {"../first/", "../second/"};
    AniTemplate* t = Make("ghost", "ghost.at");
    EXPECT_FALSE(t->registered);
    EXPECT_EQ(t->container, nullptr);
    EXPECT_EQ(game.FindAniTemplate("ghost"), nullptr);
    EXPECT_EQ(Containers(), 0u);
    EXPECT_NE(engine.ConsoleLog().find(" errno = 2 Can't load ani template ghost.at in ../first/ ; ../second/ ;  "
                                       "\n withtries ../first/ghost.at ; ../second/ghost.at ;  \n"),
              std::string::npos)
        << engine.ConsoleLog();
    delete t;
    EXPECT_EQ(engine.ConsoleLog().find("destructor error"), std::string::npos);
}

TEST_F(AniTemplateTest, TemplatesShareOrCompleteTheContainerOfTheirPath) {
    CGame& game = Game();
    game.searchPaths = {"../data/"};
    Data("strip.at", animation_test::At30Strip(3, true));

    // Asked first without shapes, then for everything: the second template completes the container.
    AniTemplate* noShapes = Make("noShapes", "strip.at", kPartWithoutShapes);
    ASSERT_EQ(Containers(), 1u);
    ImageContainer* container = noShapes->container;
    EXPECT_TRUE(container->shapes.empty());
    AniTemplate* everything = Make("everything", "strip.at", kPartEverything);
    EXPECT_EQ(everything->container, container);
    EXPECT_EQ(Containers(), 1u);
    EXPECT_EQ(container->GetRefCount(), 2);
    EXPECT_EQ(container->loadMode, kLoadEverything);
    EXPECT_EQ(container->shapes.size(), 3u);
    EXPECT_EQ(noShapes->loadedPart, kPartWithoutShapes);
    EXPECT_EQ(everything->loadedPart, kPartEverything);
    // A complete container serves every part.
    AniTemplate* noGraphics = Make("noGraphics", "strip.at", kPartWithoutGraphics);
    EXPECT_EQ(noGraphics->container, container);
    EXPECT_EQ(noGraphics->loadedPart, kPartWithoutGraphics);

    // Plain images always load without shapes: two part-0 templates get two containers.
    WritePlainImage(engine.GameDir() + "/data/picture.png", SolidPicture(32, 8, 0xFF00FF00u));
    AniTemplate* p1 = Make("p1", "picture.png", kPartEverything, 8, 8);
    AniTemplate* p2 = Make("p2", "picture.png", kPartEverything, 8, 8);
    EXPECT_NE(p1->container, p2->container);
    EXPECT_EQ(p1->loadedPart, kPartWithoutShapes);
    AniTemplate* p3 = Make("p3", "picture.png", kPartWithoutShapes, 8, 8);
    EXPECT_EQ(p3->container, p1->container);

    // The same file through another directory is another path: another container.
    game.lastFoundDir.clear();
    AniTemplate* sameFile = Make("sameFile", "../data/../data/strip.at");
    EXPECT_NE(sameFile->container, container);
    EXPECT_EQ(Containers(), 4u);

    // Each template holds one use; the last one to go takes the container with it.
    delete noShapes;
    delete everything;
    EXPECT_EQ(container->GetRefCount(), 1);
    delete noGraphics;
    EXPECT_EQ(std::count(game.imageContainers.begin(), game.imageContainers.end(), container), 0);
    EXPECT_EQ(Containers(), 3u);
    EXPECT_EQ(engine.ConsoleLog().find("error"), std::string::npos) << engine.ConsoleLog();
}

TEST_F(AniTemplateTest, ANewContainersFrameSizeIsTheTemplates) {
    Game().searchPaths = {"../data/"};
    // A vt file without magic stores its frame size, whatever the template asked for.
    Data("cells.vt", EncodePngVt(12, 9, {{0, 0, EncodePng(SolidPicture(12, 9, 0xFFFFFFFFu))}}));
    AniTemplate* t = Make("cells", "cells.vt", kPartEverything, 64, 64);
    EXPECT_EQ(t->frameWidth, 12);
    EXPECT_EQ(t->frameHeight, 9);
    // A shared container leaves the asked-for size alone.
    AniTemplate* shared = Make("shared", "cells.vt", kPartWithoutShapes, 64, 64);
    EXPECT_EQ(shared->container, t->container);
    EXPECT_EQ(shared->frameWidth, 64);
}

TEST_F(AniTemplateTest, ATakenNameIsReportedAndHoldsNoUseOfAContainer) {
    CGame& game = Game();
    game.searchPaths = {"../data/"};
    Data("strip.at", animation_test::At30Strip(2, false));
    AniTemplate* first = Make("door", "strip.at");
    AniTemplate* second = Make("door", "strip.at");
    EXPECT_NE(engine.ConsoleLog().find("Ani template with name door already exist!\n"), std::string::npos);
    EXPECT_FALSE(second->registered);
    EXPECT_EQ(second->container, nullptr);
    EXPECT_EQ(first->container->GetRefCount(), 1);
    EXPECT_EQ(game.FindAniTemplate("door"), first);
    // Deleting the one that entered no map leaves the other's entry alone.
    delete second;
    EXPECT_EQ(game.FindAniTemplate("door"), first);
    EXPECT_EQ(engine.ConsoleLog().find("destructor error"), std::string::npos);

    // A template whose entry is not its own reports it and erases nothing.
    game.aniTemplates["door"] = nullptr;
    delete first;
    EXPECT_NE(engine.ConsoleLog().find("AniTemplate destructor error: not found in array!\n"), std::string::npos);
    EXPECT_EQ(game.aniTemplates.count("door"), 1u);
    game.aniTemplates.clear();
}

TEST_F(AniTemplateTest, NoAnimationOutlivesItsTemplate) {
    CGame& game = Game();
    game.searchPaths = {"../data/"};
    Data("strip.at", animation_test::At30Strip(4, true));
    game.SetGroupLayer("", 1);
    AniTemplate* door = Make("door", "strip.at");
    AniTemplate* wall = Make("wall", "strip.at");
    auto* waiter = new Scenario("waiter", false, 1);
    game.currentScenario = waiter;
    auto* inGrid = new CAnimation({.templateName = "door", .wait = true, .handlerName = "h"});
    auto* unplaced = new CAnimation({.templateName = "door", .subLayer = 0});
    auto* other = new CAnimation({.templateName = "wall"});
    game.currentScenario = nullptr;
    ASSERT_TRUE(inGrid->IsInGrid());
    ASSERT_EQ(game.unplacedAnimations.size(), 1u);

    delete door;
    EXPECT_FALSE(waiter->waiting);
    EXPECT_TRUE(game.unplacedAnimations.empty());
    ASSERT_EQ(game.aniLayers[1][1].size(), 1u);
    EXPECT_EQ(game.aniLayers[1][1][0], other);
    EXPECT_EQ(other->aniTemplate, wall);
    (void)unplaced;

    // At shutdown the templates go first, their animations with them.
    game.FreeAniTemplates();
    EXPECT_TRUE(game.aniTemplates.empty());
    EXPECT_TRUE(game.imageContainers.empty());
    EXPECT_TRUE(game.aniLayers[1][1].empty());
    delete waiter;
}

}  // namespace
