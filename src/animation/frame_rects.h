// FrameRects: the texture rectangles that show one frame of an animation, one
// per image drawn (one without a sheet, one per sheet column that shows an
// image), placed at the animation's position less its pivot, neither scaled
// nor turned. The button check's pixel test lays the cursor's over them.
#pragma once

#include <cstdint>
#include <vector>

class CAnimation;
namespace platform::gfx {
class Texture;
}

struct FrameRect {
    platform::gfx::Texture* texture = nullptr;  // null when the frame has none (a fatal report when tested)
    int32_t x = 0, y = 0;    // the animation's x - pivotX, y - pivotY
    int32_t hx = 0, hy = 0;  // atlas frames: the record's hotspot; images: the offset pair
    int32_t srcX = 0, srcY = 0;
    int32_t width = 0, height = 0;
};

class FrameRects {
public:
    // No rectangles.
    FrameRects() = default;
    // The rectangles of `frame` (-1: the animation's currentFrame; a sheet
    // row with a sheet). A sheet cell naming a frame the file does not have is
    // reported through CGame::Error; the rectangles built so far stay.
    FrameRects(const CAnimation& animation, int32_t frame);

    // Whether a rectangle of this list and one of the other's overlap in a
    // pixel where both have alpha, by TilesCollide; this list's rectangles in
    // the outer loop, and the first overlap ends the test.
    bool Intersects(const FrameRects& other) const;

    std::vector<FrameRect> rects;
};
