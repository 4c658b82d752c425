#include "devices/tiles_collide.h"

#include "core/game.h"
#include "devices/texture_rect.h"
#include "platform/gfx/texture.h"

#include <algorithm>

namespace gfx = platform::gfx;

namespace {

// A locked rectangle of a level: its first texel and the bytes between rows.
struct Locked {
    const uint8_t* bits = nullptr;
    int32_t pitch = 0;
};

bool Readable(const gfx::Surface* level) {
    const gfx::Format f = level->Desc().format;
    return f == gfx::Format::A8R8G8B8 || f == gfx::Format::X8R8G8B8 || f == gfx::Format::DXT5;
}

}  // namespace

bool TilesCollide(gfx::Texture* texture1, int32_t x1, int32_t y1, int32_t srcX1, int32_t srcY1, int32_t w1,
                  int32_t h1, gfx::Texture* texture2, int32_t x2, int32_t y2, int32_t srcX2, int32_t srcY2,
                  int32_t w2, int32_t h2) {
    if (!texture1 || !texture2) {
        CGame::Instance().Error("TilesColide error");
        return false;
    }
    const int64_t left1 = x1, top1 = y1, right1 = left1 + w1, bottom1 = top1 + h1;
    const int64_t left2 = x2, top2 = y2, right2 = left2 + w2, bottom2 = top2 + h2;
    // Touching rectangles pass here and end with an empty intersection below.
    if (bottom1 < top2 || top1 > bottom2 || right1 < left2 || left1 > right2) return false;
    const int64_t left = std::max(left1, left2), top = std::max(top1, top2);
    const int64_t width = std::min(right1, right2) - left, height = std::min(bottom1, bottom2) - top;
    if (width <= 0 || height <= 0) return false;
    const int64_t offX1 = left - left1, offY1 = top - top1, offX2 = left - left2, offY2 = top - top2;

    gfx::Surface* level1 = texture1->Level(0);
    gfx::Surface* level2 = texture2->Level(0);
    if (!level1 || !level2 || !Readable(level1) || !Readable(level2)) return false;
    // A rectangle that leaves its texture cannot be read: no hit.
    gfx::Rect rect1, rect2;
    if (!TexelRectInside(srcX1, srcY1, w1, h1, level1->Desc().width, level1->Desc().height, rect1) ||
        !TexelRectInside(srcX2, srcY2, w2, h2, level2->Desc().width, level2->Desc().height, rect2))
        return false;
    constexpr uint32_t kFlags = gfx::LockReadOnly | gfx::LockDecoded;
    Locked a, b;
    gfx::LockedRect lock;
    if (level1 == level2) {
        // One texture (a cursor and a button cut from one atlas): one lock of
        // the rectangle holding both.
        const gfx::Rect both{std::min(rect1.left, rect2.left), std::min(rect1.top, rect2.top),
                             std::max(rect1.right, rect2.right), std::max(rect1.bottom, rect2.bottom)};
        if (level1->LockRect(lock, &both, kFlags) != gfx::Result::Ok) return false;
        a.bits = lock.bits + static_cast<size_t>(rect1.top - both.top) * lock.pitch +
                 static_cast<size_t>(rect1.left - both.left) * 4;
        b.bits = lock.bits + static_cast<size_t>(rect2.top - both.top) * lock.pitch +
                 static_cast<size_t>(rect2.left - both.left) * 4;
        a.pitch = b.pitch = lock.pitch;
    } else {
        if (level1->LockRect(lock, &rect1, kFlags) != gfx::Result::Ok) return false;
        a = {lock.bits, lock.pitch};
        if (level2->LockRect(lock, &rect2, kFlags) != gfx::Result::Ok) {
            level1->UnlockRect();
            return false;
        }
        b = {lock.bits, lock.pitch};
    }
    bool hit = false;
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* p1 = a.bits + static_cast<size_t>(offY1 + row) * a.pitch + static_cast<size_t>(offX1) * 4;
        const uint8_t* p2 = b.bits + static_cast<size_t>(offY2 + row) * b.pitch + static_cast<size_t>(offX2) * 4;
        // A hit ends only the row; the result stays true.
        for (int64_t col = 0; col < width; ++col) {
            if (p1[col * 4 + 3] > 0 && p2[col * 4 + 3] > 0) {
                hit = true;
                break;
            }
        }
    }
    level1->UnlockRect();
    if (level2 != level1) level2->UnlockRect();
    return hit;
}
