/*
 * Decides whether two placed texture rectangles meet at a texel with alpha in both, doing the
 * cheap work first. OverlapOf finds the shared part by arithmetic alone; only if there is one are
 * the surfaces checked and locked, and AlphasMeet then walks that part in both. Texels map one to
 * one to placed pixels, so an offset into a placed rectangle is also an offset into its source
 * rectangle.
 */
#include "devices/tiles_collide.h"

#include "core/game.h"
#include "devices/texture_rect.h"
#include "platform/gfx/texture.h"

#include <algorithm>

namespace gfx = platform::gfx;

namespace {

// The formats whose locked texels are walked as 4 bytes with alpha at byte 3; DXT5 is among them
// because the locks ask for decoded texels.
bool Readable(const gfx::Surface* level) {
    const gfx::Format f = level->Desc().format;
    return f == gfx::Format::A8R8G8B8 || f == gfx::Format::X8R8G8B8 || f == gfx::Format::DXT5;
}

}  // namespace

bool OverlapOf(int64_t left1, int64_t top1, int64_t width1, int64_t height1, int64_t left2, int64_t top2,
               int64_t width2, int64_t height2, PlacedOverlap& out) {
    const int64_t right1 = left1 + width1, bottom1 = top1 + height1;
    const int64_t right2 = left2 + width2, bottom2 = top2 + height2;
    const int64_t left = std::max(left1, left2), top = std::max(top1, top2);
    // With x spans 10 to 30 and 25 to 45, left is 25 and width is 30 - 25 = 5, starting 15 into
    // the first and 0 into the second. Separate, touching or negative spans give zero or less.
    const int64_t width = std::min(right1, right2) - left, height = std::min(bottom1, bottom2) - top;
    if (width <= 0 || height <= 0) return false;
    out = {width, height, left - left1, top - top1, left - left2, top - top2};
    return true;
}

bool AlphasMeet(const LockedRows& rows1, const LockedRows& rows2, const PlacedOverlap& o) {
    for (int64_t row = 0; row < o.height; ++row) {
        const uint8_t* p1 = rows1.bits + static_cast<size_t>(o.y1 + row) * rows1.pitch + static_cast<size_t>(o.x1) * 4;
        const uint8_t* p2 = rows2.bits + static_cast<size_t>(o.y2 + row) * rows2.pitch + static_cast<size_t>(o.x2) * 4;
        for (int64_t col = 0; col < o.width; ++col)
            if (p1[col * 4 + 3] > 0 && p2[col * 4 + 3] > 0) return true;
    }
    return false;
}

bool TilesCollide(gfx::Texture* texture1, int32_t x1, int32_t y1, int32_t srcX1, int32_t srcY1, int32_t w1,
                  int32_t h1, gfx::Texture* texture2, int32_t x2, int32_t y2, int32_t srcX2, int32_t srcY2,
                  int32_t w2, int32_t h2) {
    if (!texture1 || !texture2) {
        CGame::Instance().Error("TilesColide error");
        return false;
    }
    PlacedOverlap overlap;
    if (!OverlapOf(x1, y1, w1, h1, x2, y2, w2, h2, overlap)) return false;

    gfx::Surface* level1 = texture1->Level(0);
    gfx::Surface* level2 = texture2->Level(0);
    if (!level1 || !level2 || !Readable(level1) || !Readable(level2)) return false;
    // A rectangle that leaves its texture cannot be read: no hit.
    gfx::Rect rect1, rect2;
    // Past this check both sizes are positive and inside their textures, so the overlap's offsets
    // cannot lead outside the locked texels.
    if (!TexelRectInside(srcX1, srcY1, w1, h1, level1->Desc().width, level1->Desc().height, rect1) ||
        !TexelRectInside(srcX2, srcY2, w2, h2, level2->Desc().width, level2->Desc().height, rect2))
        return false;
    constexpr uint32_t kFlags = gfx::LockReadOnly | gfx::LockDecoded;
    LockedRows a, b;
    gfx::LockedRect lock;
    if (level1 == level2) {
        // One texture (a cursor and a button cut from one atlas): one lock of
        // the rectangle holding both.
        const gfx::Rect both{std::min(rect1.left, rect2.left), std::min(rect1.top, rect2.top),
                             std::max(rect1.right, rect2.right), std::max(rect1.bottom, rect2.bottom)};
        if (level1->LockRect(lock, &both, kFlags) != gfx::Result::Ok) return false;
        a.bits = lock.bits + static_cast<size_t>(rect1.top - both.top) * lock.pitch +
                 static_cast<size_t>(rect1.left - both.left) * 4;
        // With left edges at 10 and 50 the lock starts at 10, so this pointer begins 40 texels, or
        // 160 bytes, into the locked row.
        b.bits = lock.bits + static_cast<size_t>(rect2.top - both.top) * lock.pitch +
                 static_cast<size_t>(rect2.left - both.left) * 4;
        a.pitch = b.pitch = lock.pitch;
    } else {
        if (level1->LockRect(lock, &rect1, kFlags) != gfx::Result::Ok) return false;
        a = {lock.bits, lock.pitch};
        // The lock record is reused, so the first pointer and pitch had to be copied before this;
        // if this lock fails, the first must still be released.
        if (level2->LockRect(lock, &rect2, kFlags) != gfx::Result::Ok) {
            level1->UnlockRect();
            return false;
        }
        b = {lock.bits, lock.pitch};
    }
    const bool hit = AlphasMeet(a, b, overlap);
    level1->UnlockRect();
    if (level2 != level1) level2->UnlockRect();
    return hit;
}
