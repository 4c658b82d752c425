/*
 * Checks images on an opened device: loading, locked pixel access, blits, recolouring and scaled
 * copies. Pixels are read through At between Lock and Unlock, whereas the blits lock source and
 * destination themselves and so need both unlocked beforehand. An image's area, the part its pixel
 * calls reach, can be larger than its width and height, and several tests turn on that difference.
 * Blits that cannot be carried out still return true, so the tests judge them by the pixels.
 */
#include "device_test_support.h"

#include "devices/texture_loader.h"
#include "support/dds_writer.h"
#include "support/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

namespace gfx = platform::gfx;
using devices_test::DeviceTest;
using devices_test::ImagePtr;

// The preset value makes the zeros expected below meaningful: GetPixel must have written the 0,
// since an untouched result would read 0xDEADBEEF.
uint32_t At(VImage& image, int32_t x, int32_t y) {
    uint32_t p = 0xDEADBEEFu;
    image.GetPixel(&p, x, y);
    return p;
}

TEST(PowerOfTwo, TheTableOfTheImages) {
    const struct {
        // 64 bits wide, so that INT32_MIN and UINT32_MAX both arrive with their real sign and
        // size. Sizes round up to the next power of two as far as 8192; anything outside 1 to 8192
        // gives 0.
        int64_t in;
        uint32_t out;
    } cases[] = {{1, 1}, {2, 2},  {3, 4},         {100, 128},     {8192, 8192},  {8193, 0},
                 {0, 0}, {-5, 0}, {INT32_MAX, 0}, {INT32_MIN, 0}, {UINT32_MAX, 0}};
    for (const auto& c : cases) EXPECT_EQ(gfx::PowerOfTwo(c.in), c.out) << c.in;
}

class Image : public DeviceTest {
protected:
    // The base class goes first, as it prepares the device that Open uses. If the assertion fails,
    // GoogleTest skips the test body.
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_TRUE(Open());
    }
    // The new image has no texture until something is loaded into it or Create succeeds.
    ImagePtr NewImage() { return ImagePtr(static_cast<CD3DImage*>(device->CreateImage())); }
    // Each channel is x + y + c, which gives every pixel a value that can be worked out by hand.
    // The largest is 99 + 59 + 2 = 160, so the mask does not alter any colour channel here.
    std::string Png100x60() {
        return testing_support::PngBytes(
            testing_support::MakePng(100, 60, false, [](uint32_t x, uint32_t y, int c) { return (x + y + c) & 0xFF; }));
    }
};

TEST_F(Image, AFileImageCoversItsPowerOfTwoAreaAndAStreamImageOnlyItself) {
    const std::string path = engine.WriteFile("picture.png", Png100x60());
    auto file = NewImage();
    ASSERT_TRUE(file->LoadFromFile(path));
    EXPECT_EQ(file->GetWidth(), 100);
    EXPECT_EQ(file->GetHeight(), 60);
    EXPECT_EQ(file->GetAreaWidth(), 128);
    EXPECT_EQ(file->GetAreaHeight(), 64);
    ASSERT_TRUE(file->Lock());
    // 99 + 59 = 158 for red, then 159 for green and 160 for blue, with full alpha.
    EXPECT_EQ(At(*file, 99, 59), 0xFF000000u | 158u << 16 | 159u << 8 | 160u);
    EXPECT_EQ(At(*file, 100, 0), 0u);  // transparent black padding
    EXPECT_EQ(At(*file, 0, 60), 0u);
    EXPECT_EQ(At(*file, 127, 63), 0u);
    EXPECT_EQ(At(*file, 128, 0), 0u);  // outside the area
    file->Unlock();
    EXPECT_FALSE(NewImage()->LoadFromFile(engine.GameDir() + "/missing.png"));

    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    auto stream = NewImage();
    ASSERT_TRUE(stream->LoadFromStream(f));
    // The caller closes the stream. The pixels are read after that, so the image must have taken
    // all it needs while loading.
    std::fclose(f);
    EXPECT_EQ(stream->GetWidth(), 100);
    EXPECT_EQ(stream->GetAreaWidth(), 100);
    EXPECT_EQ(stream->GetAreaHeight(), 60);
    // The texture is still rounded up to 128. The limit of 100 comes from the image's area, not
    // from the texture beneath it.
    EXPECT_EQ(stream->GetTexture()->Level(0)->Desc().width, 128u);
    ASSERT_TRUE(stream->Lock());
    EXPECT_EQ(At(*stream, 99, 0), 0xFF000000u | 99u << 16 | 100u << 8 | 101u);  // the last pixel of the row
    EXPECT_EQ(At(*stream, 100, 0), 0u);                                        // at the area width: zero
    stream->Unlock();
}

TEST_F(Image, GetAndSetPixelOnlyWhileLockedAndInsideTheArea) {
    // A 3 x 3 image gets a 4 x 4 area. Each pixel carries its own index, so (2, 2) holds 2 * 3 + 2
    // = 8.
    auto image = MakeImage(3, 3, [](int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(y * 3 + x); });
    EXPECT_EQ(At(*image, 0, 0), 0u);  // not locked
    ASSERT_TRUE(image->Lock());
    EXPECT_FALSE(image->Lock());  // a second lock fails and keeps the first
    EXPECT_EQ(At(*image, 2, 2), 0xFF000008u);
    EXPECT_EQ(At(*image, -1, 0), 0u);
    image->SetPixel(0x12345678u, 1, 1);
    image->SetPixel(0x12345678u, 4, 0);  // area 4 x 4: outside, nothing written
    EXPECT_EQ(At(*image, 1, 1), 0x12345678u);
    // Filled with 7 so that a zero proves the padding was copied as well. Rows follow each other
    // at the area's width of 4: pixel (1, 1) is entry 5, and entry 3 is the padding column of the
    // first row.
    std::vector<uint32_t> all(16, 7);
    EXPECT_TRUE(image->ReadPixels(all.data(), 0));
    EXPECT_EQ(all[1 * 4 + 1], 0x12345678u);
    EXPECT_EQ(all[3], 0u);
    EXPECT_TRUE(image->Unlock());
    EXPECT_FALSE(image->Unlock());
    EXPECT_FALSE(image->ReadPixels(all.data(), 0));  // needs the lock
}

TEST_F(Image, BlitsCopyOnlyInsideBothImagesAndStayUnlocked) {
    // The left half is white but fully transparent, the right half partly transparent, so a
    // skipped pixel can be told from a copied one.
    auto source = MakeImage(4, 4, [](int32_t x, int32_t) { return x < 2 ? 0x00FFFFFFu : 0x80112233u; });
    auto target = MakeImage(4, 4, [](int32_t, int32_t) { return 0xFF999999u; });
    // A fully transparent source leaves the destination as it was.
    source->BlitAlpha(0, 0, 2, 4, target.get(), 0, 0, 0, 0);
    target->Lock();
    EXPECT_EQ(At(*target, 0, 0), 0xFF999999u);
    target->Unlock();
    source->BlitAlpha(0, 0, 4, 4, target.get(), 0, 0, 0, 0);
    target->Lock();
    EXPECT_EQ(At(*target, 1, 0), 0xFF999999u);
    // The source value arrives whole, alpha included: BlitAlpha skips transparent pixels but does
    // not blend the others.
    EXPECT_EQ(At(*target, 2, 0), 0x80112233u);
    target->Unlock();
    // One column too wide: nothing is copied, and still true.
    auto fresh = MakeImage(4, 4, [](int32_t, int32_t) { return 0xFF999999u; });
    // Source columns 1 to 4 are asked for, but the area ends at column 3. The call after this one
    // fails on the other side, with row 4 of a destination whose last row is 3.
    EXPECT_TRUE(source->CopyRect(1, 0, 4, 1, fresh.get(), 0, 0, 0, 0));
    EXPECT_TRUE(source->CopyRect(0, 0, 1, 1, fresh.get(), 3, 4, 0, 0));
    fresh->Lock();
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(At(*fresh, x, 0), 0xFF999999u);
    fresh->Unlock();
    EXPECT_TRUE(source->CopyRect(0, 0, 4, 1, fresh.get(), 0, 3, 0, 0));
    fresh->Lock();
    // CopyRect takes transparent pixels too, where BlitAlpha would have kept the grey.
    EXPECT_EQ(At(*fresh, 0, 3), 0x00FFFFFFu);
    fresh->Unlock();
    // The key is skipped when any channel equals the key's.
    auto keyed = MakeImage(2, 1, [](int32_t x, int32_t) { return x ? 0xFF0A0B0Cu : 0xFF0A0000u; });
    auto keyTarget = MakeImage(2, 1, [](int32_t, int32_t) { return 0u; });
    // Pixel 0 (0A, 00, 00) shares no colour channel with the key (FF, FF, 0C) and is copied. Pixel
    // 1 (0A, 0B, 0C) shares its blue and is left out.
    keyed->BlitKey(0, 0, 2, 1, keyTarget.get(), 0, 0, 0, 0, 0x00FFFF0Cu);  // only the blue of pixel 1 matches
    keyTarget->Lock();
    EXPECT_EQ(At(*keyTarget, 0, 0), 0xFF0A0000u);
    EXPECT_EQ(At(*keyTarget, 1, 0), 0u);
    keyTarget->Unlock();
    // Lock fails on an image that is already locked, so this shows that the blits left neither
    // image locked.
    EXPECT_TRUE(source->Lock() && target->Lock());
}

// A blit whose destination cannot be locked copies nothing, returns true,
// unlocks its source and leaves the destination's lock to whoever holds it.
enum class BlitOp { Copy, Alpha, Key };
struct LockedDestinationCase {
    const char* name;
    BlitOp op;
    bool levelLocked;  // the texture's level locked directly, not the image
};

class BlitIntoLockedDestination : public Image, public ::testing::WithParamInterface<LockedDestinationCase> {};

void PrintTo(const LockedDestinationCase& c, std::ostream* os) { *os << c.name; }

TEST_P(BlitIntoLockedDestination, CopiesNothingAndUnlocksOnlyTheSource) {
    const LockedDestinationCase& c = GetParam();
    auto source = MakeImage(2, 2, [](int32_t, int32_t) { return 0xFF112233u; });
    auto target = MakeImage(2, 2, [](int32_t, int32_t) { return 0xFF999999u; });
    // Run twice with the same arguments, first against the locked destination and then against the
    // free one, so the lock is the sole difference.
    auto blit = [&] {
        switch (c.op) {
        case BlitOp::Copy: return source->CopyRect(0, 0, 2, 2, target.get(), 0, 0, 0, 0);
        case BlitOp::Alpha: return source->BlitAlpha(0, 0, 2, 2, target.get(), 0, 0, 0, 0);
        // With a key of 0 nothing is skipped, because none of the source's colour channels (11,
        // 22, 33) is 0.
        case BlitOp::Key: return source->BlitKey(0, 0, 2, 2, target.get(), 0, 0, 0, 0, 0u);
        }
        return false;
    };
    // A lock taken straight on the texture is unknown to the image, which still counts itself as
    // unlocked. The blit then gets as far as the texture before it is refused.
    gfx::LockedRect level;
    if (c.levelLocked)
        ASSERT_EQ(target->GetTexture()->LockRect(0, level, nullptr, 0), gfx::Result::Ok);
    else
        ASSERT_TRUE(target->Lock());
    EXPECT_TRUE(blit());
    EXPECT_TRUE(source->Lock());  // the source was unlocked again
    source->Unlock();
    if (c.levelLocked) {
        // The image does not hold this lock and cannot release it. It has to be undone on the
        // texture before the image can be locked for reading.
        EXPECT_FALSE(target->Unlock());
        target->GetTexture()->UnlockRect(0);
        ASSERT_TRUE(target->Lock());
    }
    // The caller's lock still reads the destination, unchanged.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(At(*target, x, y), 0xFF999999u) << x << ", " << y;
    // Succeeds only if the blit has not released the lock that was taken for the caller.
    EXPECT_TRUE(target->Unlock());
    // Unlocked, the same blit copies.
    EXPECT_TRUE(blit());
    ASSERT_TRUE(target->Lock());
    EXPECT_EQ(At(*target, 1, 1), 0xFF112233u);
    target->Unlock();
}

// The names become test names unchanged, so they may contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlitIntoLockedDestination,
    ::testing::Values(LockedDestinationCase{"copy", BlitOp::Copy, false},
                      LockedDestinationCase{"alpha", BlitOp::Alpha, false},
                      LockedDestinationCase{"key", BlitOp::Key, false},
                      LockedDestinationCase{"copy_level_locked", BlitOp::Copy, true},
                      LockedDestinationCase{"alpha_level_locked", BlitOp::Alpha, true}),
    [](const ::testing::TestParamInfo<LockedDestinationCase>& info) { return std::string(info.param.name); });

TEST_F(Image, ALockedImageDoesNotBlitOntoItself) {
    auto image = MakeImage(4, 1, [](int32_t x, int32_t) { return 0xFF000000u | static_cast<uint32_t>(x); });
    ASSERT_TRUE(image->Lock());
    // Source and destination are the same locked image, so the blit cannot lock it. Had it copied,
    // pixels 1 to 3 would now hold 0, 1 and 2.
    EXPECT_TRUE(image->CopyRect(0, 0, 3, 1, image.get(), 1, 0, 0, 0));
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(At(*image, x, 0), 0xFF000000u | static_cast<uint32_t>(x));
    EXPECT_TRUE(image->Unlock());
    // The first Unlock ended the one lock there was; the blit added none.
    EXPECT_FALSE(image->Unlock());
}

TEST_F(Image, AnImageBlitsOntoItselfAsIfFromACopy) {
    auto image = MakeImage(4, 1, [](int32_t x, int32_t) { return 0xFF000000u | static_cast<uint32_t>(x); });
    // Pixels 0 to 2 go to 1 to 3, so the ranges overlap. Copying in place from the left would
    // spread pixel 0 over the whole row; the expected result is 0, 0, 1, 2.
    image->BlitAlpha(0, 0, 3, 1, image.get(), 1, 0, 0, 0);
    ASSERT_TRUE(image->Lock());
    EXPECT_EQ(At(*image, 0, 0), 0xFF000000u);
    EXPECT_EQ(At(*image, 1, 0), 0xFF000000u);
    EXPECT_EQ(At(*image, 2, 0), 0xFF000001u);
    EXPECT_EQ(At(*image, 3, 0), 0xFF000002u);
    image->Unlock();
}

TEST_F(Image, ColorizeWhiteRecoloursOnlyWhitePixelsAndKeepsAlpha) {
    auto image = MakeImage(2, 1, [](int32_t x, int32_t) { return x ? 0x80FEFFFFu : 0x80FFFFFFu; });
    // The colour has red in its lowest byte while a pixel has blue there, so red and blue change
    // places on the way. The colour's alpha of 40 is ignored in favour of the pixel's own 128.
    EXPECT_TRUE(image->ColorizeWhite(0x281E140Au));  // bytes R 10, G 20, B 30, A 40
    ASSERT_TRUE(image->Lock());
    EXPECT_EQ(At(*image, 0, 0), 0x800A141Eu);  // B 30, G 20, R 10, A 128
    // One step short of white in red is enough to be left alone.
    EXPECT_EQ(At(*image, 1, 0), 0x80FEFFFFu);
    image->Unlock();
}

TEST_F(Image, ADxt5StreamImageIsReadThroughDecodedPixelsAndNeverWritten) {
    testing_support::DdsImage dds;
    dds.width = dds.height = 4;
    // A DXT5 block is 8 bytes of alpha followed by 8 of colour, each half starting with its two
    // end values. The index bits stay zero and pick the first end value, so all 16 pixels decode
    // to white with alpha 128.
    std::string block(16, '\0');
    block[0] = block[1] = static_cast<char>(0x80);  // alpha 128
    block[8] = block[9] = static_cast<char>(0xFF);  // white
    dds.blocks = block;
    const std::string path = engine.WriteFile("frame.dds", testing_support::DdsBytes(dds));
    FILE* f = std::fopen(path.c_str(), "rb");
    auto image = NewImage();
    ASSERT_TRUE(image->LoadFromStream(f));
    std::fclose(f);
    // The texture stays compressed, so reads need a decoded copy, and writes must leave the image
    // as it was.
    EXPECT_EQ(image->GetTexture()->GetFormat(), gfx::Format::DXT5);
    ASSERT_TRUE(image->Lock());
    EXPECT_EQ(At(*image, 3, 3), 0x80FFFFFFu);
    image->SetPixel(0, 3, 3);
    EXPECT_EQ(At(*image, 3, 3), 0x80FFFFFFu);
    image->Unlock();
    // The pixels are white and would qualify for recolouring. This call and the blit onto the
    // image below must both leave them unchanged.
    image->ColorizeWhite(0xFF0000FFu);
    auto other = MakeImage(4, 4, [](int32_t, int32_t) { return 0xFF00FF00u; });
    other->BlitAlpha(0, 0, 4, 4, image.get(), 0, 0, 0, 0);
    image->BlitAlpha(0, 0, 4, 4, other.get(), 0, 0, 0, 0);  // as a source it works
    ASSERT_TRUE(image->Lock());
    EXPECT_EQ(At(*image, 0, 0), 0x80FFFFFFu);
    image->Unlock();
    other->Lock();
    // The decoded white replaced the green, with its alpha of 128 intact.
    EXPECT_EQ(At(*other, 0, 0), 0x80FFFFFFu);
    other->Unlock();
}

TEST_F(Image, CreateMakesAPowerOfTwoTextureOrNone) {
    auto image = NewImage();
    ASSERT_TRUE(image->Create(100, 3));
    EXPECT_EQ(image->GetAreaWidth(), 128);
    EXPECT_EQ(image->GetAreaHeight(), 4);
    // Changes what GetSize reports but not the width, which is why 5 and 100 are both expected
    // further down.
    image->SetSize(5, 6);
    // 9000 is above the largest texture side of 8192. The old texture is dropped all the same, and
    // with none left Lock fails too.
    EXPECT_FALSE(image->Create(9000, 3));
    EXPECT_EQ(image->GetTexture(), nullptr);
    EXPECT_EQ(image->GetWidth(), 100);  // the rest stays as it was
    int32_t a, b;
    image->GetSize(a, b);
    EXPECT_EQ(a, 5);
    EXPECT_FALSE(image->Create(0, 3));
    EXPECT_FALSE(image->Lock());
    EXPECT_EQ(image->Placeholder0(), 0);
}

TEST_F(Image, AScaledCopyIsDrawnAtTheNewSize) {
    auto image = MakeImage(4, 2, [](int32_t, int32_t) { return 0xFF204080u; });
    // The caller owns the copy. The factors apply per axis: 4 * 2.0 = 8 wide and 2 * 0.5 = 1 high.
    ImagePtr copy(static_cast<CD3DImage*>(image->CreateScaledCopy(2.0, 0.5)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 8);
    EXPECT_EQ(copy->GetHeight(), 1);
    ASSERT_TRUE(copy->Lock());
    EXPECT_EQ(At(*copy, 0, 0), 0xFF204080u);
    // The last column has the full colour, so the picture was stretched across the new width
    // rather than copied into its left half.
    EXPECT_EQ(At(*copy, 7, 0), 0xFF204080u);
    copy->Unlock();
}

}  // namespace
