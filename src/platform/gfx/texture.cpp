/*
 * Stores texel levels in their own format and serves them in two derived forms: decoded texels for
 * reading locks, and a premultiplied 32-bit copy for drawing. Writes, through a lock or WriteArgb,
 * grow one changed rectangle, and the next DrawPixels converts just that part again. A texture's
 * levels share its mutex and its reference count, while a surface created alone has its own. The
 * mutex is held only inside a call; between LockRect and UnlockRect the locked_ flag keeps other
 * users out.
 */
#include "platform/gfx/texture.h"

#include "platform/gfx/dxt.h"
#include "platform/gfx/pixel.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::gfx {

// The 0 for block-compressed formats doubles as a test: WriteArgb and Texture::Create compare the
// result with 4 to admit only 32-bit texels.
uint32_t BytesPerTexel(Format format) {
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8: return 4;
    case Format::A4R4G4B4:
    case Format::D16: return 2;
    default: return 0;
    }
}

namespace {

// The smallest rectangle holding both, so it may take in untouched texels: (0, 0, 4, 4) and (8, 8,
// 12, 12) give (0, 0, 12, 12). An empty side is ignored, or a cleared changed_ would pull each
// union to the corner (0, 0).
Rect Union(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// For DXT5 the pitch spans one row of 4x4 blocks, not one row of texels, and RowsOf counts block
// rows to match. Code stepping through bits_ must therefore divide y by 4 for that format.
uint32_t PitchOf(Format format, uint32_t width) {
    if (format == Format::DXT5) return BlockCount(width) * kDxt5BlockBytes;
    return width * BytesPerTexel(format);
}

uint32_t RowsOf(Format format, uint32_t height) {
    return format == Format::DXT5 ? BlockCount(height) : height;
}

}  // namespace

// ---- Surface ----

Surface::Surface(Texture* owner, const SurfaceDesc& desc, std::mutex* mutex)
    : desc_(desc), owner_(owner), mutex_(mutex ? mutex : &ownMutex_) {
    pitch_ = PitchOf(desc.format, desc.width);
    // Depth texels are never read or written (every access refuses a depth
    // surface): only that the surface exists counts, so it keeps none.
    if (desc.format != Format::D16) bits_.assign(static_cast<size_t>(pitch_) * RowsOf(desc.format, desc.height), 0);
}

Ref<Surface> Surface::Create(const SurfaceDesc& desc) {
    if (desc.width == 0 || desc.height == 0 || desc.width > kMaxTextureSide ||
        desc.height > kMaxTextureSide)
        return nullptr;
    if (desc.format != Format::A8R8G8B8 && desc.format != Format::X8R8G8B8 &&
        desc.format != Format::D16)
        return nullptr;
    try {
        return Ref<Surface>::Adopt(new Surface(nullptr, desc, nullptr));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A level has no lifetime of its own: references to it are counted on the texture, so holding one
// level keeps the whole texture and its other levels alive.
uint32_t Surface::AddRef() {
    if (owner_) return owner_->AddRef();
    return RefCounted::AddRef();
}

uint32_t Surface::Release() {
    if (owner_) return owner_->Release();
    return RefCounted::Release();
}

// Negative corners are refused first, so the casts to unsigned below cannot turn them into large
// values. With decoded set, a DXT5 rectangle may start and end at any texel.
bool Surface::CheckRect(const Rect& r, bool decoded) const {
    if (r.left < 0 || r.top < 0 || r.IsEmpty()) return false;
    if (static_cast<uint32_t>(r.right) > desc_.width || static_cast<uint32_t>(r.bottom) > desc_.height)
        return false;
    if (desc_.format == Format::DXT5 && !decoded) {
        // A right or bottom edge may fall inside a block only where the level itself ends: on a
        // level 10 wide, 8 and 10 are accepted and 9 is not.
        auto edge = [](int32_t v, uint32_t side) { return v % 4 == 0 || static_cast<uint32_t>(v) == side; };
        if (r.left % 4 || r.top % 4 || !edge(r.right, desc_.width) || !edge(r.bottom, desc_.height))
            return false;
    }
    return true;
}

Result Surface::LockRect(LockedRect& out, const Rect* rect, uint32_t flags) {
    // Cleared before any check, so a failed lock leaves no stale pointer with the caller.
    out = {};
    if (desc_.format == Format::D16) return Result::InvalidCall;
    std::lock_guard<std::mutex> lock(*mutex_);
    if (locked_) return Result::InvalidCall;
    const Rect r = rect ? *rect : Whole();
    // LockDecoded matters for DXT5 only; other formats ignore it and hand out their stored texels.
    const bool decoded = (flags & LockDecoded) && desc_.format == Format::DXT5;
    if (!CheckRect(r, decoded)) return Result::InvalidCall;
    if (decoded) {
        const bool whole = r.left == 0 && r.top == 0 && static_cast<uint32_t>(r.right) == desc_.width &&
                           static_cast<uint32_t>(r.bottom) == desc_.height;
        // The whole level is decoded once and kept until its blocks change;
        // a rectangle is read from that copy when there is one, else decoded
        // on its own (a small part of a large atlas need not cost a copy of it).
        if (!decodedWhole_) {
            const Rect part = whole ? Whole() : r;
            try {
                decoded_.assign(static_cast<size_t>(part.Width()) * part.Height() * 4, 0);
            } catch (const std::bad_alloc&) {
                return Result::OutOfMemory;
            }
            DecodeInto(part, reinterpret_cast<uint32_t*>(decoded_.data()), static_cast<uint32_t>(part.Width()));
            decodedWhole_ = whole;
        }
        // The two cases differ in pitch. On a level 64 wide, a rectangle at left 8, top 2 and 16
        // wide starts 2 x 256 + 8 x 4 = 544 bytes into the whole copy with pitch 256; decoded
        // alone, it starts at byte 0 with pitch 64.
        if (decodedWhole_) {
            out.pitch = static_cast<int32_t>(desc_.width * 4);
            out.bits = decoded_.data() + static_cast<size_t>(r.top) * out.pitch + static_cast<size_t>(r.left) * 4;
        } else {
            out.bits = decoded_.data();
            out.pitch = r.Width() * 4;
        }
        // Decoded texels are a copy that is never encoded back into blocks. Forcing read-only
        // keeps UnlockRect from marking the level changed and dropping the copy.
        flags |= LockReadOnly;
    } else if (desc_.format == Format::DXT5) {
        // The rectangle is block-aligned here, so the divisions are exact: left 8, top 4 is one
        // block row down and two blocks in.
        out.bits = bits_.data() + static_cast<size_t>(r.top / 4) * pitch_ + (r.left / 4) * kDxt5BlockBytes;
        out.pitch = static_cast<int32_t>(pitch_);
    } else {
        out.bits = bits_.data() + static_cast<size_t>(r.top) * pitch_ + r.left * BytesPerTexel(desc_.format);
        out.pitch = static_cast<int32_t>(pitch_);
    }
    locked_ = true;
    lockFlags_ = flags;
    lockRect_ = r;
    return Result::Ok;
}

Result Surface::UnlockRect() {
    std::lock_guard<std::mutex> lock(*mutex_);
    if (!locked_) return Result::InvalidCall;
    if (!(lockFlags_ & LockReadOnly)) {
        // The whole locked rectangle counts as changed, whether or not it was written. The decoded
        // copy no longer matches the blocks and is given up with it.
        changed_ = Union(changed_, lockRect_);
        decodedWhole_ = false;
    }
    // The decoded texels of the whole level stay for the next decoded lock.
    if (!decodedWhole_) std::vector<uint8_t>().swap(decoded_);
    locked_ = false;
    return Result::Ok;
}

// Sprite::Flush asks this before DrawPixels, which rewrites the draw copy in place under draws
// that may still be reading it. Texels under an open writing lock count only once UnlockRect has
// run.
bool Surface::ChangedSinceDrawCopy() const {
    std::lock_guard<std::mutex> lock(*mutex_);
    return !drawCopyBuilt_ || !changed_.IsEmpty();
}

// Writes r as 32-bit texels with r's top left corner at out[0]; outStride is in pixels. Callers
// hold the mutex and pass a rectangle inside the level. Alpha is not premultiplied here.
void Surface::DecodeInto(const Rect& r, uint32_t* out, uint32_t outStride) const {
    const uint32_t w = static_cast<uint32_t>(r.Width());
    switch (desc_.format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8: {
        // The unused byte of X8R8G8B8 may hold anything, so it is forced to 255; a render target's
        // bytes are passed on as stored.
        const uint32_t opaque = desc_.format == Format::X8R8G8B8 && !IsRenderTarget() ? 0xFF000000u : 0u;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const uint8_t* row = bits_.data() + static_cast<size_t>(y) * pitch_ + r.left * 4;
            uint32_t* dst = out + static_cast<size_t>(y - r.top) * outStride;
            std::memcpy(dst, row, w * 4);
            if (opaque)
                for (uint32_t x = 0; x < w; ++x) dst[x] |= opaque;
        }
        return;
    }
    case Format::A4R4G4B4:
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const uint8_t* row = bits_.data() + static_cast<size_t>(y) * pitch_ + r.left * 2;
            uint32_t* dst = out + static_cast<size_t>(y - r.top) * outStride;
            for (uint32_t x = 0; x < w; ++x) dst[x] = Expand4444(static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8));
        }
        return;
    case Format::DXT5: {
        uint8_t texels[64];
        // Starts at the block containing the corner and drops texels outside r: with top 6, block
        // row 1 covers rows 4 to 7, and rows 4 and 5 are skipped.
        for (int32_t by = r.top / 4; by * 4 < r.bottom; ++by) {
            for (int32_t bx = r.left / 4; bx * 4 < r.right; ++bx) {
                DecodeBlock(BlockFormat::Dxt5, bits_.data() + static_cast<size_t>(by) * pitch_ + bx * kDxt5BlockBytes,
                            texels);
                for (int32_t ty = 0; ty < 4; ++ty) {
                    const int32_t y = by * 4 + ty;
                    if (y < r.top || y >= r.bottom) continue;
                    for (int32_t tx = 0; tx < 4; ++tx) {
                        const int32_t x = bx * 4 + tx;
                        if (x < r.left || x >= r.right) continue;
                        std::memcpy(out + static_cast<size_t>(y - r.top) * outStride + (x - r.left),
                                    texels + 16 * ty + 4 * tx, 4);
                    }
                }
            }
        }
        return;
    }
    default: return;
    }
}

// Runs under the mutex. The changed part is decoded afresh before it is premultiplied, so no texel
// is premultiplied twice. A first build marks the whole level changed, since the new copy holds
// only zeros.
void Surface::RefreshDrawCopy() {
    if (!drawCopyBuilt_) {
        drawCopy_.assign(static_cast<size_t>(desc_.width) * desc_.height, 0);
        drawCopyBuilt_ = true;
        changed_ = Whole();
    }
    if (changed_.IsEmpty()) return;
    const Rect r = changed_;
    uint32_t* first = drawCopy_.data() + static_cast<size_t>(r.top) * desc_.width + r.left;
    DecodeInto(r, first, desc_.width);
    for (int32_t y = 0; y < r.Height(); ++y) {
        uint32_t* row = first + static_cast<size_t>(y) * desc_.width;
        for (int32_t x = 0; x < r.Width(); ++x) row[x] = PremultiplyForDrawing(row[x]);
    }
    changed_ = {};
}

// Returns null when there is nothing to draw from. The pointer outlives the mutex, and a later
// call may rewrite the texels behind it.
const uint32_t* Surface::DrawPixels(uint32_t& stride) {
    if (desc_.pool == Pool::SystemMem || desc_.format == Format::D16) return nullptr;
    if (IsRenderTarget()) {
        stride = TargetStride();
        return TargetPixels();
    }
    std::lock_guard<std::mutex> lock(*mutex_);
    // While another user writes the texels, the copy made before stays in use.
    if (!locked_ || (lockFlags_ & LockReadOnly)) {
        try {
            RefreshDrawCopy();
        } catch (const std::bad_alloc&) {
            // Resetting the flag makes the next call build the whole copy again.
            drawCopyBuilt_ = false;
            drawCopy_.clear();
            return nullptr;
        }
    }
    // Reached without a copy when the level is locked for writing before its first draw.
    if (!drawCopyBuilt_) return nullptr;
    stride = desc_.width;
    return drawCopy_.data();
}

// Allowed beside a read-only lock but not a writing one, whose texels may be half written. DXT5
// can be read at any texel position.
bool Surface::ReadArgb(const Rect& rect, uint32_t* out, uint32_t outStride) {
    if (desc_.format == Format::D16) return false;
    std::lock_guard<std::mutex> lock(*mutex_);
    if ((locked_ && !(lockFlags_ & LockReadOnly)) || !CheckRect(rect, true)) return false;
    DecodeInto(rect, out, outStride);
    return true;
}

bool Surface::WriteArgb(const Rect& rect, const uint32_t* in, uint32_t inStride) {
    // Only 32-bit formats are accepted, as rows are copied in without conversion. Any open lock
    // refuses the write, even a read-only one, because its holder is reading these same bytes.
    if (BytesPerTexel(desc_.format) != 4) return false;
    std::lock_guard<std::mutex> lock(*mutex_);
    if (locked_ || !CheckRect(rect, false)) return false;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        std::memcpy(bits_.data() + static_cast<size_t>(y) * pitch_ + rect.left * 4,
                    in + static_cast<size_t>(y - rect.top) * inStride, static_cast<size_t>(rect.Width()) * 4);
    changed_ = Union(changed_, rect);
    return true;
}

// ---- Texture ----

void Texture::SurfaceDeleter::operator()(Surface* s) const { delete s; }

Texture::~Texture() = default;

Ref<Texture> Texture::Create(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                             Format format, Pool pool, Result* why) {
    auto fail = [why](Result r) {
        if (why) *why = r;
        return Ref<Texture>();
    };
    if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide)
        return fail(Result::InvalidCall);
    if (format != Format::A8R8G8B8 && format != Format::X8R8G8B8 && format != Format::A4R4G4B4 &&
        format != Format::DXT5)
        return fail(Result::InvalidCall);
    if ((usage & UsageRenderTarget) &&
        (pool != Pool::Default || BytesPerTexel(format) != 4))
        return fail(Result::InvalidCall);
    if ((usage & UsageDynamic) && pool == Pool::Managed) return fail(Result::InvalidCall);
    // Counts the levels down to 1x1 along the longer side: 256x64 gives 9. The shorter side
    // reaches 1 earlier and is held there, so level 7 is 2x1 rather than 2x0. A levels of 0 asks
    // for the full chain.
    uint32_t chain = 1;
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1) ++chain;
    if (levels == 0) levels = chain;
    if (levels > chain) return fail(Result::InvalidCall);
    try {
        Ref<Texture> texture = Ref<Texture>::Adopt(new Texture());
        texture->format_ = format;
        texture->pool_ = pool;
        texture->usage_ = usage;
        for (uint32_t i = 0; i < levels; ++i) {
            SurfaceDesc desc{format, usage, pool, std::max(1u, width >> i), std::max(1u, height >> i)};
            texture->levels_.emplace_back(new Surface(texture.Get(), desc, &texture->mutex_));
        }
        if (why) *why = Result::Ok;
        return texture;
    } catch (const std::bad_alloc&) {
        return fail(Result::OutOfMemory);
    }
}

// The pointer is borrowed and carries no reference; it is good only while the texture lives. Past
// the last level it is null, which the lock calls and GetLevelDesc report as InvalidCall.
Surface* Texture::Level(uint32_t level) const {
    return level < levels_.size() ? levels_[level].get() : nullptr;
}

Result Texture::GetLevelDesc(uint32_t level, SurfaceDesc& out) const {
    const Surface* s = Level(level);
    if (!s) return Result::InvalidCall;
    out = s->Desc();
    return Result::Ok;
}

Ref<Surface> Texture::GetSurfaceLevel(uint32_t level) { return Ref<Surface>::Share(Level(level)); }

// The lock state belongs to the level, so different levels can be locked at the same time.
Result Texture::LockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) {
    Surface* s = Level(level);
    if (!s) return Result::InvalidCall;
    return s->LockRect(out, rect, flags);
}

Result Texture::UnlockRect(uint32_t level) {
    Surface* s = Level(level);
    if (!s) return Result::InvalidCall;
    return s->UnlockRect();
}

}  // namespace platform::gfx
