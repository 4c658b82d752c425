// Rectangles of texels that scripts and data give as a corner and a size:
// worked out in 64 bits, so that no sum can wrap around into a rectangle that
// looks as if it lay inside the texture.
#pragma once

#include "platform/gfx/types.h"

#include <cstdint>

// The rectangle (x, y, width, height) cut to a surface of surfaceWidth x
// surfaceHeight; all zero when nothing of it is left.
platform::gfx::Rect ClipTexelRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t surfaceWidth,
                                  uint32_t surfaceHeight);

// Whether the rectangle (x, y, width, height) is not empty and lies wholly
// inside the surface; `out` receives it when it does.
bool TexelRectInside(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t surfaceWidth,
                     uint32_t surfaceHeight, platform::gfx::Rect& out);
