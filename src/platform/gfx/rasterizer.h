// Triangle lists for Device::DrawPrimitive: pixel centres inside a triangle
// (top-left rule on its edges) take the texture-stage result of the
// interpolated colour and texture coordinates, go through the alpha test and
// the blend states, and are written under the colour write mask. Also the
// one-pixel lines of wireframe fill and of the line drawer.
#pragma once

#include "platform/gfx/compositor.h"
#include "platform/gfx/device.h"

#include <cstdint>

namespace platform::gfx::detail {

struct RasterVertex {
    double x = 0, y = 0;  // screen position, pixel centres at +0.5
    double rhw = 1;       // 1 / w, for perspective-correct interpolation
    uint32_t argb = 0xFFFFFFFFu;
    double u = 0, v = 0;
};

// The textures of the stages, already made drawable (null: none).
struct RasterTextures {
    const uint32_t* pixels[kStages] = {};
    uint32_t stride[kStages] = {};
    uint32_t width[kStages] = {};
    uint32_t height[kStages] = {};
};

void DrawTriangles(const Target& target, const DeviceStates& states, const RasterTextures& textures,
                   const RasterVertex* vertices, uint32_t triangles);

// A one-pixel line from (x1, y1) to (x2, y2) in a straight A R G B colour,
// blended source-over; both end pixels are drawn.
void DrawLinePixels(const Target& target, double x1, double y1, double x2, double y2, uint32_t argb);

}  // namespace platform::gfx::detail
