/*
 * Textures are read from PNG and DXT5 DDS data through one open stdio stream, and each test checks
 * the outcome by returned texture, reported size, stream position and number of message boxes.
 * Bytes are usually written to a scratch file by `OpenBytes`, `Load` reads one image from wherever
 * the stream stands, and `Texels` reads the result back. Since the stream position carries over, a
 * second `Load` continues with the data after the first image. Tests on real files assign the
 * shared `file` themselves, so they must close it before assigning another.
 */
#include "device_test_support.h"

#include "devices/texture_loader.h"
#include "platform/gfx/image_file.h"
#include "support/dds_writer.h"
#include "support/peak_memory.h"
#include "support/picture_files.h"
#include "support/plain_image_writer.h"
#include "support/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>

namespace {

namespace gfx = platform::gfx;
using devices_test::DeviceTest;
using testing_support::DdsImage;
using testing_support::PngImage;
using testing_support::ReadPngFileExpanded;

// Directories of installed packages, not of this source tree: the tests that use them fail with a
// message naming the package when the files are absent.
const std::string kPngSuite = "/usr/share/doc/libsixel-examples/examples/images/pngsuite";
const std::string kAllegroData = "/usr/share/doc/allegro5-doc/examples/data/";

// Fixture holding one device, one stream and the size last reported. Message boxes are cleared
// after the device is opened, so `Boxes()` counts only what the test itself causes.
class Loader : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_TRUE(Open());
        platform::window::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        // Closes whatever stream the test left open, which is why tests that close `file` by hand
        // set it to null or assign a new stream straight away.
        if (file) std::fclose(file);
        DeviceTest::TearDown();
    }
    // Opens a file of the given bytes for reading.
    FILE* OpenBytes(const std::string& bytes) {
        // The same file name is rewritten on each call, so the stream of the previous contents is
        // closed first.
        if (file) std::fclose(file);
        file = std::fopen(engine.WriteFile("data.bin", bytes).c_str(), "rb");
        return file;
    }
    gfx::Ref<gfx::Texture> Load(bool withDevice = true) {
        // The -1 marks a size the loader did not store. Without this reset a failed load would
        // show the size of the load before it.
        width = height = -1;
        // A null device is passed on request, to test reading without making a texture. The size
        // goes into the members, so a test reads it after the call.
        return LoadTextureFromStream(file, withDevice ? device->GetD3DDevice() : nullptr, &width, &height, false);
    }
    // Returns the whole level with rows packed at the texture's width, not the image's. Texel (x,
    // y) is at y * texture width + x, so in a 512 wide texture holding a 300 wide image, row 1
    // begins at 512.
    static std::vector<uint32_t> Texels(gfx::Texture& t, uint32_t level = 0) {
        const gfx::SurfaceDesc& d = t.Level(level)->Desc();
        std::vector<uint32_t> out(static_cast<size_t>(d.width) * d.height);
        t.Level(level)->ReadArgb({0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)}, out.data(),
                                 d.width);
        return out;
    }
    // Counts the boxes since the last clear, so a test that loops over cases clears them per case
    // or expects a running total.
    static size_t Boxes() { return platform::window::RecordedMessageBoxes().size(); }

    // Owned by the fixture and null while nothing is open.
    FILE* file = nullptr;
    int32_t width = -1, height = -1;
};

// Two images stand back to back in one stream. The loader must stop exactly at the end of the
// first, or the second load would start in the wrong place.
TEST_F(Loader, APngLandsAtTheTopLeftOfItsPowerOfTwoTextureAndTheNextOneFollows) {
    const std::string first = testing_support::PngBytes(
        testing_support::MakePng(300, 200, false, [](uint32_t x, uint32_t y, int c) { return (x * 3 + y * 5 + c) & 0xFF; }));
    // Channel 3 is alpha: each pixel is 200, 200, 200 with alpha 9, which reads back as
    // 0x09C8C8C8.
    PngImage small = testing_support::MakePng(2, 2, true, [](uint32_t, uint32_t, int c) { return c == 3 ? 9 : 200; });
    const std::string second = testing_support::PngBytes(small);
    ASSERT_NE(OpenBytes(first + second), nullptr);
    gfx::Ref<gfx::Texture> t = Load();
    ASSERT_TRUE(t);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    // Each side is rounded up separately to a power of two: 300 gives 512 and 200 gives 256.
    EXPECT_EQ(t->Level(0)->Desc().width, 512u);
    EXPECT_EQ(t->Level(0)->Desc().height, 256u);
    EXPECT_EQ(std::ftell(file), static_cast<long>(first.size()));
    const std::vector<uint32_t> texels = Texels(*t);
    EXPECT_EQ(texels[0], 0xFF000102u);  // B, G, R = 2, 1, 0
    // (299, 199) is the image's last pixel and opaque, as the source has no alpha. One texel to
    // the right, and one row below at (0, 200), the padding begins and must be all zero.
    EXPECT_EQ(texels[199 * 512 + 299] >> 24, 255u);
    EXPECT_EQ(texels[199 * 512 + 300], 0u);
    EXPECT_EQ(texels[200 * 512], 0u);
    t = Load();
    ASSERT_TRUE(t);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(Texels(*t)[0], 0x09C8C8C8u);
    EXPECT_EQ(std::ftell(file), static_cast<long>(first.size() + second.size()));
    EXPECT_EQ(Boxes(), 0u);
}

// One PNG layout of two pixels with the texels it must become, whatever its colour type and bit
// depth.
struct KindCase {
    const char* name;
    PngImage image;
    uint32_t firstTexel, secondTexel;  // texels (0, 0) and (1, 0) as A8R8G8B8
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// Builds a 2 x 1 image. Samples run pixel by pixel with one value per channel, so grey with alpha
// needs four and a palette image two indices. Palette alpha may be shorter than the palette;
// entries without one are opaque.
PngImage Kind(int colourType, int depth, std::vector<uint16_t> samples, std::vector<std::array<uint8_t, 3>> palette = {},
              std::vector<uint8_t> alpha = {}, bool text = false) {
    PngImage p;
    p.width = 2;
    p.height = 1;
    p.colourType = colourType;
    p.bitDepth = depth;
    p.samples = std::move(samples);
    p.palette = std::move(palette);
    p.paletteAlpha = std::move(alpha);
    p.textAfterImage = text;
    return p;
}

class LoaderKinds : public Loader, public ::testing::WithParamInterface<KindCase> {};

// The trailing "NEXT" proves that the loader reads to the end of the PNG and no further. With text
// after the image data, stopping at the last row would leave the position short.
TEST_P(LoaderKinds, EveryKindOfPngBecomesBlueGreenRedAlpha) {
    const KindCase& c = GetParam();
    const std::string bytes = testing_support::PngBytes(c.image);
    ASSERT_NE(OpenBytes(bytes + "NEXT"), nullptr);
    gfx::Ref<gfx::Texture> t = Load();
    ASSERT_TRUE(t);
    const std::vector<uint32_t> texels = Texels(*t);
    EXPECT_EQ(texels[0], c.firstTexel);
    EXPECT_EQ(texels[1], c.secondTexel);
    EXPECT_EQ(std::ftell(file), static_cast<long>(bytes.size()));
}

// Worked values: palette entry 0 is (10, 20, 30) with alpha 0, giving 0x000A141E, so the colour
// survives under full transparency. 16-bit samples come down to 8 bits, 0x1234 to 0x12. A 1-bit
// grey of 1 spreads to 255. Grey 100 with alpha 50 repeats 0x64 in three channels under alpha
// 0x32.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LoaderKinds,
    ::testing::Values(
        KindCase{"palette_with_transparency", Kind(3, 8, {0, 1}, {{{10, 20, 30}}, {{40, 50, 60}}}, {0}),
                 0x000A141Eu, 0xFF28323Cu},
        KindCase{"grey_16_bits", Kind(0, 16, {0x1234, 0xFFFF}), 0xFF121212u, 0xFFFFFFFFu},
        KindCase{"grey_1_bit", Kind(0, 1, {0, 1}), 0xFF000000u, 0xFFFFFFFFu},
        KindCase{"grey_and_alpha", Kind(4, 8, {100, 50, 200, 255}), 0x32646464u, 0xFFC8C8C8u},
        KindCase{"rgba_16_bits", Kind(6, 16, {0x0100, 0x0200, 0x0300, 0x8000, 0, 0, 0, 0}), 0x80010203u, 0u},
        KindCase{"text_after_the_image", Kind(2, 8, {1, 2, 3, 4, 5, 6}, {}, {}, true), 0xFF010203u, 0xFF040506u}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST_F(Loader, ABrokenPngGivesNoTextureAndTheMessageBox) {
    std::string bytes = testing_support::PngBytes(
        testing_support::MakePng(64, 64, true, [](uint32_t x, uint32_t y, int c) { return (x * y + c) & 0xFF; }));
    // Half the bytes keep the signature and header whole, so the data is recognised as a PNG and
    // fails only while it is being read.
    bytes.resize(bytes.size() / 2);
    ASSERT_NE(OpenBytes(bytes), nullptr);
    EXPECT_FALSE(Load());
    EXPECT_EQ(width, -1);  // sizes are stored only on success
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(platform::window::RecordedMessageBoxes()[0].caption, "ERROR");
    EXPECT_EQ(platform::window::RecordedMessageBoxes()[0].text, "Can't read png/dds!");
}

// Every PNG reader refuses sides above 16384 at the header. Below that, a side
// no texture can have (above 8192) gives the loader no texture but is read to
// its end; the picture reader refuses it at the header.
TEST_F(Loader, PngSidesAreLimitedAlikeInTheLoaderAndThePictureReader) {
    // `read` tells whether the loader gets through the whole PNG. It is not whether a texture
    // results: none does in these cases.
    const struct {
        uint32_t width, height;
        bool read;
    } cases[] = {{8193, 1, true}, {1, 16384, true}, {16385, 1, false}, {1, 16385, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string png = testing_support::PngBytes(
            testing_support::MakePng(c.width, c.height, false, [](uint32_t, uint32_t, int) { return 7; }));
        gfx::Picture picture;
        EXPECT_FALSE(gfx::DecodePicture({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, nullptr, picture));
        ASSERT_NE(OpenBytes(png), nullptr);
        platform::window::ClearRecordedMessageBoxes();
        EXPECT_FALSE(Load());
        // A side that is only too large for a texture is no broken file, so it brings no box; a
        // header refused by the reader does.
        EXPECT_EQ(Boxes(), c.read ? 0u : 1u);
        if (c.read) {
            // The size is stored although no texture comes back, so a caller cannot take a stored
            // size as proof of a texture.
            EXPECT_EQ(width, static_cast<int32_t>(c.width));
            EXPECT_EQ(std::ftell(file), static_cast<long>(png.size()));
        }
    }
}

TEST_F(Loader, WithoutADevicePngsArePassedOverAndDdsHeadersOnlyRead) {
    const std::string png = testing_support::PngBytes(
        testing_support::MakePng(5, 5, false, [](uint32_t, uint32_t, int) { return 1; }));
    DdsImage dds;
    dds.width = dds.height = 8;
    dds.blocks = testing_support::Dxt5Levels(8, 8, 1);
    // A PNG is followed by a DDS, so the second load also shows that the first left the stream at
    // the right place.
    ASSERT_NE(OpenBytes(png + testing_support::DdsBytes(dds)), nullptr);
    EXPECT_FALSE(Load(false));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(std::ftell(file), static_cast<long>(png.size()));
    EXPECT_FALSE(Load(false));
    // 128 bytes are the four of the DDS magic and the 124 of its header. The 64 bytes of blocks
    // stay unread, so without a device the stream does not stand at the end of a DDS.
    EXPECT_EQ(std::ftell(file), static_cast<long>(png.size() + 128));
    EXPECT_EQ(Boxes(), 0u);
}

// DXT5 stores each 4 x 4 texel block in 16 bytes, and a part block takes a full one. For 100 x 60
// the levels are 25 x 15, 13 x 8 and 7 x 4 blocks. Levels of 4 x 4 and smaller still take one
// block each, hence 3 * 16 for three levels.
TEST_F(Loader, Dxt5LevelsAreWholeBlocksAndTheFileEndsAfterTheLast) {
    const struct {
        uint32_t width, height, levels;
        long blockBytes;
    } cases[] = {
        {256, 128, 3, 32768 + 8192 + 2048},
        {100, 60, 3, (25 * 15 + 13 * 8 + 7 * 4) * 16},  // levels of 50 x 30 and 25 x 15 end in part blocks
        {2, 2, 1, 16},
        {4, 4, 3, 3 * 16},
    };
    for (const auto& c : cases) {
        DdsImage dds;
        dds.width = c.width;
        dds.height = c.height;
        dds.mipMapCount = c.levels;
        dds.mipMapCountValid = true;
        dds.blocks = testing_support::Dxt5Levels(c.width, c.height, c.levels);
        // Checks the test data itself first, so that a wrong size from the writer is not taken for
        // a loader error.
        ASSERT_EQ(static_cast<long>(dds.blocks.size()), c.blockBytes);
        ASSERT_NE(OpenBytes("lead" + testing_support::DdsBytes(dds) + "NEXT"), nullptr);
        // Starts the image at offset 4, which catches a loader that seeks from the start of the
        // file instead of from the current position.
        std::fseek(file, 4, SEEK_SET);
        gfx::Ref<gfx::Texture> t = Load();
        ASSERT_TRUE(t) << c.width << "x" << c.height;
        EXPECT_EQ(t->GetFormat(), gfx::Format::DXT5);
        EXPECT_EQ(t->LevelCount(), c.levels);
        EXPECT_EQ(width, static_cast<int32_t>(c.width));
        EXPECT_EQ(std::ftell(file), 4 + 128 + c.blockBytes) << c.width << "x" << c.height;
        // Each level holds its own blocks (filled with its number by the writer).
        const uint32_t last = c.levels - 1;
        gfx::LockedRect lock;
        ASSERT_EQ(t->LockRect(last, lock, nullptr, gfx::LockReadOnly), gfx::Result::Ok);
        // The last level is the telling one: it holds the right digit only if each level before it
        // took exactly its own bytes.
        EXPECT_EQ(lock.bits[0], '0' + last);
        t->UnlockRect(last);
    }
    // A count of 0 makes the whole chain and fills level 0.
    DdsImage chain;
    // Sides 16, 8, 4, 2 and 1 make five levels, but the stream has data for the first alone: 4 x 4
    // blocks of 16 bytes, 256 in all.
    chain.width = chain.height = 16;
    chain.mipMapCountValid = true;
    chain.blocks = testing_support::Dxt5Levels(16, 16, 1);
    ASSERT_NE(OpenBytes(testing_support::DdsBytes(chain)), nullptr);
    gfx::Ref<gfx::Texture> t = Load();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->LevelCount(), 5u);
    EXPECT_EQ(std::ftell(file), 128 + 256);
}

// A stream image whose header claims 8192 x 8192 pixels in a few hundred
// bytes fails as a cut image does, with the message box, at the cost of what
// the stream holds: nothing is made room for before the data is read.
TEST_F(Loader, HeadersClaimingMoreThanTheStreamHoldsCostLikeTheStream) {
    // A real 3 x 2 PNG whose header sides are then rewritten, so everything but the claimed size
    // is that of a tiny file.
    const std::string png = testing_support::PngBytes(
        testing_support::MakePng(3, 2, true, [](uint32_t x, uint32_t y, int c) { return x * 50 + y * 9 + c; }));
    DdsImage dds;
    dds.width = dds.height = 8192;
    // 14 is the full chain of 8192, down to 1. The blocks given are only those of an 8 x 8 image
    // with two levels, 80 bytes.
    dds.mipMapCount = 14;
    dds.mipMapCountValid = true;
    dds.blocks = testing_support::Dxt5Levels(8, 8, 2);
    const struct {
        const char* what;
        std::string bytes;
        bool boxWithoutDevice;  // a DDS is only read to its header then
    } cases[] = {
        {"PNG", testing_support::WithPngSides(png, 8192, 8192), true},
        {"interlaced PNG", testing_support::WithPngSides(png, 8192, 8192, true), true},
        {"DDS", testing_support::DdsBytes(dds), false},
    };
    for (const auto& c : cases) {
        for (bool withDevice : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (withDevice ? " with" : " without") << " a device");
            ASSERT_LT(c.bytes.size(), 1024u);
            ASSERT_NE(OpenBytes(c.bytes), nullptr);
            platform::window::ClearRecordedMessageBoxes();
            // Declared after the file is written and right before the load, to keep the test's own
            // preparation out of the figure.
            testing_support::PeakMemory peak;
            EXPECT_FALSE(Load(withDevice));
            // The limit of 1 MiB is far below the claim: 8192 x 8192 texels take 256 MiB at four
            // bytes each, and 64 MiB as DXT5 blocks for level 0 alone.
            EXPECT_LT(peak.PeakBytes(), size_t{1} << 20);
            // Holds for the DDS without a device too: reading its header alone stores no size,
            // unlike a PNG that is passed over.
            EXPECT_EQ(width, -1);
            EXPECT_EQ(Boxes(), withDevice || c.boxWithoutDevice ? 1u : 0u);
        }
    }
}

// Each case changes one header field of an otherwise loadable DXT5 image, so a refusal can come
// only from that field. Refusal is quiet: the boxes are counted once, after all of these cases.
TEST_F(Loader, DdsFilesOfOtherKindsAreRefusedAfterTheirHeader) {
    const struct {
        const char* name;
        void (*change)(DdsImage&);
    } cases[] = {
        {"DXT1", [](DdsImage& d) { d.fourCC = "DXT1"; }},
        {"DXT3", [](DdsImage& d) { d.fourCC = "DXT3"; }},
        {"no FourCC", [](DdsImage& d) { d.fourCCGiven = false; }},
        {"depth flag", [](DdsImage& d) { d.depthGiven = true; }},
        {"depth", [](DdsImage& d) { d.depth = 2; }},
        {"header size", [](DdsImage& d) { d.headerSize = 123; }},
    };
    for (const auto& c : cases) {
        DdsImage dds;
        dds.width = dds.height = 8;
        dds.blocks = testing_support::Dxt5Levels(8, 8, 1);
        c.change(dds);
        ASSERT_NE(OpenBytes(testing_support::DdsBytes(dds)), nullptr);
        EXPECT_FALSE(Load()) << c.name;
        EXPECT_EQ(std::ftell(file), 128) << c.name;
    }
    // Longer than a DDS header, so it is refused for its contents and not for its length. The next
    // text, "tiny", is shorter than even the eight signature bytes.
    ASSERT_NE(OpenBytes("not an image at all, just text of some length......................................"
                        "....................................................................."),
              nullptr);
    EXPECT_FALSE(Load());
    ASSERT_NE(OpenBytes("tiny"), nullptr);
    EXPECT_FALSE(Load());
    EXPECT_EQ(Boxes(), 0u);
    // A DXT5 whose blocks are cut short is a broken file.
    DdsImage cut;
    cut.width = cut.height = 8;
    // An 8 x 8 image needs four blocks, 64 bytes. With 40 the header is accepted and the data runs
    // out, which is reported with a box, unlike an unsupported kind.
    cut.blocks = std::string(40, 'x');
    ASSERT_NE(OpenBytes(testing_support::DdsBytes(cut)), nullptr);
    EXPECT_FALSE(Load());
    EXPECT_EQ(Boxes(), 1u);
}

// The test moves the stream by eight bytes whatever its answer and does not go back, so a caller
// that wants the image from its start has to seek.
TEST_F(Loader, ThePngSignatureTestReadsEightBytes) {
    DdsImage dds;
    dds.width = dds.height = 4;
    ASSERT_NE(OpenBytes(testing_support::DdsBytes(dds)), nullptr);
    EXPECT_FALSE(IsPngAtCursor(file));
    EXPECT_EQ(std::ftell(file), 8);
    ASSERT_NE(OpenBytes(testing_support::PngBytes(testing_support::MakePng(1, 1, false, [](uint32_t, uint32_t, int) { return 0; }))),
              nullptr);
    EXPECT_TRUE(IsPngAtCursor(file));
    EXPECT_EQ(std::ftell(file), 8);
}

TEST_F(Loader, TheTextureHolderLetsGo) {
    TextureHolder holder;
    EXPECT_FALSE(holder.texture);
    holder.texture = device->GetD3DDevice()->CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
    gfx::Texture* t = holder.texture.Get();
    // This extra reference keeps the texture alive once the holder lets go, so the last `Release`
    // can be called and its count read. The count goes from 2 to 1 in the holder's release, then
    // to 0.
    t->AddRef();
    holder.Release();
    EXPECT_FALSE(holder.texture);
    EXPECT_EQ(t->Release(), 0u);  // the holder's reference was the only other one
}

// ---- Real files ----

std::vector<std::string> SuiteFiles(const std::string& directory) {
    // Collects full paths in the order the directory gives them, unsorted. A directory that cannot
    // be opened yields an empty list, which the callers report as a missing package.
    std::vector<std::string> files;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return files;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // The length test keeps `substr` from starting before the name and leaves out a file
        // called just ".png".
        if (name.size() > 4 && name.substr(name.size() - 4) == ".png") files.push_back(directory + "/" + name);
    }
    ::closedir(dir);
    return files;
}

TEST_F(Loader, EveryValidFileOfThePngSuiteDecodesAsLibpngReadsIt) {
    const char* kinds[] = {"background", "basic", "chunk", "filter", "gamma", "interlacing",
                           "odd", "order", "palette", "transparency", "zlib"};
    std::vector<std::string> files;
    for (const char* kind : kinds)
        for (const std::string& f : SuiteFiles(kPngSuite + "/" + kind)) files.push_back(f);
    if (files.empty()) FAIL() << "libsixel-examples is not installed (scripts/install-deps): no PNG suite";
    // Guards against an incomplete suite, with which the loop below would pass after checking very
    // little.
    EXPECT_GT(files.size(), 150u);
    for (const std::string& path : files) {
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> expected;
        // The reference picture comes from a separate reader, with rows packed at the image's
        // width, while the texture's rows are packed at its own.
        ASSERT_TRUE(ReadPngFileExpanded(path, w, h, expected)) << path;
        file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        gfx::Ref<gfx::Texture> t = Load();
        ASSERT_TRUE(t) << path;
        EXPECT_EQ(width, static_cast<int32_t>(w)) << path;
        EXPECT_EQ(height, static_cast<int32_t>(h)) << path;
        // The whole file is one image: the position ends at its end.
        const long at = std::ftell(file);
        std::fseek(file, 0, SEEK_END);
        EXPECT_EQ(at, std::ftell(file)) << path;
        std::fclose(file);
        file = nullptr;
        const std::vector<uint32_t> texels = Texels(*t);
        // For a 32 wide image both row lengths agree, but for one of 33 the texture is 64 wide, so
        // indexing texels by `w` would compare the wrong rows.
        const uint32_t stride = t->Level(0)->Desc().width;
        // Differences are counted and checked once, so a bad file gives one failure with its path
        // instead of one per pixel.
        int wrong = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) wrong += texels[y * stride + x] != expected[y * w + x];
        EXPECT_EQ(wrong, 0) << path;
    }
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(Loader, EveryCorruptFileOfThePngSuiteFailsWithoutHarm) {
    const std::vector<std::string> files = SuiteFiles(kPngSuite + "/corrupted");
    if (files.empty()) FAIL() << "libsixel-examples is not installed (scripts/install-deps): no PNG suite";
    for (const std::string& path : files) {
        platform::window::ClearRecordedMessageBoxes();
        file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        png_byte signature[8] = {};
        // The test looks at the signature itself, because the suite also holds files damaged
        // there, and the expected number of boxes depends on it.
        const bool png = std::fread(signature, 1, 8, file) == 8 && png_sig_cmp(signature, 0, 8) == 0;
        // The eight bytes just read must be given back, or the loader would start behind the
        // signature and take each file for unknown data.
        std::rewind(file);
        EXPECT_FALSE(Load()) << path;
        // A broken signature is not a PNG: no message, as for any unknown data.
        EXPECT_EQ(Boxes(), png ? 1u : 0u) << path;
        std::fclose(file);
        file = nullptr;
    }
}

TEST_F(Loader, TheDdsFilesOfAnotherProjectLoadOnlyAsDxt5) {
    if (!testing_support::FileExists(kAllegroData + "mysha_dxt5.dds"))
        FAIL() << "allegro5-doc is not installed (scripts/install-deps): no DDS files";
    file = std::fopen((kAllegroData + "mysha_dxt5.dds").c_str(), "rb");
    gfx::Ref<gfx::Texture> t = Load();
    ASSERT_TRUE(t);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(t->GetFormat(), gfx::Format::DXT5);
    EXPECT_EQ(t->LevelCount(), 1u);
    // 320 x 200 is 80 x 50 blocks of 16 bytes, 64000, plus the 128 of the header: the whole of the
    // image and its single level.
    EXPECT_EQ(std::ftell(file), 64128);
    // Its texels are the picture it was made from, within what compression loses.
    gfx::Picture source;
    ASSERT_TRUE(gfx::DecodePictureFile(kAllegroData + "mysha.tga", source));
    const std::vector<uint32_t> texels = Texels(*t);
    double error = 0;
    // One index serves both pictures because a DDS texture keeps its exact size: at 320 x 200
    // there is no padding, and texel i is pixel i.
    for (size_t i = 0; i < texels.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            error += std::abs(static_cast<int>((texels[i] >> shift) & 0xFF) - static_cast<int>((source.pixels[i] >> shift) & 0xFF));
    // The mean absolute difference per channel, on a scale of 0 to 255. A swap of channels or rows
    // would raise it far above this limit.
    EXPECT_LT(error / (texels.size() * 4.0), 2.5);
    for (const char* name : {"mysha_dxt1.dds", "mysha_dxt3.dds"}) {
        // Closes the stream of the file before; the last one is left to `TearDown`.
        std::fclose(file);
        file = std::fopen((kAllegroData + name).c_str(), "rb");
        EXPECT_FALSE(Load()) << name;
        EXPECT_EQ(std::ftell(file), 128) << name;
    }
    EXPECT_EQ(Boxes(), 0u);
}

}  // namespace
