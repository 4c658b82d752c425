// TilesCollide: whether two placed rectangles of textures have a pixel where
// both are not fully transparent (the button check's pixel test).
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
