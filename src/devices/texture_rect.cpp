/*
 * Fits texel rectangles to a surface, either by cutting them down or by refusing those that stick
 * out. Sums are made in 64 bits, so a position plus a size cannot wrap.
 */
#include "devices/texture_rect.h"

#include <algorithm>
#include <limits>

namespace gfx = platform::gfx;

namespace {

// A surface side as a bound that every int32 rectangle side can be compared with.
int64_t Side(uint32_t side) { return std::min<int64_t>(side, std::numeric_limits<int32_t>::max()); }

}  // namespace

gfx::Rect ClipTexelRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t surfaceWidth,
                        uint32_t surfaceHeight) {
    // With x = -10, width = 30 and a surface 64 wide, left is 0 and right is 20.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min(int64_t{x} + width, Side(surfaceWidth));
    const int64_t bottom = std::min(int64_t{y} + height, Side(surfaceHeight));
    if (right <= left || bottom <= top) return {};
    // Every side now lies between 0 and the surface's side.
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
            static_cast<int32_t>(bottom)};
}

bool TexelRectInside(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t surfaceWidth,
                     uint32_t surfaceHeight, gfx::Rect& out) {
    const int64_t right = int64_t{x} + width, bottom = int64_t{y} + height;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || right > Side(surfaceWidth) || bottom > Side(surfaceHeight))
        return false;
    // Written only on success; the bounds checked above make both narrowing casts lossless.
    out = {x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
    return true;
}
