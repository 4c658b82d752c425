// CD3DGraphicDevice: the sprite draws, text, lines and the pixel-overlap test of images.
#include "devices/d3d_graphic_device.h"

#include "devices/d3d_image.h"
#include "devices/frame_placement.h"
#include "devices/texture_rect.h"
#include "devices/tiles_collide.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace gfx = platform::gfx;

namespace {

// Text is laid out in a rectangle reaching this far right of and below its corner.
constexpr int32_t kTextExtent = 2000;

// A sum of script coordinates, held at the ends of int32 instead of wrapping.
int32_t Clamped(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

// The sprite colour of an alpha: a white tint; only the low 8 bits of the alpha count.
uint32_t SpriteColour(int32_t alpha) { return static_cast<uint32_t>(alpha) << 24 | 0x00FFFFFFu; }

// An engine colour (bytes R, G, B, A) as A << 24 | R << 16 | G << 8 | B.
uint32_t DeviceColour(uint32_t colour) {
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF, a = colour >> 24;
    return gfx::Argb(a, r, g, b);
}

// The source rectangle of a texture draw, cut to the texture's first level.
gfx::Rect SourceOf(gfx::Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    const gfx::Surface* level = texture ? texture->Level(0) : nullptr;
    if (!level) return {};
    return ClipTexelRect(x, y, width, height, level->Desc().width, level->Desc().height);
}

}  // namespace

bool CD3DGraphicDevice::DrawSprite(gfx::Texture* texture, const gfx::Rect* source, const gfx::Matrix& transform,
                                   int32_t alpha) {
    if (!device || !sprite) return false;
    if (!texture) return true;
    // The frame's batch is still open at the first draw: this Begin then fails
    // harmlessly and the End below closes it.
    sprite->Begin(gfx::SpriteAlphaBlend);
    sprite->SetTransform(transform);
    sprite->Draw(texture, source, nullptr, nullptr, SpriteColour(alpha));
    sprite->Flush();
    sprite->End();
    return true;
}

bool CD3DGraphicDevice::DrawImageRotated(VImage* image, int32_t x, int32_t y, int32_t, int32_t, int32_t alpha,
                                         float angle, int32_t pivotX, int32_t pivotY) {
    if (!device || !image) return static_cast<bool>(device);
    int32_t hx = 0, hy = 0;
    image->GetSize(hx, hy);
    const gfx::Matrix m = FramePlacement(1.0f, 1.0f, hx, hy, pivotX, pivotY, angle,
                                         static_cast<float>(int64_t{x} + letterboxX),
                                         static_cast<float>(int64_t{y} + letterboxY));
    return DrawSprite(static_cast<CD3DImage*>(image)->GetTexture(), nullptr, m, alpha);
}

bool CD3DGraphicDevice::DrawImageEx(VImage* image, int32_t x, int32_t y, int32_t, int32_t, float scaleX,
                                    float scaleY, int32_t pivotX, int32_t pivotY, int32_t alpha, float angle, int32_t,
                                    int32_t) {
    if (!device || !image) return static_cast<bool>(device);
    int32_t hx = 0, hy = 0;
    image->GetSize(hx, hy);
    // This draw adds no letterbox offset.
    const gfx::Matrix m = FramePlacement(scaleX, scaleY, hx, hy, pivotX, pivotY, angle, static_cast<float>(x),
                                         static_cast<float>(y));
    return DrawSprite(static_cast<CD3DImage*>(image)->GetTexture(), nullptr, m, alpha);
}

bool CD3DGraphicDevice::DrawTexture(gfx::Texture* texture, int32_t hotspotX, int32_t hotspotY, int32_t srcX,
                                    int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t x, int32_t y, int32_t,
                                    int32_t, int32_t alpha, float angle, int32_t pivotX, int32_t pivotY) {
    gfx::Matrix m = FramePlacement(1.0f, 1.0f, hotspotX, hotspotY, pivotX, pivotY, angle, static_cast<float>(x),
                                   static_cast<float>(y));
    m.m[3][0] += static_cast<float>(letterboxX);
    m.m[3][1] += static_cast<float>(letterboxY);
    const gfx::Rect source = SourceOf(texture, srcX, srcY, srcWidth, srcHeight);
    return DrawSprite(texture, &source, m, alpha);
}

bool CD3DGraphicDevice::DrawTextureEx(gfx::Texture* texture, int32_t hotspotX, int32_t hotspotY, int32_t srcX,
                                      int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t x, int32_t y,
                                      int32_t, int32_t, float scaleX, float scaleY, int32_t pivotX, int32_t pivotY,
                                      int32_t alpha, float angle, int32_t, int32_t) {
    gfx::Matrix m = FramePlacement(scaleX, scaleY, hotspotX, hotspotY, pivotX, pivotY, angle, static_cast<float>(x),
                                   static_cast<float>(y));
    m.m[3][0] += static_cast<float>(letterboxX);
    m.m[3][1] += static_cast<float>(letterboxY);
    const gfx::Rect source = SourceOf(texture, srcX, srcY, srcWidth, srcHeight);
    return DrawSprite(texture, &source, m, alpha);
}

bool CD3DGraphicDevice::DrawTextureMatrix(gfx::Texture* texture, int32_t srcX, int32_t srcY, int32_t srcWidth,
                                          int32_t srcHeight, gfx::Matrix matrix, int32_t alpha) {
    matrix.m[3][0] += static_cast<float>(letterboxX);
    matrix.m[3][1] += static_cast<float>(letterboxY);
    const gfx::Rect source = SourceOf(texture, srcX, srcY, srcWidth, srcHeight);
    return DrawSprite(texture, &source, matrix, alpha);
}

bool CD3DGraphicDevice::DrawText(const char* text, uint32_t colour, int32_t x, int32_t y, int32_t, int32_t) {
    if (!font || !text) return false;
    const gfx::Rect rect{Clamped(int64_t{x} + letterboxX), Clamped(int64_t{y} + letterboxY),
                         Clamped(int64_t{x} + kTextExtent), Clamped(int64_t{y} + kTextExtent)};
    return font->DrawText(text, -1, rect, gfx::kTextLeftTop, DeviceColour(colour)) != 0;
}

void CD3DGraphicDevice::DrawLine(float x1, float y1, float x2, float y2, uint32_t colour) {
    if (!line) return;
    const gfx::Vector2 points[2] = {{x1, y1}, {x2, y2}};
    line->Draw(points, 2, DeviceColour(colour));
}

bool CD3DGraphicDevice::ImagesCollide(VImage* image1, int32_t x1, int32_t y1, VImage* image2, int32_t x2, int32_t y2) {
    if (!image1 || !image2) {
        std::printf("Image 1 %p Image 2 %p", static_cast<void*>(image1), static_cast<void*>(image2));
        std::fflush(stdout);
        return false;
    }
    auto* first = static_cast<CD3DImage*>(image1);
    auto* second = static_cast<CD3DImage*>(image2);
    int32_t ox1 = 0, oy1 = 0, ox2 = 0, oy2 = 0;
    first->GetSize(ox1, oy1);
    second->GetSize(ox2, oy2);
    const int64_t left1 = int64_t{x1} + ox1, top1 = int64_t{y1} + oy1;
    const int64_t left2 = int64_t{x2} + ox2, top2 = int64_t{y2} + oy2;
    PlacedOverlap overlap;
    if (!OverlapOf(left1, top1, first->GetWidth(), first->GetHeight(), left2, top2, second->GetWidth(),
                   second->GetHeight(), overlap))
        return false;
    // Each image is locked once for the whole scan (one image twice: once), and
    // everything locked is unlocked on every way out.
    if (!first->Lock()) return false;
    const bool same = first == second;
    if (!same && !second->Lock()) {
        first->Unlock();
        return false;
    }
    // Pixels beyond an image's locked area read as transparent: each rectangle
    // ends where its readable pixels do.
    const CD3DImage::Readable a = first->LockedPixels(), b = second->LockedPixels();
    const bool hit =
        OverlapOf(left1, top1, std::min(first->GetWidth(), a.columns), std::min(first->GetHeight(), a.rows), left2,
                  top2, std::min(second->GetWidth(), b.columns), std::min(second->GetHeight(), b.rows), overlap) &&
        AlphasMeet({a.bits, a.pitch}, {b.bits, b.pitch}, overlap);
    if (!same) second->Unlock();
    first->Unlock();
    return hit;
}
