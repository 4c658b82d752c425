// The small value types of the graphics layer: result codes, pixel formats,
// pools, usage and lock flags, rectangles, viewports and colours.
#pragma once

#include <cstdint>

namespace platform::gfx {

enum class Result {
    Ok,
    Fail,
    InvalidCall,          // wrong arguments or a call in the wrong state
    OutOfMemory,
    NotAvailable,         // the layer does not offer this
    DeviceLost,           // the device is lost and cannot be reset yet
    DeviceNotReset,       // the device is lost and can be reset now
    DriverInternalError,
};

// Texel formats. A8R8G8B8 and X8R8G8B8 hold 32-bit texels whose bytes in
// memory are B, G, R, A (X: ignored, read as opaque); A4R4G4B4 holds 16-bit
// texels; DXT5 holds 16-byte blocks of 4 x 4 texels; D16 is a depth format.
enum class Format : uint32_t { Unknown, A8R8G8B8, X8R8G8B8, A4R4G4B4, DXT5, D16 };

// Managed and system-memory resources live as long as their object; default-pool
// ones are the device's (render targets). System-memory textures cannot be drawn.
enum class Pool { Default, Managed, SystemMem };

enum Usage : uint32_t {
    UsageNone = 0,
    UsageRenderTarget = 1,
    UsageDynamic = 2,
};

enum LockFlag : uint32_t {
    LockNone = 0,
    LockDiscard = 1,
    LockReadOnly = 2,
    // Compressed levels only: a read-only view of the texels decoded to
    // A8R8G8B8 (4 bytes a texel) instead of the block data.
    LockDecoded = 4,
};

// A rectangle of texels or pixels; right and bottom are not part of it.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

struct LockedRect {
    uint8_t* bits = nullptr;  // the first byte of the locked rectangle
    int32_t pitch = 0;        // bytes from one row (of texels or blocks) to the next
};

struct Viewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// A colour as four floats from 0 to 1 (materials, texture fills).
struct ColourValue {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// A device colour: A << 24 | R << 16 | G << 8 | B.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// Texels with an alpha below this are dropped when drawn (the alpha test).
constexpr uint32_t kAlphaTestReference = 8;

// The largest texture side the layer creates.
constexpr uint32_t kMaxTextureSide = 8192;

// The texture side that holds `side` texels: the smallest power of two not
// below it (1 stays 1); 0 when no texture side can (0 or less, or above
// kMaxTextureSide).
constexpr uint32_t PowerOfTwo(int64_t side) {
    if (side <= 0 || side > kMaxTextureSide) return 0;
    uint32_t p = 1;
    while (p < side) p <<= 1;
    return p;
}

// Bytes of one texel, or 0 for the block format.
uint32_t BytesPerTexel(Format format);
// DXT5 blocks along a side: whole blocks, at least one.
constexpr uint32_t BlockCount(uint32_t side) { return side < 4 ? 1 : (side + 3) / 4; }
constexpr uint32_t kDxt5BlockBytes = 16;

}  // namespace platform::gfx
