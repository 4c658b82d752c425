// TilesCollide: whether two placed rectangles of textures have a pixel where
// both are not fully transparent (the button check's pixel test); and the
// overlap test it shares with the graphics device's ImagesCollide.
#pragma once

#include <cstdint>

namespace platform::gfx {
class Texture;
}

// Rectangle i is (srcXi, srcYi, wi, hi) of texture i placed at (xi, yi). A
// null texture is the fatal error "TilesColide error". Two rectangles of one
// texture are read under one lock; block-compressed textures through decoded
// texels.
bool TilesCollide(platform::gfx::Texture* texture1, int32_t x1, int32_t y1, int32_t srcX1, int32_t srcY1,
                  int32_t w1, int32_t h1, platform::gfx::Texture* texture2, int32_t x2, int32_t y2, int32_t srcX2,
                  int32_t srcY2, int32_t w2, int32_t h2);

// The part two placed rectangles share: its size and where it starts inside
// each of them.
struct PlacedOverlap {
    int64_t width = 0;
    int64_t height = 0;
    int64_t x1 = 0, y1 = 0;
    int64_t x2 = 0, y2 = 0;
};

// False when rectangle 1 (left1, top1, width1, height1) and rectangle 2 share
// no pixel (touching rectangles share none).
bool OverlapOf(int64_t left1, int64_t top1, int64_t width1, int64_t height1, int64_t left2, int64_t top2,
               int64_t width2, int64_t height2, PlacedOverlap& out);

// Rows of locked A8R8G8B8 texels: the first texel of a rectangle and the bytes
// from one row to the next.
struct LockedRows {
    const uint8_t* bits = nullptr;
    int32_t pitch = 0;
};

// Whether a pixel of the overlap has an alpha above zero in both rectangles,
// whose rows `rows1` and `rows2` hold.
bool AlphasMeet(const LockedRows& rows1, const LockedRows& rows2, const PlacedOverlap& overlap);
