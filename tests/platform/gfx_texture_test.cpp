/*
 * Tests how textures and surfaces store, lock and decode their texels. Writes go through LockRect
 * and UnlockRect; a DXT5 level is written as 16-byte blocks and can be read back as decoded
 * texels. Drawing reads through DrawPixels, which keeps handing out the earlier copy while a level
 * is locked for writing and picks up the new texels after the unlock. The last test feeds
 * hand-made blocks straight to the decoder.
 */
#include "platform/gfx/texture.h"

#include "platform/gfx/dxt.h"
#include "gfx_test_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

namespace gfx = platform::gfx;
using gfx::Format;
using gfx::LockedRect;
using gfx::Pool;
using gfx::Rect;
using gfx::Result;

// A level count of 0 asks for the full chain: the width goes 256, 128 and so on to 1 in nine
// levels, while the height reaches 1 at level 7 and stays there.
TEST(GfxTexture, LevelsHalveDownToOneTexelAndDxt5LevelsHoldWholeBlocks) {
    auto chain = gfx::Texture::Create(256, 128, 0, gfx::UsageNone, Format::A8R8G8B8, Pool::Managed);
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->LevelCount(), 9u);
    gfx::SurfaceDesc d;
    ASSERT_EQ(chain->GetLevelDesc(8, d), Result::Ok);
    EXPECT_EQ(d.width, 1u);
    EXPECT_EQ(d.height, 1u);
    ASSERT_EQ(chain->GetLevelDesc(7, d), Result::Ok);
    EXPECT_EQ(d.width, 2u);
    EXPECT_EQ(d.height, 1u);

    // 100 x 60: levels 50 x 30 (13 x 8 blocks) and 25 x 15 (7 x 4 blocks).
    auto dxt = gfx::Texture::Create(100, 60, 3, gfx::UsageNone, Format::DXT5, Pool::Managed);
    ASSERT_TRUE(dxt);
    const struct {
        uint32_t level, pitch;
    } cases[] = {{0, 25 * 16}, {1, 13 * 16}, {2, 7 * 16}};
    // For DXT5 the pitch is the bytes in one row of blocks, with partial blocks rounded up: 50
    // texels need 13 blocks, so 208 bytes.
    for (const auto& c : cases) {
        LockedRect lock;
        ASSERT_EQ(dxt->LockRect(c.level, lock, nullptr, gfx::LockNone), Result::Ok);
        EXPECT_EQ(lock.pitch, static_cast<int32_t>(c.pitch)) << "level " << c.level;
        EXPECT_EQ(dxt->UnlockRect(c.level), Result::Ok);
    }
}

TEST(GfxTexture, CreationRefusesWhatDoesNotFitTogether) {
    // In order: a zero side, a side over 8192, six levels where 16 x 16 has five, a render target
    // in the managed pool, a DXT5 render target, a dynamic texture in the managed pool, and a
    // depth format.
    const struct {
        uint32_t width, height, levels, usage;
        Format format;
        Pool pool;
    } cases[] = {
        {0, 16, 1, gfx::UsageNone, Format::A8R8G8B8, Pool::Managed},
        {8193, 16, 1, gfx::UsageNone, Format::A8R8G8B8, Pool::Managed},
        {16, 16, 6, gfx::UsageNone, Format::A8R8G8B8, Pool::Managed},
        {16, 16, 1, gfx::UsageRenderTarget, Format::A8R8G8B8, Pool::Managed},
        {16, 16, 1, gfx::UsageRenderTarget, Format::DXT5, Pool::Default},
        {16, 16, 1, gfx::UsageDynamic, Format::A8R8G8B8, Pool::Managed},
        {16, 16, 1, gfx::UsageNone, Format::D16, Pool::Managed},
    };
    for (const auto& c : cases) {
        // Starts as Ok, so a refusal that forgets to report its reason fails the check below.
        Result why = Result::Ok;
        EXPECT_FALSE(gfx::Texture::Create(c.width, c.height, c.levels, c.usage, c.format, c.pool, &why))
            << c.width << "x" << c.height << " levels " << c.levels;
        EXPECT_NE(why, Result::Ok);
    }
    EXPECT_TRUE(gfx::Texture::Create(8192, 1, 1, gfx::UsageNone, Format::A8R8G8B8, Pool::Managed));
}

TEST(GfxTexture, ALockedLevelRefusesASecondLockAndNewTexelsAreTransparentBlack) {
    auto t = gfx::Texture::Create(8, 8, 1, gfx::UsageNone, Format::A8R8G8B8, Pool::Managed);
    ASSERT_TRUE(t);
    LockedRect whole, again;
    ASSERT_EQ(t->LockRect(0, whole, nullptr, gfx::LockNone), Result::Ok);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(reinterpret_cast<uint32_t*>(whole.bits + y * whole.pitch)[x], 0u);
    EXPECT_EQ(t->LockRect(0, again, nullptr, gfx::LockNone), Result::InvalidCall);
    EXPECT_EQ(again.bits, nullptr);
    EXPECT_EQ(t->UnlockRect(0), Result::Ok);
    EXPECT_EQ(t->UnlockRect(0), Result::InvalidCall);

    // A rectangle lock points at the rectangle's first texel.
    const Rect r{2, 3, 5, 7};
    LockedRect part;
    ASSERT_EQ(t->LockRect(0, part, &r, gfx::LockNone), Result::Ok);
    // Three rows down plus two texels of 4 bytes. Comparing with the address from the earlier lock
    // also requires that the storage has not moved.
    EXPECT_EQ(part.bits, whole.bits + 3 * whole.pitch + 2 * 4);
    t->UnlockRect(0);
    // The right edge, 9, passes the width of 8; such a rectangle is refused, not cut to fit.
    const Rect outside{6, 6, 9, 8};
    EXPECT_EQ(t->LockRect(0, part, &outside, gfx::LockNone), Result::InvalidCall);
}

TEST(GfxTexture, Dxt5RectanglesLieOnBlocksUnlessDecoded) {
    auto t = gfx::Texture::Create(8, 8, 1, gfx::UsageNone, Format::DXT5, Pool::Managed);
    ASSERT_TRUE(t);
    LockedRect lock;
    ASSERT_EQ(t->LockRect(0, lock, nullptr, gfx::LockNone), Result::Ok);
    // Block 1 (top right): alpha 200 everywhere (end points 200, 200), colour white.
    uint8_t* block = lock.bits + 16;
    // Zeroed index bits make all 16 texels pick the first end point. Bytes 0 and 1 are the alpha
    // end points and bytes 8 to 11 the two colours, so only those need values.
    std::memset(block, 0, 16);
    block[0] = block[1] = 200;
    block[8] = block[9] = block[10] = block[11] = 0xFF;
    t->UnlockRect(0);

    const Rect unaligned{1, 0, 4, 4};
    EXPECT_EQ(t->LockRect(0, lock, &unaligned, gfx::LockNone), Result::InvalidCall);
    const Rect corner{3, 1, 6, 3};
    ASSERT_EQ(t->LockRect(0, lock, &corner, gfx::LockDecoded), Result::Ok);
    // With no decoded copy of the whole level yet, the rectangle comes back tightly packed, 3
    // texels to a row. Callers must step by the returned pitch, which differs once such a copy
    // exists.
    EXPECT_EQ(lock.pitch, 3 * 4);
    const uint32_t* row = reinterpret_cast<const uint32_t*>(lock.bits);
    EXPECT_EQ(row[0], 0u);            // texel (3, 1): block 0, transparent black
    EXPECT_EQ(row[1], 0xC8FFFFFFu);   // texel (4, 1): block 1
    t->UnlockRect(0);
}

// A depth surface holds no texels: every way to reach them refuses it.
TEST(GfxTexture, ADepthSurfaceRefusesEveryTexelAccess) {
    auto depth = gfx::Surface::Create({Format::D16, gfx::UsageNone, Pool::Default, gfx::kMaxTextureSide,
                                       gfx::kMaxTextureSide});
    ASSERT_TRUE(depth);
    LockedRect lock;
    EXPECT_EQ(depth->LockRect(lock, nullptr, gfx::LockNone), Result::InvalidCall);
    EXPECT_EQ(depth->LockRect(lock, nullptr, gfx::LockReadOnly | gfx::LockDecoded), Result::InvalidCall);
    EXPECT_EQ(lock.bits, nullptr);
    uint32_t pixels[4] = {};
    const Rect corner{0, 0, 2, 2};
    EXPECT_FALSE(depth->ReadArgb(corner, pixels, 2));
    EXPECT_FALSE(depth->WriteArgb(corner, pixels, 2));
    uint32_t stride = 0;
    EXPECT_EQ(depth->DrawPixels(stride), nullptr);
}

// Reading a whole DXT5 level decoded again and again decodes it once; written
// blocks are decoded anew.
TEST(GfxTexture, AWholeDecodedDxt5LevelIsDecodedOnceUntilItsBlocksChange) {
    auto t = gfx::Texture::Create(8, 8, 1, gfx::UsageNone, Format::DXT5, Pool::Managed);
    ASSERT_TRUE(t);
    auto setBlockOneAlpha = [&](uint8_t alpha) {
        LockedRect blocks;
        ASSERT_EQ(t->LockRect(0, blocks, nullptr, gfx::LockNone), Result::Ok);
        uint8_t* block = blocks.bits + 16;  // block 1 (top right), colour white
        std::memset(block, 0, 16);
        block[0] = block[1] = alpha;
        block[8] = block[9] = block[10] = block[11] = 0xFF;
        t->UnlockRect(0);
    };
    auto texel = [](const LockedRect& lock, int x, int y) {
        return reinterpret_cast<const uint32_t*>(lock.bits + y * lock.pitch)[x];
    };
    setBlockOneAlpha(200);
    LockedRect first;
    ASSERT_EQ(t->LockRect(0, first, nullptr, gfx::LockDecoded), Result::Ok);
    EXPECT_EQ(first.pitch, 8 * 4);
    EXPECT_EQ(texel(first, 4, 1), 0xC8FFFFFFu);
    EXPECT_EQ(texel(first, 3, 1), 0u);
    t->UnlockRect(0);

    // The same decoded texels again, for the level and for a rectangle of it.
    LockedRect again;
    ASSERT_EQ(t->LockRect(0, again, nullptr, gfx::LockDecoded), Result::Ok);
    // An equal address is the sign that the earlier decoded copy was reused.
    EXPECT_EQ(again.bits, first.bits);
    t->UnlockRect(0);
    const Rect corner{3, 1, 6, 3};
    ASSERT_EQ(t->LockRect(0, again, &corner, gfx::LockDecoded), Result::Ok);
    // The rectangle now points into the level's copy, 32 + 12 = 44 bytes in, and so takes the full
    // level's pitch of 32.
    EXPECT_EQ(again.bits, first.bits + 1 * first.pitch + 3 * 4);
    EXPECT_EQ(again.pitch, first.pitch);
    EXPECT_EQ(texel(again, 1, 0), 0xC8FFFFFFu);  // texel (4, 1)
    t->UnlockRect(0);

    // A decoded lock is read-only: it leaves the blocks and the copy as they are.
    uint32_t drawStride = 0;
    ASSERT_NE(t->Level(0)->DrawPixels(drawStride), nullptr);
    EXPECT_FALSE(t->Level(0)->ChangedSinceDrawCopy());

    // Writing through a plain lock must retire the decoded copy for both the whole level and the
    // rectangle; 100 is 0x64.
    setBlockOneAlpha(100);
    ASSERT_EQ(t->LockRect(0, again, nullptr, gfx::LockDecoded), Result::Ok);
    EXPECT_EQ(texel(again, 4, 1), 0x64FFFFFFu);
    t->UnlockRect(0);
    ASSERT_EQ(t->LockRect(0, again, &corner, gfx::LockDecoded), Result::Ok);
    EXPECT_EQ(texel(again, 1, 0), 0x64FFFFFFu);
    t->UnlockRect(0);
}

TEST(GfxTexture, DrawingUsesTheTexelsAsTheyWereBeforeAnotherThreadsLock) {
    auto t = gfx_test::MakeTexture(4, 4, [](uint32_t, uint32_t) { return 0xFF0000FFu; }, Format::X8R8G8B8);
    ASSERT_TRUE(t);
    uint32_t stride = 0;
    ASSERT_NE(t->Level(0)->DrawPixels(stride), nullptr);
    LockedRect lock;
    std::thread writer([&] {
        ASSERT_EQ(t->LockRect(0, lock, nullptr, gfx::LockNone), Result::Ok);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) reinterpret_cast<uint32_t*>(lock.bits + y * lock.pitch)[x] = 0x0000FF00u;
    });
    // Joining orders the writer's stores before the reads below. The thread ends without
    // unlocking, so the level is still locked, with its new texels written but not yet visible to
    // drawing.
    writer.join();
    // Still locked: the previous copy is drawn.
    EXPECT_EQ(t->Level(0)->DrawPixels(stride)[0], 0xFF0000FFu);
    // Unlocking from this thread works although the writer took the lock.
    t->UnlockRect(0);
    // X8 texels draw opaque whatever their fourth byte holds.
    EXPECT_EQ(t->Level(0)->DrawPixels(stride)[0], 0xFF00FF00u);
}

TEST(GfxDxt, Dxt1TransparentModeAndDxt5AlphaRamp) {
    uint8_t texels[64];
    // DXT1 with c0 <= c1: index 3 is transparent black, index 2 the mean.
    const uint8_t dxt1[8] = {0x00, 0x00, 0x1F, 0x00, 0b11100100, 0, 0, 0};  // c0 black, c1 blue; indices 0,1,2,3
    // Indices take two bits a texel, lowest bits first, so 0b11100100 reads as 0, 1, 2, 3. Decoded
    // texels are 4 bytes in the order blue, green, red, alpha, which the offsets below rely on.
    gfx::DecodeBlock(gfx::BlockFormat::Dxt1, dxt1, texels);
    EXPECT_EQ(texels[4 * 1 + 0], 255);  // texel 1: blue
    EXPECT_EQ(texels[4 * 2 + 0], 127);  // texel 2: half blue
    EXPECT_EQ(texels[4 * 2 + 3], 255);
    EXPECT_EQ(texels[4 * 3 + 3], 0);    // texel 3: transparent
    // DXT5 with a0 > a1: eight steps from a0 to a1.
    uint8_t dxt5[16] = {255, 0};
    // Alpha indices take three bits a texel, lowest first. These add up to 0xE88, which the loop
    // stores low byte first as 0x88, 0x0E and zeros in bytes 2 to 7, after the two end points.
    const uint64_t indices = 0 | 1ull << 3 | 2ull << 6 | 7ull << 9;  // texels 0..3 take alphas 0, 1, 2 and 7
    for (int i = 0; i < 6; ++i) dxt5[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
    gfx::DecodeBlock(gfx::BlockFormat::Dxt5, dxt5, texels);
    EXPECT_EQ(texels[3], 255);
    EXPECT_EQ(texels[7], 0);
    // The division drops the fraction: 1530 / 7 is 218.57 and gives 218, and 255 / 7 gives 36.
    EXPECT_EQ(texels[11], 218);  // (6 * 255 + 1 * 0) / 7
    EXPECT_EQ(texels[15], 36);   // (1 * 255 + 6 * 0) / 7
}

}  // namespace
