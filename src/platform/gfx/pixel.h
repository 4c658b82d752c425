// Per-pixel arithmetic shared by the layer's drawing and copying code, with the
// rounding the compositor uses (x * a / 255 rounded to nearest).
#pragma once

#include "platform/gfx/types.h"

#include <cstdint>

namespace platform::gfx {

// x * a / 255, rounded, for bytes.
constexpr uint32_t MulByte(uint32_t x, uint32_t a) {
    const uint32_t t = x * a + 0x80;
    return ((t >> 8) + t) >> 8;
}

// A channel on the byte scale (0 to 255) as a byte, rounded to nearest in the
// argument's own floating type; NaN and values below 0 give 0, values above
// 255 give 255.
template <class F>
constexpr uint32_t ToByte(F v) {
    if (!(v > F(0))) return 0;
    if (v >= F(255)) return 255;
    return static_cast<uint32_t>(v + F(0.5));
}

// A straight A8R8G8B8 colour premultiplied by its alpha.
constexpr uint32_t Premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    return a << 24 | MulByte((argb >> 16) & 0xFF, a) << 16 | MulByte((argb >> 8) & 0xFF, a) << 8 |
           MulByte(argb & 0xFF, a);
}

// A straight A8R8G8B8 texel made ready to draw: premultiplied, and cleared when
// the alpha test drops it.
constexpr uint32_t PremultiplyForDrawing(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a < kAlphaTestReference) return 0;
    return a == 255 ? argb : Premultiply(argb);
}

// A 16-bit A4R4G4B4 texel as A8R8G8B8 (each nibble n becomes n * 17).
constexpr uint32_t Expand4444(uint16_t t) {
    const uint32_t a = (t >> 12) & 15, r = (t >> 8) & 15, g = (t >> 4) & 15, b = t & 15;
    return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
}

}  // namespace platform::gfx

namespace platform::gfx {

// Source-over of a premultiplied pixel onto another, with saturation.
constexpr uint32_t Over(uint32_t dst, uint32_t src) {
    const uint32_t inverse = 255 - (src >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = ((src >> shift) & 0xFF) + MulByte((dst >> shift) & 0xFF, inverse);
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

}  // namespace platform::gfx
