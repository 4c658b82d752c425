// The layer's compositing into render targets. Sprite draws are prepared when
// they are issued and queued; a flush composites the queue in horizontal bands
// of the target that the worker pool shares out, each band running every queued
// draw in order over its own rows. Every pixel comes out the same however the
// target is split, so frames are bit-identical with one thread or many. Fills
// and glyph masks are drawn at once (pixman).
#pragma once

#include "platform/gfx/types.h"

#include <cstdint>
#include <memory>

namespace platform::gfx::detail {

// A render target's premultiplied A8R8G8B8 pixels and the part that may change.
struct Target {
    uint32_t* pixels = nullptr;
    uint32_t stride = 0;  // pixels a row
    Rect clip;
};

// One textured quad: the source rectangle of a premultiplied level, placed on
// the target by screen = (u, v) * [m00 m01; m10 m11] + (tx, ty), where (u, v)
// counts texels from the source rectangle's top-left corner (texel centres at
// +0.5). Unscaled draws at whole pixels copy texels one to one; any other
// placement samples bilinearly (edges clamped when axis-aligned, fading out
// over half a texel when turned).
struct SpriteQuad {
    const uint32_t* pixels = nullptr;
    uint32_t stride = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    Rect source;
    double m00 = 1, m01 = 0, m10 = 0, m11 = 1, tx = 0, ty = 0;
    uint8_t alpha = 255;  // multiplies every texel (a mask)
    bool blend = true;    // source-over; false replaces the pixels
};

// Draws queued for one target. The source pixels of every queued draw must stay
// as they are until the flush.
class DrawQueue {
public:
    DrawQueue();
    ~DrawQueue();
    DrawQueue(const DrawQueue&) = delete;
    DrawQueue& operator=(const DrawQueue&) = delete;

    // Queues a draw for `target` (a different target flushes what is queued first).
    void Add(const Target& target, const SpriteQuad& quad);
    void Flush();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes `argb` unchanged into the rectangle (clipped to the target).
void Fill(const Target& target, const Rect& rect, uint32_t argb);
// Source-over of a premultiplied colour through an 8-bit coverage mask whose top-left
// lands at (x, y); `maskStride` in bytes, a multiple of 4.
void DrawCoverage(const Target& target, int32_t x, int32_t y, const uint8_t* mask, uint32_t width,
                  uint32_t height, uint32_t maskStride, uint32_t premultipliedColour);

}  // namespace platform::gfx::detail
