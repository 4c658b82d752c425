// The image container: which form a file name and its first bytes select,
// registration whatever the load gave, the use count, layer lookup and the
// registry check of the destructor.
#include "image_file_fixture.h"

#include "support/at_file_writer.h"
#include "support/plain_image_writer.h"
#include "support/vt_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace testing_support;
using image_test::ImageFileTest;

using ImageContainerTest = ImageFileTest;

bool Registered(CGame& game, const ImageContainer* c) {
    return std::count(game.imageContainers.begin(), game.imageContainers.end(), c) == 1;
}

TEST_F(ImageContainerTest, TheNameDecidesBetweenVtAtAndPlainImages) {
    const std::string vt20 = EncodeVt20({{"a", 1, 1}}, {});
    // ".vt" is looked for first, anywhere in the path.
    auto both = WriteAndLoad("both.vt.at", vt20);
    EXPECT_EQ(both->kind, kImageKindVt20);
    ASSERT_EQ(both->layers.size(), 1u);

    // A picture in a folder whose name holds ".at" is read as an at file (a damaged one).
    const std::string path = Write("pictures.at/picture.png", EncodePng(SolidPicture(4, 4, 0xFFFFFFFF)));
    auto picture = Load(path);
    EXPECT_EQ(picture->kind, kImageKindOldAt);
    EXPECT_NE(Log().find("can't read at file <" + path + ">"), std::string::npos) << Log();

    // The tests are case-sensitive: an upper-case extension is a plain image.
    ClearLog();
    auto upper = WriteAndLoad("file.VT", vt20);
    EXPECT_EQ(upper->kind, kImageKindPlainOrVt);
    EXPECT_TRUE(upper->layers.empty());
}

TEST_F(ImageContainerTest, AFileThatCannotBeOpenedIsReportedAndStillRegistered) {
    const struct {
        const char* name;
        const char* message;
        int32_t kind;
    } cases[] = {
        {"missing.at", "can't open at file <", kImageKindOldAt},
        {"missing.vt", "can't open vt file <", kImageKindPlainOrVt},
        {"missing.png", "can't open file <", kImageKindPlainOrVt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        const std::string path = engine.GameDir() + "/data/" + c.name;
        auto container = Load(path, kLoadEverything, 16, 16);
        EXPECT_NE(Log().find(std::string(c.message) + path + ">"), std::string::npos) << Log();
        EXPECT_TRUE(Registered(Game(), container.get()));
        EXPECT_EQ(container->kind, c.kind);
        EXPECT_EQ(container->loadMode, kLoadWithoutShapes);
        EXPECT_EQ(container->FrameCount(), 0u);
        EXPECT_TRUE(container->textures.empty());
        EXPECT_EQ(container->fileName, path);
        EXPECT_EQ(container->frameWidth, 16);
        EXPECT_EQ(container->GetRefCount(), 0);
    }
}

TEST_F(ImageContainerTest, UseCountAndTheRegistryLifeCycle) {
    AtFile file;
    file.frames.resize(1);
    const std::string path = Write("one.at", EncodeAt30(file));
    auto first = Load(path);
    auto second = Load(path);
    ASSERT_EQ(Game().imageContainers.size(), 2u);
    EXPECT_EQ(Game().imageContainers[0], first.get());

    first->AddRef();
    first->AddRef();
    EXPECT_EQ(first->GetRefCount(), 2);
    first->Release();
    first->Release();
    EXPECT_EQ(first->GetRefCount(), 0);
    EXPECT_EQ(Log(), "");
    // One release too many is reported, and the count stays below zero.
    first->Release();
    EXPECT_EQ(first->GetRefCount(), -1);
    EXPECT_NE(Log().find("ImageContainer error: counter less zero!\n"), std::string::npos) << Log();

    first.reset();
    ASSERT_EQ(Game().imageContainers.size(), 1u);
    EXPECT_EQ(Game().imageContainers[0], second.get());

    // A container that is no longer registered reports it when it goes, and removes nothing.
    auto other = Load(path);
    ClearLog();
    Game().imageContainers.erase(Game().imageContainers.begin());
    second.reset();
    EXPECT_NE(Log().find("ImageContainer destructor error: not found in array!\n"), std::string::npos) << Log();
    ASSERT_EQ(Game().imageContainers.size(), 1u);
    EXPECT_EQ(Game().imageContainers[0], other.get());
}

TEST_F(ImageContainerTest, FindLayerComparesWholeNamesAndReportsAMissingOne) {
    AtFile file;
    const std::string longName(255, 'n');
    file.layers = {{"Walk", 1, 4}, {"walk", 5, 4}, {"walk", 9, 4}, {longName, 13, 1}};
    const std::string path = Write("layers.at", EncodeAt20(file));
    auto c = Load(path);
    EXPECT_EQ(c->FindLayer("walk"), 1);
    EXPECT_EQ(c->FindLayer("Walk"), 0);
    EXPECT_EQ(c->FindLayer(longName.c_str()), 3);
    EXPECT_EQ(Log(), "");
    for (const char* missing : {"wal", "walks", "WALK", ""}) {
        ClearLog();
        EXPECT_EQ(c->FindLayer(missing), -1) << missing;
        EXPECT_EQ(Log().substr(0, Log().find('\n')),
                  "Layer <" + std::string(missing) + "> in file <" + path + "> not found ");
    }
    // A stored name that fills all 256 bytes without a terminating zero.
    std::fill(std::begin(c->layers[3].name), std::end(c->layers[3].name), 'n');
    EXPECT_EQ(c->FindLayer(std::string(256, 'n').c_str()), 3);
    EXPECT_EQ(c->FindLayer(longName.c_str()), -1);
}

}  // namespace
