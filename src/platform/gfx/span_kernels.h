// The compositor's inner loops for one row of pixels (premultiplied A8R8G8B8):
// source-over and replace of texels masked by a constant alpha, with the
// rounding pixman uses (x * a / 255 rounded, saturating adds), and the
// bilinear sampling of turned and scaled sources. A bilinear sample is
// Lerp(Lerp(tl, tr, wx), Lerp(bl, br, wx), wy) with 8-bit weights and
// Lerp(a, b, w) = (a (256 - w) + b w + 128) / 256 per byte. The vectorised
// versions give the same bytes as the plain ones, so every machine draws the
// same frames.
#pragma once

#include <cstdint>

namespace platform::gfx::detail {

// dst[i] = (src[i] x alpha) over dst[i], for n pixels.
void OverRow(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t alpha);
// dst[i] = src[i] x alpha.
void ReplaceRow(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t alpha);

// A source rectangle sampled at 16.16 fixed-point texel coordinates: texel
// (i, j) covers [i, i + 1) x [j, j + 1); outside the rectangle is transparent.
struct TurnedSource {
    const uint32_t* pixels = nullptr;  // the rectangle's first texel
    uint32_t stride = 0;               // pixels a row
    int32_t width = 0;
    int32_t height = 0;
};

// Samples n pixels bilinearly, starting at (u, v) and stepping (du, dv) from one
// pixel to the next, and writes them over (or into) dst, masked by alpha.
void TurnedRow(uint32_t* dst, int32_t n, const TurnedSource& source, int64_t u, int64_t v, int64_t du, int64_t dv,
               uint32_t alpha, bool blend);

// One source row sampled along x for a scaled draw: out[c] is
// Lerp(row[first[c]], row[second[c]], weight[c]) (weights 0 to 255).
void SampleRow(uint32_t* out, const uint32_t* row, const int32_t* first, const int32_t* second,
               const uint32_t* weight, int32_t n);
// Two sampled rows combined along y, Lerp(upper[c], lower[c], weight), masked
// by alpha and written over (or into) dst.
void BlendRows(uint32_t* dst, const uint32_t* upper, const uint32_t* lower, int32_t n, uint32_t weight,
               uint32_t alpha, bool blend);

// Which versions run (for the benchmarks and tests): false forces the plain loops.
void UseVectorKernels(bool use);

}  // namespace platform::gfx::detail
