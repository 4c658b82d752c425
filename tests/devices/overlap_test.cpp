#include "device_test_support.h"

#include "devices/texture_loader.h"
#include "devices/tiles_collide.h"
#include "support/dds_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

namespace gfx = platform::gfx;
using devices_test::DeviceTest;
using devices_test::ImagePtr;

uint32_t Opaque(int32_t, int32_t) { return 0xFF808080u; }

// An 8 x 8 DXT5 file whose block 3 (bottom right) is opaque, the rest transparent.
std::string WriteCornerDds(testing_support::EngineFixture& engine) {
    testing_support::DdsImage dds;
    dds.width = dds.height = 8;
    std::string blocks(64, '\0');
    blocks[48] = blocks[49] = static_cast<char>(0xFF);
    dds.blocks = blocks;
    return engine.WriteFile("corner.dds", testing_support::DdsBytes(dds));
}
uint32_t Clear(int32_t, int32_t) { return 0x00FFFFFFu; }

// Image 1 is 10 x 10 at (0, 0); image 2 is 10 x 10 placed by the case.
struct OverlapCase {
    const char* name;
    int32_t x2, y2;
    bool secondOpaque;
    bool collide;
};

class ImagesOverlap : public DeviceTest, public ::testing::WithParamInterface<OverlapCase> {};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

TEST_P(ImagesOverlap, PixelsWhereBothHaveAlphaCollide) {
    ASSERT_TRUE(Open());
    const OverlapCase& c = GetParam();
    auto a = MakeImage(10, 10, Opaque);
    auto b = MakeImage(10, 10, c.secondOpaque ? Opaque : Clear);
    EXPECT_EQ(device->ImagesCollide(a.get(), 0, 0, b.get(), c.x2, c.y2), c.collide);
    EXPECT_EQ(TilesCollide(a->GetTexture(), 0, 0, 0, 0, 10, 10, b->GetTexture(), c.x2, c.y2, 0, 0, 10, 10), c.collide);
    // Nothing is left locked.
    EXPECT_TRUE(a->Lock());
    EXPECT_TRUE(b->Lock());
}

INSTANTIATE_TEST_SUITE_P(Cases, ImagesOverlap,
                         ::testing::Values(OverlapCase{"overlapping", 5, 5, true, true},
                                           OverlapCase{"one_pixel", 9, 9, true, true},
                                           OverlapCase{"touching_right", 10, 0, true, false},
                                           OverlapCase{"touching_below", 0, 10, true, false},
                                           OverlapCase{"apart", 30, 0, true, false},
                                           OverlapCase{"transparent", 3, 3, false, false}),
                         [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

// Two overlapping opaque 10 x 10 images, one of which cannot be locked: no
// answer, and the other image is left unlocked whether or not its own lock
// had succeeded first.
enum class Block { ImageLock, LevelLock, NoTexture };
struct LockFailCase {
    const char* name;
    int blocked;  // 1 or 2
    Block how;
};

class ImagesCollideLockFails : public DeviceTest, public ::testing::WithParamInterface<LockFailCase> {};

void PrintTo(const LockFailCase& c, std::ostream* os) { *os << c.name; }

TEST_P(ImagesCollideLockFails, GivesFalseAndLeavesTheOtherImageUnlocked) {
    ASSERT_TRUE(Open());
    const LockFailCase& c = GetParam();
    auto a = MakeImage(10, 10, Opaque);
    auto b = MakeImage(10, 10, Opaque);
    ASSERT_TRUE(device->ImagesCollide(a.get(), 0, 0, b.get(), 5, 5));
    CD3DImage& blocked = c.blocked == 1 ? *a : *b;
    CD3DImage& other = c.blocked == 1 ? *b : *a;
    switch (c.how) {
    case Block::ImageLock: ASSERT_TRUE(blocked.Lock()); break;
    case Block::LevelLock: {
        gfx::LockedRect rect;
        ASSERT_EQ(blocked.GetTexture()->LockRect(0, rect, nullptr, 0), gfx::Result::Ok);
        break;
    }
    case Block::NoTexture: blocked.Release(); break;  // keeps its 10 x 10
    }
    EXPECT_FALSE(device->ImagesCollide(a.get(), 0, 0, b.get(), 5, 5));
    // The other image is not locked: its lock and its surface are free.
    gfx::Surface* otherLevel = other.GetTexture()->Level(0);
    gfx::LockedRect probe;
    EXPECT_EQ(otherLevel->LockRect(probe, nullptr, 0), gfx::Result::Ok);
    otherLevel->UnlockRect();
    EXPECT_FALSE(other.Unlock());
    EXPECT_TRUE(other.Lock());
    EXPECT_TRUE(other.Unlock());
    // The blocking lock is still the caller's.
    switch (c.how) {
    case Block::ImageLock: {
        uint32_t pixel = 0;
        EXPECT_EQ(*blocked.GetPixel(&pixel, 9, 9), 0xFF808080u);
        EXPECT_TRUE(blocked.Unlock());
        break;
    }
    case Block::LevelLock:
        EXPECT_FALSE(blocked.Unlock());  // the failed lock did not take the image
        EXPECT_EQ(blocked.GetTexture()->UnlockRect(0), gfx::Result::Ok);
        EXPECT_TRUE(blocked.Lock());
        EXPECT_TRUE(blocked.Unlock());
        break;
    case Block::NoTexture: EXPECT_FALSE(blocked.Unlock()); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ImagesCollideLockFails,
                         ::testing::Values(LockFailCase{"second_locked_by_caller", 2, Block::ImageLock},
                                           LockFailCase{"second_level_locked", 2, Block::LevelLock},
                                           LockFailCase{"second_without_texture", 2, Block::NoTexture},
                                           LockFailCase{"first_locked_by_caller", 1, Block::ImageLock},
                                           LockFailCase{"first_level_locked", 1, Block::LevelLock}),
                         [](const ::testing::TestParamInfo<LockFailCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, ImagesCollideUsesTheOffsetPairAndOnlyItsOwnPixels) {
    ASSERT_TRUE(Open());
    // A 10 x 10 image whose only opaque pixel is (9, 9); its texture is 16 x 16.
    auto a = MakeImage(10, 10, [](int32_t x, int32_t y) { return x == 9 && y == 9 ? 0xFF000000u : 0u; });
    auto b = MakeImage(10, 10, Opaque);
    EXPECT_TRUE(device->ImagesCollide(a.get(), 0, 0, b.get(), 9, 9));
    EXPECT_FALSE(device->ImagesCollide(a.get(), 0, 0, b.get(), 10, 10));
    b->SetSize(-1, -1);  // the offset moves image 2's rectangle onto the pixel
    EXPECT_TRUE(device->ImagesCollide(a.get(), 0, 0, b.get(), 10, 10));
    // The texture's padding beyond the image's 10 x 10 is not the image's.
    ASSERT_TRUE(a->Lock());
    a->SetPixel(0xFF000000u, 12, 3);
    a->Unlock();
    b->SetSize(0, 0);
    EXPECT_FALSE(device->ImagesCollide(a.get(), 0, 0, b.get(), 10, 0));
    EXPECT_FALSE(device->ImagesCollide(b.get(), 10, 0, a.get(), 0, 0));
}

TEST_F(DeviceTest, ImagesOfADxt5StreamAreReadThroughDecodedRows) {
    ASSERT_TRUE(Open());
    const std::string path = WriteCornerDds(engine);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ImagePtr tile(static_cast<CD3DImage*>(device->CreateImage()));
    ASSERT_TRUE(tile->LoadFromStream(f));
    std::fclose(f);
    auto dot = MakeImage(1, 1, Opaque);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(device->ImagesCollide(tile.get(), 0, 0, dot.get(), x, y), x >= 4 && y >= 4) << x << ", " << y;
    EXPECT_FALSE(device->ImagesCollide(tile.get(), 0, 0, dot.get(), 8, 8));
    EXPECT_TRUE(tile->Lock());  // nothing left locked
    tile->Unlock();
}

TEST_F(DeviceTest, AnImageOverlapsItselfAndStaysUsable) {
    ASSERT_TRUE(Open());
    auto a = MakeImage(8, 8, Opaque);
    EXPECT_TRUE(device->ImagesCollide(a.get(), 0, 0, a.get(), 4, 4));
    EXPECT_TRUE(a->Lock());
    // Locked by someone else: no answer, and that lock is kept.
    EXPECT_FALSE(device->ImagesCollide(a.get(), 0, 0, a.get(), 4, 4));
    uint32_t pixel = 0;
    EXPECT_EQ(*a->GetPixel(&pixel, 1, 1), 0xFF808080u);
    EXPECT_TRUE(a->Unlock());
}

TEST_F(DeviceTest, ANullImageIsPrintedAndDoesNotCollide) {
    ASSERT_TRUE(Open());
    auto a = MakeImage(4, 4, Opaque);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(device->ImagesCollide(a.get(), 0, 0, nullptr, 0, 0));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Image 1 ", 0), 0u) << out;
    EXPECT_NE(out.find(" Image 2 "), std::string::npos) << out;
}

TEST_F(DeviceTest, TwoRectanglesOfOneAtlasCollide) {
    ASSERT_TRUE(Open());
    // A cursor (left half, opaque) and a button (right half, opaque) of one texture.
    auto atlas = MakeImage(32, 16, Opaque);
    gfx::Texture* t = atlas->GetTexture();
    EXPECT_TRUE(TilesCollide(t, 100, 100, 0, 0, 16, 16, t, 110, 105, 16, 0, 16, 16));
    EXPECT_FALSE(TilesCollide(t, 100, 100, 0, 0, 16, 16, t, 116, 100, 16, 0, 16, 16));
    EXPECT_TRUE(atlas->Lock());
    atlas->Unlock();
    // A rectangle outside its texture cannot be read: no hit; nor one whose
    // corner plus size is past int32.
    EXPECT_FALSE(TilesCollide(t, 0, 0, 30, 0, 8, 8, t, 0, 0, 0, 0, 8, 8));
    EXPECT_FALSE(TilesCollide(t, 0, 0, 8, 0, INT32_MAX, 8, t, 0, 0, 0, 0, 8, 8));
    EXPECT_FALSE(TilesCollide(t, 0, 0, 0, 0, 8, 8, t, 0, 0, 0, 8, 8, INT32_MAX));
}

TEST_F(DeviceTest, TilesOfADxt5TextureAreReadThroughDecodedTexels) {
    ASSERT_TRUE(Open());
    const std::string path = WriteCornerDds(engine);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    gfx::Ref<gfx::Texture> t = LoadTextureFromStream(f, device->GetD3DDevice(), nullptr, nullptr, false);
    std::fclose(f);
    ASSERT_TRUE(t);
    auto cursor = MakeImage(2, 2, Opaque);
    EXPECT_TRUE(TilesCollide(t.Get(), 0, 0, 0, 0, 8, 8, cursor->GetTexture(), 5, 5, 0, 0, 2, 2));
    EXPECT_FALSE(TilesCollide(t.Get(), 0, 0, 0, 0, 8, 8, cursor->GetTexture(), 1, 1, 0, 0, 2, 2));
    // A rectangle that does not lie on block edges is fine too.
    EXPECT_TRUE(TilesCollide(t.Get(), 0, 0, 3, 3, 5, 5, cursor->GetTexture(), 2, 2, 0, 0, 2, 2));
}

// Only 32-bit and block-compressed texels are read: the 16-bit texels of an
// opaque A4R4G4B4 texture (the console's glyph texture is one) read as 32-bit
// pixels would hit, and run past the texture's rows.
TEST_F(DeviceTest, TilesOfA16BitTextureAreNotRead) {
    ASSERT_TRUE(Open());
    gfx::Ref<gfx::Texture> t =
        device->GetD3DDevice()->CreateTexture(8, 8, 1, gfx::UsageNone, gfx::Format::A4R4G4B4, gfx::Pool::Managed);
    ASSERT_TRUE(t);
    gfx::LockedRect lock;
    ASSERT_EQ(t->Level(0)->LockRect(lock, nullptr, 0), gfx::Result::Ok);
    for (int32_t row = 0; row < 8; ++row) std::memset(lock.bits + row * lock.pitch, 0xFF, 16);
    t->Level(0)->UnlockRect();
    auto opaque = MakeImage(8, 8, Opaque);
    EXPECT_FALSE(TilesCollide(t.Get(), 0, 0, 0, 0, 8, 8, opaque->GetTexture(), 0, 0, 0, 0, 8, 8));
    EXPECT_FALSE(TilesCollide(opaque->GetTexture(), 4, 4, 0, 0, 8, 8, t.Get(), 0, 0, 0, 0, 8, 8));
}

TEST_F(DeviceTest, ANullTileHaltsTheGameOnceTheConsoleExists) {
    ASSERT_TRUE(Open());
    auto a = MakeImage(4, 4, Opaque);
    EXPECT_FALSE(TilesCollide(nullptr, 0, 0, 0, 0, 4, 4, a->GetTexture(), 0, 0, 0, 0, 4, 4));  // no console: silent
    engine.CreateConsole();
    ++engine.Game().haltCatchers;
    EXPECT_THROW(TilesCollide(a->GetTexture(), 0, 0, 0, 0, 4, 4, nullptr, 0, 0, 0, 0, 4, 4), HaltSignal);
    --engine.Game().haltCatchers;
    EXPECT_NE(engine.ConsoleLog().find("TilesColide error"), std::string::npos);
    EXPECT_TRUE(engine.Game().halted);
}

}  // namespace
