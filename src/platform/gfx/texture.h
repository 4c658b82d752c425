// Textures and surfaces: a texture is a chain of levels, each a Surface of
// texels. The texels are kept as the engine writes them (straight alpha, bytes
// B, G, R, A for the 32-bit formats; block data for DXT5). For drawing, a level
// keeps a premultiplied copy with the alpha test applied, rebuilt from the texels
// that changed since the last draw. Locks are thread-safe: another thread may
// lock and fill a texture while it is drawn (the draw then uses the copy made
// before the lock).
#pragma once

#include "platform/gfx/ref.h"
#include "platform/gfx/types.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform::gfx {

class Texture;

struct SurfaceDesc {
    Format format = Format::Unknown;
    uint32_t usage = UsageNone;
    Pool pool = Pool::Managed;
    uint32_t width = 0;
    uint32_t height = 0;
};

class Surface : public RefCounted {
public:
    // A surface of its own (not a texture level): render targets, depth buffers.
    static Ref<Surface> Create(const SurfaceDesc& desc);

    const SurfaceDesc& Desc() const { return desc_; }
    // The texture this surface is a level of, or null.
    Texture* Container() const { return owner_; }

    // Locks the whole surface or a rectangle of it. A locked surface cannot be
    // locked again until it is unlocked. DXT5 rectangles must lie on block
    // edges, unless LockDecoded asks for decoded texels (read-only; the whole
    // level's are decoded once and kept until the blocks are written).
    Result LockRect(LockedRect& out, const Rect* rect, uint32_t flags);
    Result UnlockRect();

    // A level shares its texture's reference count.
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- For the layer's own drawing and copying code ----
    bool IsRenderTarget() const { return (desc_.usage & UsageRenderTarget) != 0; }
    // A render target's pixels: premultiplied A8R8G8B8, `TargetStride` pixels a row.
    uint32_t* TargetPixels() { return reinterpret_cast<uint32_t*>(bits_.data()); }
    uint32_t TargetStride() const { return pitch_ / 4; }
    // The pixels to draw from (premultiplied A8R8G8B8, texels below the alpha
    // test reference cleared), refreshed where the texels changed; `stride` in
    // pixels. Null when the surface cannot be drawn, or when it is locked for
    // writing and has never been drawn before. Main thread only.
    const uint32_t* DrawPixels(uint32_t& stride);
    // Straight A8R8G8B8 of a rectangle (decoded for DXT5 and A4R4G4B4; X8 read
    // as opaque); render targets give their pixels as they are.
    bool ReadArgb(const Rect& rect, uint32_t* out, uint32_t outStride);
    // Writes straight A8R8G8B8 into a rectangle of a 32-bit surface.
    bool WriteArgb(const Rect& rect, const uint32_t* in, uint32_t inStride);
    // Whether texels changed since the draw copy was made (the next draw
    // rebuilds it), and how many queued draws use the draw copy now.
    bool ChangedSinceDrawCopy() const;
    uint32_t PendingDraws() const { return pendingDraws_; }

protected:
    ~Surface() override = default;

private:
    friend class Texture;
    friend class Device;
    Surface(Texture* owner, const SurfaceDesc& desc, std::mutex* mutex);
    bool CheckRect(const Rect& rect, bool decoded) const;
    Rect Whole() const { return {0, 0, static_cast<int32_t>(desc_.width), static_cast<int32_t>(desc_.height)}; }
    void RefreshDrawCopy();
    void DecodeInto(const Rect& rect, uint32_t* out, uint32_t outStride) const;

    SurfaceDesc desc_;
    Texture* owner_;
    std::mutex ownMutex_;
    std::mutex* mutex_;
    std::vector<uint8_t> bits_;
    uint32_t pitch_ = 0;
    bool locked_ = false;
    uint32_t lockFlags_ = 0;
    Rect lockRect_;
    // Texels of a decoded lock: the whole level while decodedWhole_ (kept
    // until the blocks change), else the locked rectangle alone.
    std::vector<uint8_t> decoded_;
    bool decodedWhole_ = false;
    // The draw copy and the part of it that no longer matches the texels.
    std::vector<uint32_t> drawCopy_;
    bool drawCopyBuilt_ = false;
    Rect changed_;
    uint32_t pendingDraws_ = 0;  // main thread only
};

class Texture : public RefCounted {
public:
    // `levels` 0 makes the whole chain down to 1 x 1. Null (with the reason)
    // when the sizes, format, pool or usage do not fit together.
    static Ref<Texture> Create(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                               Format format, Pool pool, Result* why = nullptr);

    uint32_t LevelCount() const { return static_cast<uint32_t>(levels_.size()); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc& out) const;
    // The level as a surface, with a reference added (null for no such level).
    Ref<Surface> GetSurfaceLevel(uint32_t level);
    Result LockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags);
    Result UnlockRect(uint32_t level);
    Format GetFormat() const { return format_; }
    Pool GetPool() const { return pool_; }
    uint32_t GetUsage() const { return usage_; }
    // The level's surface without adding a reference (layer use).
    Surface* Level(uint32_t level) const;

protected:
    ~Texture() override;

private:
    Texture() = default;
    struct SurfaceDeleter {
        void operator()(Surface* s) const;
    };
    Format format_ = Format::Unknown;
    Pool pool_ = Pool::Managed;
    uint32_t usage_ = UsageNone;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Surface, SurfaceDeleter>> levels_;
};

}  // namespace platform::gfx
