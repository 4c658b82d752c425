// Damaged at files: counts that the bytes cannot hold, negative counts and
// files cut short are reported with the loader's own message and leave an
// empty container; with the frame loop running, the report halts and no
// container stays registered.
#include "image_file_fixture.h"

#include "support/at_file_writer.h"
#include "support/byte_writer.h"
#include "support/peak_memory.h"
#include "support/plain_image_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace testing_support;
using image_test::ImageFileTest;

AtFile SmallAtlas() {
    AtFile file;
    file.layers = {{"walk", 1, 2}};
    AtFrame first;
    first.polygons = {RectanglePolygon(0, 0, 10, 10)};
    AtFrame second;
    second.polygons = {{0, {{-5, -6, -1, -2}}}, {1, {{20, 30, 40, 50}}}};
    file.frames = {first, second};
    file.textures = {EncodePng(SolidPicture(4, 4, 0xFF112233)), EncodePng(SolidPicture(4, 4, 0xFF445566))};
    return file;
}

std::string Patched(std::string bytes, size_t offset, int32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

// What loading a damaged file of a few hundred bytes may cost at most.
constexpr size_t kDamagedFileBytes = size_t{1} << 20;

class DamagedAtFiles : public ImageFileTest {
protected:
    // Loads the bytes and expects the report of a damaged at file and an empty container.
    void ExpectRejected(const std::string& bytes, int32_t mode = kLoadEverything) {
        ClearLog();
        const std::string path = Write("damaged.at", bytes);
        PeakMemory peak;
        auto c = Load(path, mode);
        EXPECT_LT(peak.PeakBytes(), kDamagedFileBytes);
        EXPECT_NE(Log().find("can't read at file <" + path + ">"), std::string::npos) << Log();
        EXPECT_TRUE(c->frames.empty());
        EXPECT_TRUE(c->layers.empty());
        EXPECT_TRUE(c->shapes.empty());
        EXPECT_TRUE(c->textures.empty());
        EXPECT_EQ(std::count(Game().imageContainers.begin(), Game().imageContainers.end(), c.get()), 1);
    }
};

// Offsets of the counts in the files of SmallAtlas, from the layout tables.
constexpr size_t kTextureCount = 4, kFrameCount = 8, kLayerCount = 12;
constexpr size_t kAt30FirstPolygonCount = 24 + 264 + 28;            // 316
constexpr size_t kAt30FirstSegmentCount = kAt30FirstPolygonCount + 8;  // 324
constexpr size_t kAt30SecondPolygonCount = kAt30FirstSegmentCount + 4 + 64 + 28;  // 420
constexpr size_t kAt30FirstTextureSize = kAt30SecondPolygonCount + 4 + 2 * (8 + 16);  // 472 (zt30 / ut30)
constexpr size_t kCt30FirstSolidCount = 24 + 264 + 2 * 28;               // 344
constexpr size_t kCt30FirstSegmentCount = kCt30FirstSolidCount + 4;      // 348
constexpr size_t kCt30FirstHoleCount = kCt30FirstSegmentCount + 4 + 64;  // 416

TEST_F(DamagedAtFiles, CountsTheBytesCannotHoldAreReported) {
    const AtFile file = SmallAtlas();
    const std::string at30 = EncodeAt30(file), ct30 = EncodeCt30(file), at20 = EncodeAt20(file);
    const std::string ut30 = EncodeGzipAt30(file, "ut30", false), old = EncodeOldAt(file);
    ASSERT_EQ(ut30.size(), kAt30FirstTextureSize + 4 + file.textures[0].size() + 4 + file.textures[1].size());
    constexpr int32_t kHuge = 0x7FFFFFFF;
    const struct {
        const char* what;
        const std::string& bytes;
        size_t offset;
        int32_t value;
    } cases[] = {
        {"at30 textures", at30, kTextureCount, -1},
        {"at30 frames", at30, kFrameCount, -1},
        {"at30 frames huge", at30, kFrameCount, kHuge},
        {"at30 frames one more", at30, kFrameCount, 3},
        {"at30 layers", at30, kLayerCount, -2},
        {"at30 layers huge", at30, kLayerCount, kHuge},
        {"at30 polygons", at30, kAt30FirstPolygonCount, -1},
        {"at30 polygons huge", at30, kAt30FirstPolygonCount, kHuge},
        {"at30 segments", at30, kAt30FirstSegmentCount, -1},
        {"at30 segments huge", at30, kAt30FirstSegmentCount, kHuge},
        {"at30 second polygons", at30, kAt30SecondPolygonCount, 1000},
        {"ut30 frames huge", ut30, kFrameCount, kHuge},
        {"ut30 layers huge", ut30, kLayerCount, kHuge},
        {"ut30 polygons huge", ut30, kAt30FirstPolygonCount, kHuge},
        {"ut30 segments huge", ut30, kAt30FirstSegmentCount, kHuge},
        {"ct30 frames huge", ct30, kFrameCount, kHuge},
        {"ct30 solids", ct30, kCt30FirstSolidCount, -1},
        {"ct30 solids huge", ct30, kCt30FirstSolidCount, kHuge},
        {"ct30 segments huge", ct30, kCt30FirstSegmentCount, kHuge},
        {"ct30 holes huge", ct30, kCt30FirstHoleCount, kHuge},
        {"at20 layers huge", at20, kLayerCount, kHuge},
        {"at20 frames", at20, kFrameCount, -1},
        {"old frames huge", old, 0, kHuge},
        {"old frames", old, 0, -1},
        {"old textures", old, 4, -1},
    };
    for (const auto& c : cases) {
        for (int32_t mode : {kLoadEverything, kLoadWithoutShapes, kLoadWithoutTextures}) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            ExpectRejected(Patched(c.bytes, c.offset, c.value), mode);
        }
    }
}

// Every cut before the texture section is reported, whatever item it falls into.
TEST_F(DamagedAtFiles, FilesCutShortAreReported) {
    const AtFile file = SmallAtlas();
    const struct {
        const char* what;
        std::string bytes;
        size_t texturesAt;
        size_t sizeFieldBytes;  // sized textures: each image's byte count comes first
    } forms[] = {
        {"at30", EncodeAt30(file), kAt30FirstTextureSize, 0},
        {"ut30", EncodeGzipAt30(file, "ut30", false), kAt30FirstTextureSize + 4, 4},
        {"ct30", EncodeCt30(file), kCt30FirstHoleCount + 4 + 64 + (4 + 4 + 16) + (4 + 4 + 16) + 64, 0},
        {"at20", EncodeAt20(file), 24 + 264 + 2 * 28, 0},
        {"old", EncodeOldAt(file), 8 + 2 * 28, 0},
    };
    for (const auto& form : forms) {
        // The offset is that of the first texture image.
        ASSERT_EQ(form.bytes.substr(form.texturesAt, 8), file.textures[0].substr(0, 8)) << form.what;
        for (size_t length = 0; length < form.texturesAt - form.sizeFieldBytes; ++length) {
            SCOPED_TRACE(testing::Message() << form.what << " cut at " << length);
            ExpectRejected(form.bytes.substr(0, length));
        }
    }
}

// The texture images are read while the file holds them: a texture count
// larger than the images that follow, or a stored texture whose byte count
// runs past the end, leaves out what is not there, and the rest of the file
// loads as it stands (a frame naming a missing texture draws nothing).
TEST_F(DamagedAtFiles, TextureImagesAreReadWhileTheFileHoldsThem) {
    const AtFile file = SmallAtlas();
    const std::string at30 = EncodeAt30(file), ct30 = EncodeCt30(file), at20 = EncodeAt20(file);
    const std::string ut30 = EncodeGzipAt30(file, "ut30", false);
    const size_t secondTextureSize = kAt30FirstTextureSize + 4 + file.textures[0].size();
    constexpr int32_t kHuge = 0x7FFFFFFF;
    const struct {
        const char* what;
        std::string bytes;
        size_t textures;
        size_t made = textures;  // holders with a texture
        bool shapes = true;      // at20 files have none
    } cases[] = {
        {"at30 one more", Patched(at30, kTextureCount, 3), 2},
        {"at30 huge", Patched(at30, kTextureCount, kHuge), 2},
        {"at30 cut inside the second image", at30.substr(0, at30.size() - 10), 2, 1},
        {"ct30 huge", Patched(ct30, kTextureCount, kHuge), 2},
        {"at20 huge", Patched(at20, kTextureCount, kHuge), 2, 2, false},
        {"ut30 huge", Patched(ut30, kTextureCount, kHuge), 2},
        {"ut30 first size negative", Patched(ut30, kAt30FirstTextureSize, -1), 0},
        {"ut30 first size huge", Patched(ut30, kAt30FirstTextureSize, kHuge), 0},
        {"ut30 second size past the end", Patched(ut30, secondTextureSize, 1000), 1},
        {"ut30 cut inside the second size", ut30.substr(0, secondTextureSize + 2), 1},
        {"zt30 huge", GzipBytes(Patched(EncodeGzipAt30(file, "zt30", false), kTextureCount, kHuge)), 2},
    };
    for (const auto& c : cases) {
        for (int32_t mode : {kLoadEverything, kLoadWithoutShapes}) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            ClearLog();
            PeakMemory peak;
            auto loaded = Load(Write("textures.at", c.bytes), mode);
            EXPECT_LT(peak.PeakBytes(), kDamagedFileBytes);
            EXPECT_EQ(Log().find("can't"), std::string::npos) << Log();
            EXPECT_EQ(loaded->frames.size(), 2u);
            EXPECT_EQ(loaded->layers.size(), 1u);
            EXPECT_EQ(loaded->shapes.size(), mode == kLoadEverything && c.shapes ? 2u : 0u);
            ASSERT_EQ(loaded->textures.size(), c.textures);
            EXPECT_EQ(std::count_if(loaded->textures.begin(), loaded->textures.end(),
                                    [](const OwnedTextureHolder& holder) { return bool(holder->texture); }),
                      static_cast<std::ptrdiff_t>(c.made));
        }
    }
    // In load mode 2 the images are passed over as far as they go.
    auto c = Load(Write("textures.at", Patched(at30, kTextureCount, kHuge)), kLoadWithoutTextures);
    EXPECT_EQ(c->frames.size(), 2u);
    EXPECT_TRUE(c->textures.empty());
    c->LoadTexturesOnly(Write("textures.at", Patched(at30, kTextureCount, kHuge)));
    EXPECT_EQ(c->textures.size(), 2u);
}

// Through gzip the content's size is known only once it is read: it is read
// whole first, so a small compressed file that claims 2^31 - 1 frames over
// megabytes of zeros is refused at the cost of its content, not of the frames
// its count promises.
TEST_F(DamagedAtFiles, CompressedContentIsCheckedAgainstItsSize) {
    std::string content = Patched(EncodeGzipAt30(SmallAtlas(), "zt30", false), kFrameCount, 0x7FFFFFFF);
    content.resize(24 + 264 + (size_t{16} << 20), '\0');
    const std::string zt30 = GzipBytes(content);
    ASSERT_LT(zt30.size(), size_t{128} << 10);
    for (int32_t mode : {kLoadEverything, kLoadWithoutShapes, kLoadWithoutTextures}) {
        SCOPED_TRACE(mode);
        ClearLog();
        const std::string path = Write("zeros.at", zt30);
        PeakMemory peak;
        auto c = Load(path, mode);
        EXPECT_LT(peak.PeakBytes(), content.size() + kDamagedFileBytes);
        EXPECT_NE(Log().find("can't read at file <" + path + ">"), std::string::npos) << Log();
        EXPECT_TRUE(c->frames.empty());
    }
}

// The old form keeps what it read before a texture image that gives no texture.
TEST_F(DamagedAtFiles, OldFormStopsAtTheFirstMissingTexture) {
    AtFile file = SmallAtlas();
    file.textures[1] = std::string(200, 'x');
    const std::string path = Write("old.at", EncodeOldAt(file));
    auto c = Load(path);
    EXPECT_NE(Log().find("can't Load Texture from stream <" + path + ">"), std::string::npos) << Log();
    EXPECT_EQ(c->kind, kImageKindOldAt);
    EXPECT_EQ(c->frames.size(), 2u);
    EXPECT_EQ(c->textures.size(), 1u);
}

// With the frame loop catching the halt, the report leaves the constructor:
// nothing stays registered and nothing leaks.
TEST_F(DamagedAtFiles, AReportThatHaltsLeavesNothingRegistered) {
    const std::string path = Write("halt.at", Patched(EncodeAt30(SmallAtlas()), kAt30FirstSegmentCount, -1));
    Game().haltCatchers = 1;
    EXPECT_THROW(Load(path), HaltSignal);
    Game().haltCatchers = 0;
    EXPECT_TRUE(Game().halted);
    EXPECT_TRUE(Game().imageContainers.empty());
    EXPECT_NE(Log().find("can't read at file <" + path + ">"), std::string::npos) << Log();
}

}  // namespace
