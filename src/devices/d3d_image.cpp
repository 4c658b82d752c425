/*
 * Holds a picture in the first level of one texture and gives the processor access to its pixels.
 * Loading or creating an image replaces the texture and records two sizes: that of the picture and
 * that of the area. Pixel access goes through a lock, which publishes the memory, row pitch and
 * locked size that the other methods read. The single-pixel calls and the bulk read rely on a lock
 * the caller already holds, while the blits and the recolouring take and drop their own, so they
 * do nothing to an image that is still locked.
 */
#include "devices/d3d_image.h"

#include "devices/published_device.h"
#include "devices/texture_loader.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image_file.h"
#include "platform/gfx/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace gfx = platform::gfx;

namespace {

// A scaled size, truncated toward zero; NaN and values outside int32 give 0.
int32_t ScaledSide(int32_t side, double scale) {
    const double v = side * scale;
    // Written as a negated in-range test because NaN fails every comparison and so lands here too;
    // casting a value outside int32 would be undefined. A side of 5 at scale 0.5 gives 2.5 and
    // passes, then truncates to 2.
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    return static_cast<int32_t>(v);
}

}  // namespace

// The old texture is dropped first, so after a failed load the image has no texture while its size
// fields keep their earlier values.
bool CD3DImage::LoadFromFile(const std::string& path) {
    texture.Reset();
    // The texture is the picture's power-of-two size with the picture unscaled
    // at its top-left; the rest stays transparent black.
    gfx::TextureFileOptions options;
    options.filter = gfx::Filter::None;
    gfx::ImageInfo info;
    gfx::Ref<gfx::Texture> loaded;
    if (gfx::CreateTextureFromFile(PublishedDevice(), path, options, loaded, &info) != gfx::Result::Ok) return false;
    texture = loaded;
    width = static_cast<int32_t>(info.width);
    height = static_cast<int32_t>(info.height);
    // The area is the whole texture, the picture only its top-left part: a 100 by 60 picture has
    // an area of 128 by 64.
    areaWidth = static_cast<int32_t>(gfx::PowerOfTwo(width));
    areaHeight = static_cast<int32_t>(gfx::PowerOfTwo(height));
    return static_cast<bool>(texture);
}

// Unlike a file load, picture and area get the same size here, both as reported by the loader.
bool CD3DImage::LoadFromStream(FILE* file) {
    texture.Reset();
    int32_t w = 0, h = 0;
    texture = LoadTextureFromStream(file, PublishedDevice(), &w, &h, false);
    width = areaWidth = w;
    height = areaHeight = h;
    return static_cast<bool>(texture);
}

bool CD3DImage::Release() {
    texture.Reset();
    return true;
}

// The picture keeps the requested size, while the area is read back from the texture that was
// really made. The sizes change only on success, but the previous texture is gone either way.
bool CD3DImage::Create(int32_t w, int32_t h) {
    texture.Reset();
    gfx::Device* device = PublishedDevice();
    const uint32_t pw = gfx::PowerOfTwo(w), ph = gfx::PowerOfTwo(h);
    if (!device || pw == 0 || ph == 0) return false;
    gfx::Ref<gfx::Texture> created =
        device->CreateTexture(pw, ph, 1, gfx::UsageNone, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
    if (!created) return false;
    texture = created;
    width = w;
    height = h;
    gfx::SurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    areaWidth = static_cast<int32_t>(desc.width);
    areaHeight = static_cast<int32_t>(desc.height);
    return true;
}

// Returns a new image on every path, which the caller then owns. If creation fails it has no
// texture; if a later step fails it has one without the scaled picture. The offset pair is not
// carried over.
VImage* CD3DImage::CreateScaledCopy(double scaleX, double scaleY) {
    auto* copy = new CD3DImage();
    const int32_t w = ScaledSide(width, scaleX), h = ScaledSide(height, scaleY);
    gfx::Device* device = PublishedDevice();
    if (!texture || !device || !copy->Create(w, h)) return copy;
    gfx::Ref<gfx::Surface> level = copy->texture->GetSurfaceLevel(0);
    gfx::LockedRect lock;
    if (level->LockRect(lock, nullptr, gfx::LockDiscard) == gfx::Result::Ok) {
        // Clears by pitch rather than by w * 4, since rows may be padded; only the first h rows
        // are touched.
        std::memset(lock.bits, 0, static_cast<size_t>(lock.pitch) * static_cast<uint32_t>(h));
        level->UnlockRect();
    }
    gfx::Ref<gfx::Sprite> sprite = gfx::CreateSprite(*device);
    gfx::Ref<gfx::RenderToSurface> target = gfx::CreateRenderToSurface(
        *device, static_cast<uint32_t>(w), static_cast<uint32_t>(h), gfx::Format::A8R8G8B8, false, gfx::Format::Unknown);
    if (!sprite || !target) return copy;
    // The sprite draws the whole source texture, padding included, and this viewport cuts it to
    // the scaled picture: 100 pixels in a 128 wide texture at 0.5 draw 64 columns, of which 50
    // remain.
    const gfx::Viewport viewport{0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0.0f, 1.0f};
    if (target->BeginScene(level.Get(), &viewport) != gfx::Result::Ok) return copy;
    device->Clear(gfx::ClearTarget, 0, 1.0f, 0);
    sprite->Begin(gfx::SpriteAlphaBlend);
    sprite->SetTransform(gfx::Scaling(static_cast<float>(scaleX), static_cast<float>(scaleY), 0.0f));
    sprite->Draw(texture.Get(), nullptr, nullptr, nullptr, 0xFFFFFFFFu);
    sprite->Flush();
    sprite->End();
    target->EndScene(gfx::Filter::Box);
    return copy;
}

// Locks do not nest: each successful call needs one Unlock before the next. The members are set
// only once the surface is locked, so a failure leaves no half-made state.
bool CD3DImage::Lock() {
    if (lockedSurface || !texture) return false;
    gfx::Ref<gfx::Surface> level = texture->GetSurfaceLevel(0);
    if (!level) return false;
    // Block-compressed texels are read through a decoded copy.
    const bool compressed = level->Desc().format == gfx::Format::DXT5;
    gfx::LockedRect lock;
    if (level->LockRect(lock, nullptr, compressed ? gfx::LockDecoded : gfx::LockNone) != gfx::Result::Ok) return false;
    // This reference doubles as the "is locked" flag and keeps the surface alive until Unlock.
    lockedSurface = level;
    pitch = lock.pitch;
    bits = lock.bits;
    lockedWidth = static_cast<int32_t>(level->Desc().width);
    lockedHeight = static_cast<int32_t>(level->Desc().height);
    readOnly = compressed;
    return true;
}

// The locked size is left stale here, so readers must test the bits pointer or hold a lock before
// using it.
bool CD3DImage::Unlock() {
    if (!lockedSurface) return false;
    lockedSurface->UnlockRect();
    lockedSurface.Reset();
    bits = nullptr;
    pitch = 0;
    readOnly = false;
    return true;
}

CD3DImage::Readable CD3DImage::LockedPixels() const {
    if (!bits) return {};
    return {bits, pitch, std::min(areaWidth, lockedWidth), std::min(areaHeight, lockedHeight)};
}

bool CD3DImage::InLockedArea(int32_t x, int32_t y) const {
    return bits && x >= 0 && y >= 0 && x < areaWidth && y < areaHeight && x < lockedWidth && y < lockedHeight;
}

// Reads 0 when unlocked or out of range. Rows are pitch bytes apart and texels 4 bytes: with a
// pitch of 512, pixel (3, 2) starts at byte 2 * 512 + 12 = 1036.
uint32_t* CD3DImage::GetPixel(uint32_t* out, int32_t x, int32_t y) {
    if (!out) return out;
    if (InLockedArea(x, y))
        std::memcpy(out, bits + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, 4);
    else
        *out = 0;
    return out;
}

// The value is stored as it is, without the channel swap ColorizeWhite does.
void CD3DImage::SetPixel(uint32_t colour, int32_t x, int32_t y) {
    if (readOnly || !InLockedArea(x, y)) return;
    std::memcpy(bits + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, &colour, 4);
}

// The buffer needs areaWidth * areaHeight * 4 bytes, sized by the area and not the picture. Its
// rows are packed without the pitch's padding.
bool CD3DImage::ReadPixels(void* buffer, int32_t) {
    if (!bits || !buffer) return false;
    const int32_t rows = std::min(areaHeight, lockedHeight), columns = std::min(areaWidth, lockedWidth);
    auto* out = static_cast<uint8_t*>(buffer);
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(out + static_cast<size_t>(y) * areaWidth * 4, bits + static_cast<size_t>(y) * pitch,
                    static_cast<size_t>(columns) * 4);
    return true;
}

bool CD3DImage::CopyRect(int32_t srcX, int32_t srcY, int32_t w, int32_t h, VImage* destination, int32_t dstX,
                         int32_t dstY, int32_t, int32_t) {
    return Blit(BlitKind::Copy, srcX, srcY, w, h, destination, dstX, dstY, 0);
}

// Pixels with alpha 0 are skipped; others replace the destination whole, alpha included, with no
// blending.
bool CD3DImage::BlitAlpha(int32_t srcX, int32_t srcY, int32_t w, int32_t h, VImage* destination, int32_t dstX,
                          int32_t dstY, int32_t, int32_t) {
    return Blit(BlitKind::Alpha, srcX, srcY, w, h, destination, dstX, dstY, 0);
}

bool CD3DImage::BlitKey(int32_t srcX, int32_t srcY, int32_t w, int32_t h, VImage* destination, int32_t dstX,
                        int32_t dstY, int32_t, int32_t, uint32_t keyColour) {
    return Blit(BlitKind::Key, srcX, srcY, w, h, destination, dstX, dstY, keyColour);
}

// Returns true even when nothing was copied, so callers cannot detect a refused blit. A rectangle
// that leaves either picture is refused whole, not clipped.
bool CD3DImage::Blit(BlitKind kind, int32_t srcX, int32_t srcY, int32_t w, int32_t h, VImage* destination,
                     int32_t dstX, int32_t dstY, uint32_t key) {
    auto* dst = static_cast<CD3DImage*>(destination);
    if (!dst) return true;
    // Widened to 64 bits so the sums below cannot wrap: srcX 2147483647 plus w 1 stays above the
    // width and is refused.
    const int64_t sx = srcX, sy = srcY, dx = dstX, dy = dstY;
    if (!(sx >= 0 && sy >= 0 && sx + w <= width && sy + h <= height && dx >= 0 && dy >= 0 && dx + w <= dst->width &&
          dy + h <= dst->height))
        return true;
    // A second Lock on the same image would fail, so a blit onto itself locks and unlocks once.
    const bool self = dst == this;
    if (!Lock()) return true;
    if (!self && !dst->Lock()) {
        Unlock();
        return true;
    }
    // Both rectangles must also lie in the locked texels.
    const bool inside = sx + w <= lockedWidth && sy + h <= lockedHeight && dx + w <= dst->lockedWidth &&
                        dy + h <= dst->lockedHeight;
    // Negative sizes can pass the bounds test above and are stopped here, before they size the
    // vector.
    if (inside && !dst->readOnly && w > 0 && h > 0) {
        // Rows are read before any is written, so an image may blit onto itself.
        std::vector<uint32_t> source(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int32_t j = 0; j < h; ++j)
            std::memcpy(source.data() + static_cast<size_t>(j) * w,
                        bits + static_cast<size_t>(srcY + j) * pitch + static_cast<size_t>(srcX) * 4,
                        static_cast<size_t>(w) * 4);
        for (int32_t j = 0; j < h; ++j) {
            auto* row = reinterpret_cast<uint32_t*>(dst->bits + static_cast<size_t>(dstY + j) * dst->pitch) + dstX;
            const uint32_t* from = source.data() + static_cast<size_t>(j) * w;
            for (int32_t i = 0; i < w; ++i) {
                const uint32_t p = from[i];
                bool copy = true;
                if (kind == BlitKind::Alpha) copy = (p >> 24) > 0;
                if (kind == BlitKind::Key)
                    copy = (p & 0xFF) != (key & 0xFF) && ((p >> 8) & 0xFF) != ((key >> 8) & 0xFF) &&
                           ((p >> 16) & 0xFF) != ((key >> 16) & 0xFF);
                if (copy) std::memcpy(row + i, &p, 4);
            }
        }
    }
    if (!self) dst->Unlock();
    Unlock();
    return true;
}

bool CD3DImage::ColorizeWhite(uint32_t colour) {
    if (!Lock()) return true;
    if (!readOnly) {
        // Engine colour: R is the lowest byte, then G, then B; pixels are B, G, R, A.
        const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
        const int32_t rows = std::min(areaHeight, lockedHeight), columns = std::min(areaWidth, lockedWidth);
        for (int32_t y = 0; y < rows; ++y) {
            uint8_t* row = bits + static_cast<size_t>(y) * pitch;
            for (int32_t x = 0; x < columns; ++x) {
                uint8_t* p = row + static_cast<size_t>(x) * 4;
                // Only exact white matches, whatever its alpha, and the alpha byte is kept. Colour
                // 0x000080FF turns the first three bytes into 0, 128, 255.
                if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
                    p[0] = static_cast<uint8_t>(b);
                    p[1] = static_cast<uint8_t>(g);
                    p[2] = static_cast<uint8_t>(r);
                }
            }
        }
    }
    Unlock();
    return true;
}
