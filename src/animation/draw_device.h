// The sprite draws the draw pass asks of the graphics device, in the device's
// argument order: a rectangle of an atlas texture, or a whole image, placed so
// that the frame's pivot lands at the position, scaled and turned about it.
#pragma once

#include <cstdint>

class TextureHolder;
class VImage;

namespace draw_device {

struct TextureRect {
    int32_t hotspotX, hotspotY;
    int32_t x, y, width, height;
};

struct Placement {
    int32_t x, y;          // where the pivot lands
    int32_t pivotX, pivotY;
    float scaleX, scaleY;
    float rotation;        // degrees
    int32_t alpha;
};

// Unscaled draws (scale mode 0) and scaled ones (scale modes 1 to 3).
void DrawTexture(const TextureHolder& texture, const TextureRect& rect, const Placement& at);
void DrawTextureEx(const TextureHolder& texture, const TextureRect& rect, const Placement& at);
void DrawImageRotated(VImage& image, const Placement& at);
void DrawImageEx(VImage& image, const Placement& at);

}  // namespace draw_device
