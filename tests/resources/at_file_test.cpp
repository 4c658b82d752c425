// The at image files: each form against bytes laid out by hand, the load
// modes, the outlines computed for at30-layout frames, the completion of a
// partly loaded container, and damaged files.
#include "image_file_fixture.h"

#include "support/at_file_writer.h"
#include "support/byte_writer.h"
#include "support/plain_image_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using namespace testing_support;
using image_test::ImageFileTest;
using image_test::SamePolygon;

constexpr float kMaxFloat = std::numeric_limits<float>::max();

std::string Png(uint32_t argb) { return EncodePng(SolidPicture(4, 4, argb)); }

void Segment(std::string& out, float x1, float y1, float x2, float y2) {
    PutFloat(out, x1);
    PutFloat(out, y1);
    PutFloat(out, x2);
    PutFloat(out, y2);
}

void Square10(std::string& out) {
    Segment(out, 0, 0, 10, 0);
    Segment(out, 10, 0, 10, 10);
    Segment(out, 10, 10, 0, 10);
    Segment(out, 0, 10, 0, 0);
}

void Layer(std::string& out, const char* name, int32_t first, int32_t count) {
    const size_t length = std::strlen(name);
    out.append(name, length);
    out.append(256 - length, '\0');
    PutInt32(out, first);
    PutInt32(out, count);
}

void Record(std::string& out, std::initializer_list<int32_t> values) {
    for (int32_t v : values) PutInt32(out, v);
}

const CollisionPolygon kSquare10 = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}};

// Two frames: a 10 x 10 solid square; then a hole and a solid far from it,
// whose outline must not reach back to the first frame's square.
AtFile TwoFrameAtlas(int32_t textureCount = 1) {
    AtFile file;
    file.layers = {{"walk", 1, 2}};
    AtFrame first;
    first.width = first.height = 8;
    first.hotspotX = 4;
    first.hotspotY = 7;
    first.polygons = {RectanglePolygon(0, 0, 10, 10)};
    first.outline = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
    AtFrame second;
    second.x = 8;
    second.width = second.height = 8;
    second.hotspotX = 2;
    second.hotspotY = 3;
    second.polygons = {{0, {{-5, -6, -1, -2}}}, {1, {{20, 30, 40, 50}}}};
    file.frames = {first, second};
    for (int32_t i = 0; i < textureCount; ++i) file.textures.push_back(Png(0xFF000000u | (0x10u * (i + 1))));
    return file;
}

// The at30 layout of TwoFrameAtlas up to its textures, written from the layout table.
std::string At30Body(const char* magic, int32_t textureCount) {
    std::string b(magic, 4);
    Record(b, {textureCount, 2, 1, 0, 0});  // T, F, L, two unused
    Layer(b, "walk", 1, 2);
    Record(b, {0, 0, 0, 8, 8, 4, 7});  // frame 0 record
    Record(b, {1, 1, 4});              // P = 1: a solid of four segments
    Square10(b);
    Record(b, {0, 8, 0, 8, 8, 2, 3});  // frame 1 record
    Record(b, {2, 0, 1});              // P = 2: kind 0 (a hole), one segment
    Segment(b, -5, -6, -1, -2);
    Record(b, {1, 1});                 // kind 1 (a solid), one segment
    Segment(b, 20, 30, 40, 50);
    return b;
}

void ExpectTwoFrameRecordsAndLayer(const ImageContainer& c) {
    ASSERT_EQ(c.frames.size(), 2u);
    const ImageFrameRecord& f = c.frames[1];
    EXPECT_EQ(f.texture, 0);
    EXPECT_EQ(f.x, 8);
    EXPECT_EQ(f.y, 0);
    EXPECT_EQ(f.width, 8);
    EXPECT_EQ(f.height, 8);
    EXPECT_EQ(f.hotspotX, 2);
    EXPECT_EQ(f.hotspotY, 3);
    EXPECT_EQ(c.frames[0].hotspotY, 7);
    ASSERT_EQ(c.layers.size(), 1u);
    EXPECT_STREQ(c.layers[0].name, "walk");
    EXPECT_EQ(c.layers[0].firstFrame, 1);
    EXPECT_EQ(c.layers[0].frameCount, 2);
}

// The shapes the at30 layout gives TwoFrameAtlas: outlines are the bounds of each frame's own polygons.
void ExpectComputedShapes(const ImageContainer& c) {
    ASSERT_EQ(c.shapes.size(), 2u);
    const CollisionShape& first = c.shapes[0];
    ASSERT_EQ(first.solids.size(), 1u);
    EXPECT_TRUE(SamePolygon(first.solids[0], kSquare10));
    EXPECT_TRUE(first.holes.empty());
    EXPECT_TRUE(SamePolygon(first.outline, kSquare10));
    const CollisionShape& second = c.shapes[1];
    ASSERT_EQ(second.solids.size(), 1u);
    ASSERT_EQ(second.holes.size(), 1u);
    EXPECT_TRUE(SamePolygon(second.holes[0], {{-5, -6, -1, -2}}));
    EXPECT_TRUE(SamePolygon(second.solids[0], {{20, 30, 40, 50}}));
    EXPECT_TRUE(SamePolygon(second.outline, {{-5, -6, 40, -6}, {40, -6, 40, 50}, {40, 50, -5, 50}, {-5, 50, -5, -6}}));
}

using AtFileForms = ImageFileTest;

TEST_F(AtFileForms, At30ReadsRecordsPolygonsAndComputedOutlines) {
    const AtFile file = TwoFrameAtlas();
    const std::string golden = At30Body("at30", 1) + file.textures[0];
    ASSERT_EQ(EncodeAt30(file), golden);
    // The first frame record follows the 24-byte header and one 264-byte layer.
    int32_t firstRecordHotspotY = 0;
    std::memcpy(&firstRecordHotspotY, golden.data() + 24 + 264 + 24, 4);
    ASSERT_EQ(firstRecordHotspotY, 7);

    auto c = WriteAndLoad("atlas.at", golden);
    EXPECT_EQ(c->kind, kImageKindAt30);
    EXPECT_EQ(c->loadMode, kLoadEverything);
    ExpectTwoFrameRecordsAndLayer(*c);
    ExpectComputedShapes(*c);
    EXPECT_EQ(c->textures.size(), 1u);
    EXPECT_EQ(c->FrameCount(), 2u);
    EXPECT_EQ(Log(), "");
}

TEST_F(AtFileForms, Ct30ReadsShapeBlocksAndItsStoredOutlines) {
    const AtFile file = TwoFrameAtlas();
    std::string golden("ct30", 4);
    Record(golden, {1, 2, 1, 0, 0});
    Layer(golden, "walk", 1, 2);
    Record(golden, {0, 0, 0, 8, 8, 4, 7});  // all frame records in one block
    Record(golden, {0, 8, 0, 8, 8, 2, 3});
    Record(golden, {1, 4});  // frame 0: one solid of four segments
    Square10(golden);
    Record(golden, {0});  // no hole
    for (float v : {1, 5, 9, 13}) Segment(golden, v, v + 1, v + 2, v + 3);  // the stored outline
    Record(golden, {1, 1});  // frame 1: one solid of one segment
    Segment(golden, 20, 30, 40, 50);
    Record(golden, {1, 1});  // one hole of one segment
    Segment(golden, -5, -6, -1, -2);
    for (int i = 0; i < 4; ++i) Segment(golden, 0, 0, 0, 0);
    golden += file.textures[0];
    ASSERT_EQ(EncodeCt30(file), golden);

    auto c = WriteAndLoad("atlas.at", golden);
    EXPECT_EQ(c->kind, kImageKindAt30);
    ExpectTwoFrameRecordsAndLayer(*c);
    ASSERT_EQ(c->shapes.size(), 2u);
    EXPECT_TRUE(SamePolygon(c->shapes[0].solids[0], kSquare10));
    EXPECT_TRUE(SamePolygon(c->shapes[0].outline, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}));
    EXPECT_TRUE(SamePolygon(c->shapes[1].holes.at(0), {{-5, -6, -1, -2}}));
    EXPECT_TRUE(SamePolygon(c->shapes[1].outline, CollisionPolygon(4, CollisionSegment{0, 0, 0, 0})));
    EXPECT_EQ(c->textures.size(), 1u);
}

TEST_F(AtFileForms, At20AndTheOldFormHaveNoShapesAndAlwaysLoadMode1) {
    AtFile file;
    file.layers = {{"idle", 1, 1}, {"idle", 2, 1}};
    AtFrame frame;
    frame.texture = 1;
    frame.x = 3;
    frame.width = 5;
    frame.height = 6;
    file.frames = {frame};
    file.textures = {Png(0xFF0000FF), Png(0xFF00FF00)};

    std::string at20("at20", 4);
    Record(at20, {2, 1, 2, 0, 0});  // T before F, then L
    Layer(at20, "idle", 1, 1);
    Layer(at20, "idle", 2, 1);
    Record(at20, {1, 3, 0, 5, 6, 0, 0});
    at20 += file.textures[0] + file.textures[1];
    ASSERT_EQ(EncodeAt20(file), at20);

    std::string old;
    Record(old, {1, 2});  // F before T, no magic, no layers
    Record(old, {1, 3, 0, 5, 6, 0, 0});
    old += file.textures[0] + file.textures[1];
    ASSERT_EQ(EncodeOldAt(file), old);

    struct Case {
        const char* name;
        const std::string& bytes;
        int32_t kind;
        size_t layers;
    };
    for (const Case& form : {Case{"a20.at", at20, kImageKindAt20, 2}, Case{"old.at", old, kImageKindOldAt, 0}}) {
        for (int32_t mode : {kLoadEverything, kLoadWithoutShapes, kLoadWithoutTextures}) {
            SCOPED_TRACE(testing::Message() << form.name << " mode " << mode);
            auto c = WriteAndLoad(form.name, form.bytes, mode);
            EXPECT_EQ(c->kind, form.kind);
            EXPECT_EQ(c->loadMode, kLoadWithoutShapes);
            ASSERT_EQ(c->frames.size(), 1u);
            EXPECT_EQ(c->frames[0].texture, 1);
            EXPECT_EQ(c->frames[0].height, 6);
            EXPECT_EQ(c->layers.size(), form.layers);
            EXPECT_TRUE(c->shapes.empty());
            EXPECT_EQ(c->textures.size(), 2u);
        }
    }
    // Two layers of one name: the first is found.
    auto c = WriteAndLoad("a20.at", at20);
    EXPECT_EQ(c->FindLayer("idle"), 0);
    EXPECT_EQ(Log(), "");
}

TEST_F(AtFileForms, Zt30AndUt30ReadAlikeCompressedOrNot) {
    const AtFile file = TwoFrameAtlas(2);
    std::string content = At30Body("ut30", 2);
    for (const std::string& texture : file.textures) {
        PutInt32(content, static_cast<int32_t>(texture.size()));  // each texture with its byte count
        content += texture;
    }
    ASSERT_EQ(EncodeGzipAt30(file, "ut30", false), content);

    for (const char* magic : {"zt30", "ut30"}) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(testing::Message() << magic << (compressed ? " compressed" : " plain"));
            std::string bytes = content;
            bytes.replace(0, 4, magic);
            if (compressed) bytes = GzipBytes(bytes);
            auto c = WriteAndLoad("packed.at", bytes);
            EXPECT_EQ(c->kind, kImageKindAt30);
            EXPECT_EQ(c->loadMode, kLoadEverything);
            ExpectTwoFrameRecordsAndLayer(*c);
            ExpectComputedShapes(*c);
            EXPECT_EQ(c->textures.size(), 2u);
        }
    }
    EXPECT_EQ(Log(), "");
}

// What each load mode keeps, in every at30-family layout.
TEST_F(AtFileForms, LoadModesKeepOrDropShapesAndTextures) {
    const AtFile file = TwoFrameAtlas(3);
    const struct {
        const char* name;
        std::string bytes;
    } forms[] = {
        {"at30", EncodeAt30(file)},
        {"ct30", EncodeCt30(file)},
        {"zt30", EncodeGzipAt30(file, "zt30", true)},
        {"ut30", EncodeGzipAt30(file, "ut30", false)},
    };
    const struct {
        int32_t mode;
        size_t shapes, textures;
    } modes[] = {{kLoadEverything, 2, 3}, {kLoadWithoutShapes, 0, 3}, {kLoadWithoutTextures, 2, 0}};
    for (const auto& form : forms) {
        for (const auto& m : modes) {
            SCOPED_TRACE(testing::Message() << form.name << " mode " << m.mode);
            auto c = WriteAndLoad(std::string("x.") + form.name + ".at", form.bytes, m.mode);
            EXPECT_EQ(c->kind, kImageKindAt30);
            EXPECT_EQ(c->loadMode, m.mode);
            ExpectTwoFrameRecordsAndLayer(*c);
            EXPECT_EQ(c->shapes.size(), m.shapes);
            EXPECT_EQ(c->textures.size(), m.textures);
        }
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(AtFileForms, OutlinesOfEmptyAndNegativeFramesAndPolygonKinds) {
    AtFile file;
    AtFrame empty;
    AtFrame negative;
    negative.polygons = {RectanglePolygon(-30, -20, -10, -5)};
    AtFrame kinds;
    for (int32_t kind : {0, 2, -1, 1}) kinds.polygons.push_back(RectanglePolygon(0, 0, 1, 1, kind));
    file.frames = {empty, negative, kinds};
    auto c = WriteAndLoad("shapes.at", EncodeAt30(file));
    ASSERT_EQ(c->shapes.size(), 3u);
    // No polygon: the inverted rectangle of the starting bounds.
    EXPECT_TRUE(SamePolygon(c->shapes[0].outline, {{kMaxFloat, kMaxFloat, -kMaxFloat, kMaxFloat},
                                                   {-kMaxFloat, kMaxFloat, -kMaxFloat, -kMaxFloat},
                                                   {-kMaxFloat, -kMaxFloat, kMaxFloat, -kMaxFloat},
                                                   {kMaxFloat, -kMaxFloat, kMaxFloat, kMaxFloat}}));
    EXPECT_TRUE(c->shapes[0].solids.empty());
    EXPECT_TRUE(SamePolygon(c->shapes[1].outline,
                            {{-30, -20, -10, -20}, {-10, -20, -10, -5}, {-10, -5, -30, -5}, {-30, -5, -30, -20}}));
    EXPECT_EQ(c->shapes[2].holes.size(), 3u);
    EXPECT_EQ(c->shapes[2].solids.size(), 1u);
}

// A polygon of no segments, and a ct30 file without layers or frames, read nothing for that item.
TEST_F(AtFileForms, EmptyItemsReadNothing) {
    AtFile file;
    AtFrame frame;
    frame.polygons = {{1, {}}, RectanglePolygon(0, 0, 2, 2, 0)};
    file.frames = {frame};
    file.textures = {Png(0xFFFFFFFF)};
    for (const std::string& bytes : {EncodeAt30(file), EncodeCt30(file)}) {
        auto c = WriteAndLoad("empty.at", bytes);
        ASSERT_EQ(c->shapes.size(), 1u);
        ASSERT_EQ(c->shapes[0].solids.size(), 1u);
        EXPECT_TRUE(c->shapes[0].solids[0].empty());
        EXPECT_EQ(c->shapes[0].holes.size(), 1u);
        EXPECT_EQ(c->textures.size(), 1u);
    }
    AtFile none;
    none.textures = {Png(0xFFFFFFFF)};
    auto c = WriteAndLoad("none.at", EncodeCt30(none));
    EXPECT_TRUE(c->frames.empty());
    EXPECT_TRUE(c->shapes.empty());
    EXPECT_EQ(c->textures.size(), 1u);
    EXPECT_EQ(Log(), "");
}

using AtFileCompletion = ImageFileTest;

TEST_F(AtFileCompletion, ShapesOnlyGivesWhatAFullLoadGives) {
    const AtFile file = TwoFrameAtlas(2);
    const struct {
        const char* name;
        std::string bytes;
    } forms[] = {
        {"at30", EncodeAt30(file)},
        {"ct30", EncodeCt30(file)},
        {"zt30", EncodeGzipAt30(file, "zt30", true)},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string path = Write(std::string("c.") + form.name + ".at", form.bytes);
        auto full = Load(path, kLoadEverything);
        auto partial = Load(path, kLoadWithoutShapes);
        ASSERT_TRUE(partial->shapes.empty());
        partial->LoadShapesOnly(path);
        EXPECT_EQ(partial->loadMode, kLoadEverything);
        ASSERT_EQ(partial->shapes.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(SamePolygon(partial->shapes[i].outline, full->shapes[i].outline));
            ASSERT_EQ(partial->shapes[i].solids.size(), full->shapes[i].solids.size());
            EXPECT_TRUE(SamePolygon(partial->shapes[i].solids[0], full->shapes[i].solids[0]));
            EXPECT_EQ(partial->shapes[i].holes.size(), full->shapes[i].holes.size());
        }
        ExpectTwoFrameRecordsAndLayer(*partial);
        EXPECT_EQ(partial->textures.size(), 2u);
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(AtFileCompletion, TexturesOnlyAppendsTheTexturesAndKeepsTheRest) {
    const AtFile file = TwoFrameAtlas(2);
    for (const std::string& bytes : {EncodeAt30(file), EncodeCt30(file), EncodeGzipAt30(file, "ut30", false)}) {
        const std::string path = Write("t.at", bytes);
        auto c = Load(path, kLoadWithoutTextures);
        ASSERT_TRUE(c->textures.empty());
        c->LoadTexturesOnly(path);
        EXPECT_EQ(c->loadMode, kLoadEverything);
        EXPECT_EQ(c->textures.size(), 2u);
        ExpectTwoFrameRecordsAndLayer(*c);
        EXPECT_EQ(c->shapes.size(), 2u);
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(AtFileCompletion, AFileThatCannotBeReadAgainLeavesTheContainerAsItWas) {
    const AtFile file = TwoFrameAtlas();
    const std::string path = Write("gone.at", EncodeAt30(file));
    auto c = Load(path, kLoadWithoutShapes);
    std::remove(path.c_str());
    c->LoadShapesOnly(path);
    EXPECT_NE(Log().find("can't open at file <" + path + ">"), std::string::npos) << Log();
    EXPECT_EQ(c->loadMode, kLoadWithoutShapes);
    EXPECT_TRUE(c->shapes.empty());

    // Rewritten with another number of frames: its shapes would not belong to the records.
    AtFile longer = file;
    longer.frames.push_back(longer.frames[0]);
    Write("gone.at", EncodeAt30(longer));
    ClearLog();
    c->LoadShapesOnly(path);
    EXPECT_NE(Log().find("can't read at file <" + path + ">"), std::string::npos) << Log();
    EXPECT_EQ(c->loadMode, kLoadWithoutShapes);
    EXPECT_TRUE(c->shapes.empty());
    EXPECT_EQ(c->frames.size(), 2u);
}

}  // namespace

namespace {

using AtFileTextures = ImageFileTest;
using image_test::TextureDesc;
using image_test::Texel;

// Colours that survive DXT5's 5-6-5 end points exactly.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0x800000FFu, kWhite = 0xFFFFFFFFu;

TEST_F(AtFileTextures, TexturesComeInFileOrderWithTheirPixels) {
    AtFile file = TwoFrameAtlas(0);
    TestPicture picture = SolidPicture(8, 4, kRed);
    FillRect(picture, 4, 0, 4, 4, kBlue);
    file.textures = {EncodePng(picture), EncodeDds(8, 8, 2, kGreen), EncodePng(SolidPicture(2, 2, kWhite))};
    for (const std::string& bytes : {EncodeAt30(file), EncodeCt30(file), EncodeAt20(file)}) {
        auto c = WriteAndLoad("textures.at", bytes);
        ASSERT_EQ(c->textures.size(), 3u);
        EXPECT_EQ(Texel(*c->textures[0], 3, 3), kRed);
        EXPECT_EQ(Texel(*c->textures[0], 4, 0), kBlue);
        EXPECT_EQ(TextureDesc(*c->textures[1]).format, platform::gfx::Format::DXT5);
        EXPECT_EQ(Texel(*c->textures[1], 7, 7), kGreen);
        EXPECT_EQ(Texel(*c->textures[2], 1, 1), kWhite);
    }
    EXPECT_EQ(Log(), "");
}

// Textures stored with their byte count are decoded unscaled into the
// top-left of a power-of-two texture; the rest is transparent black.
TEST_F(AtFileTextures, SizedTexturesKeepTheirPixelsUnscaled) {
    AtFile file = TwoFrameAtlas(0);
    TestPicture picture = SolidPicture(5, 3, kRed);
    picture.Set(4, 2, kBlue);
    file.textures = {EncodePng(picture), EncodePng(SolidPicture(4, 4, kGreen))};
    auto c = WriteAndLoad("sized.at", EncodeGzipAt30(file, "zt30", true));
    ASSERT_EQ(c->textures.size(), 2u);
    const platform::gfx::SurfaceDesc desc = TextureDesc(*c->textures[0]);
    EXPECT_EQ(desc.width, 8u);
    EXPECT_EQ(desc.height, 4u);
    EXPECT_EQ(desc.format, platform::gfx::Format::A8R8G8B8);
    EXPECT_EQ(c->textures[0]->texture->LevelCount(), 1u);
    EXPECT_EQ(Texel(*c->textures[0], 0, 0), kRed);
    EXPECT_EQ(Texel(*c->textures[0], 4, 2), kBlue);
    EXPECT_EQ(Texel(*c->textures[0], 5, 0), 0u);
    EXPECT_EQ(Texel(*c->textures[0], 0, 3), 0u);
    EXPECT_EQ(Texel(*c->textures[1], 3, 3), kGreen);
}

// A 2 x 2 24-bit BMP, bottom row first, each row padded to 4 bytes.
std::string TwoByTwoBmp() {
    std::string b = "BM";
    PutInt32(b, 54 + 16);  // file size
    PutInt32(b, 0);
    PutInt32(b, 54);       // pixel data offset
    PutInt32(b, 40);       // info header size
    PutInt32(b, 2);
    PutInt32(b, 2);
    PutInt16(b, 1);        // planes
    PutInt16(b, 24);       // bits a pixel
    PutInt32(b, 0);        // no compression
    PutInt32(b, 16);
    PutInt32(b, 2835);
    PutInt32(b, 2835);
    PutInt32(b, 0);
    PutInt32(b, 0);
    b += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);  // bottom: blue, green
    b += std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8);  // top: red, white
    return b;
}

// Stored textures are picture files of the formats of such atlases (PNG,
// JPEG, BMP, DDS, the portable maps); anything else makes no texture.
TEST_F(AtFileTextures, SizedTexturesOfOtherFormatsMakeNoTexture) {
    AtFile file = TwoFrameAtlas(0);
    file.textures = {TwoByTwoBmp(),
                     "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>",
                     "GIF89a"};
    auto c = WriteAndLoad("formats.at", EncodeGzipAt30(file, "ut30", false));
    ASSERT_EQ(c->textures.size(), 3u);
    EXPECT_EQ(Texel(*c->textures[0], 0, 0), kRed);
    EXPECT_EQ(Texel(*c->textures[0], 1, 1), 0xFF00FF00u);
    EXPECT_FALSE(c->textures[1]->texture);
    EXPECT_FALSE(c->textures[2]->texture);
}

TEST_F(AtFileTextures, TexturesOnlyAddsThemInFileOrder) {
    AtFile file = TwoFrameAtlas(0);
    file.textures = {EncodePng(SolidPicture(4, 4, kRed)), EncodeDds(4, 4, 1, kGreen), EncodePng(SolidPicture(4, 4, kBlue))};
    for (const std::string& bytes : {EncodeAt30(file), EncodeCt30(file), EncodeGzipAt30(file, "zt30", true)}) {
        const std::string path = Write("later.at", bytes);
        auto c = Load(path, kLoadWithoutTextures);
        c->LoadTexturesOnly(path);
        ASSERT_EQ(c->textures.size(), 3u);
        EXPECT_EQ(Texel(*c->textures[0], 0, 0), kRed);
        EXPECT_EQ(Texel(*c->textures[1], 0, 0), kGreen);
        EXPECT_EQ(Texel(*c->textures[2], 0, 0), kBlue);
    }
}

// The memory report counts the atlas textures of every container: four bytes
// a texel, one for DXT5, at the textures' own (power-of-two) size. Textures
// stored with their byte count are always decoded to four bytes a texel.
TEST_F(AtFileTextures, MemoryReportCountsEveryContainersTextures) {
    EXPECT_EQ(Game().LoadedTextureBytes(), 0u);
    AtFile file = TwoFrameAtlas(0);
    file.textures = {EncodePng(SolidPicture(5, 3, kRed)), EncodeDds(16, 8, 3, kGreen)};
    constexpr uint64_t kPng = 8 * 4 * 4, kDxt5 = 16 * 8, kDecodedDds = 16 * 8 * 4;
    auto first = WriteAndLoad("first.at", EncodeAt30(file));
    EXPECT_EQ(Game().LoadedTextureBytes(), kPng + kDxt5);
    auto second = WriteAndLoad("second.at", EncodeGzipAt30(file, "ut30", false));
    auto withoutTextures = WriteAndLoad("third.at", EncodeAt30(file), kLoadWithoutTextures);
    EXPECT_EQ(Game().LoadedTextureBytes(), kPng + kDxt5 + kPng + kDecodedDds);
    first.reset();
    EXPECT_EQ(Game().LoadedTextureBytes(), kPng + kDecodedDds);

    // memrep reports the figure in kilobytes.
    AtFile large = TwoFrameAtlas(0);
    large.textures = {EncodePng(SolidPicture(60, 100, kRed))};  // a 64 x 128 texture: 32 kilobytes
    second.reset();
    auto shown = WriteAndLoad("large.at", EncodeAt30(large));
    engine.Lua("memrep()");
    EXPECT_NE(Log().find("Loaded Textures memory : 32\n"), std::string::npos) << Log();
}

using AtFileWithoutDevice = image_test::ImageFileWithoutDeviceTest;

// Before the device is open no texture can be made: the holders stay empty,
// and a DDS texture image is passed over whole, so what follows it is read
// from the right place.
TEST_F(AtFileWithoutDevice, HoldersStayEmptyAndTheRestIsRead) {
    AtFile file = TwoFrameAtlas(0);
    file.textures = {EncodeDds(8, 8, 2, kGreen), EncodePng(SolidPicture(4, 4, kRed)), EncodeDds(4, 4, 1, kRed)};
    const struct {
        const char* name;
        std::string bytes;
    } forms[] = {
        {"at30", EncodeAt30(file)},
        {"ct30", EncodeCt30(file)},
        {"at20", EncodeAt20(file)},
        {"zt30", EncodeGzipAt30(file, "zt30", true)},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        auto c = WriteAndLoad(std::string("early.") + form.name + ".at", form.bytes);
        ExpectTwoFrameRecordsAndLayer(*c);
        ASSERT_EQ(c->textures.size(), 3u);
        for (const OwnedTextureHolder& holder : c->textures) EXPECT_FALSE(holder->texture);
        EXPECT_EQ(Game().LoadedTextureBytes(), 0u);
    }
    EXPECT_EQ(Log(), "");
    // The old form stops at its first texture image, which gives no texture.
    const std::string path = Write("early-old.at", EncodeOldAt(file));
    auto old = Load(path);
    EXPECT_NE(Log().find("can't Load Texture from stream <" + path + ">"), std::string::npos) << Log();
    EXPECT_EQ(old->frames.size(), 2u);
    EXPECT_TRUE(old->textures.empty());
}

}  // namespace
