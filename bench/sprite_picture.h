// The sprite every drawing benchmark draws, the engine's and the OpenGL
// reference's alike: an opaque disc with a soft rim in a transparent square.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bench_support {

// Texel (x, y) of a w x h sprite, as A8R8G8B8 (alpha 0 texels are black, so
// straight and premultiplied colour agree there).
inline uint32_t SpriteTexel(int x, int y, int w, int h) {
    const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy) * 2.0;
    const double a = std::clamp((1.0 - r) * 12.0, 0.0, 1.0);
    const uint32_t alpha = static_cast<uint32_t>(a * 255.0 + 0.5);
    const uint32_t red = (x * 255 / w) * alpha / 255, green = (y * 255 / h) * alpha / 255, blue = 160 * alpha / 255;
    return alpha << 24 | red << 16 | green << 8 | blue;
}

}  // namespace bench_support
