// Picture files and surface copies: image information and textures from files
// or bytes in memory (the formats of platform/window/picture_data.h, and DDS
// through the layer's own reader), textures filled by a function, surface-to-surface copies with
// scaling filters, PNG files of a surface or a rectangle of it, and rendering
// into a texture level.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/ref.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform::gfx {

enum class Filter {
    Default,  // box when shrinking, bilinear otherwise; an equal size copies
    None,     // no scaling: the picture lands at the top-left, cut where it is larger
    Point,
    Linear,
    Box,
};

struct ImageInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    Format format = Format::Unknown;  // A8R8G8B8, X8R8G8B8 (no alpha) or DXT5
};

// A decoded picture: straight A8R8G8B8, row after row.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
    Format format = Format::A8R8G8B8;
};

// Decodes a picture held in memory: DDS, or a format of
// platform/window/picture_data.h, with sides up to kMaxTextureSide. Every
// format is told by its header; `typeHint` (a file extension, or null) is
// not needed for that.
bool DecodePicture(std::span<const uint8_t> bytes, const char* typeHint, Picture& out);
bool DecodePictureFile(const std::string& path, Picture& out);

Result GetImageInfoFromFile(const std::string& path, ImageInfo& out);

struct TextureFileOptions {
    uint32_t width = 0;   // 0: the picture's width rounded up to a power of two
    uint32_t height = 0;
    uint32_t levels = 1;  // only 1
    uint32_t usage = UsageNone;
    Format format = Format::A8R8G8B8;  // A8R8G8B8 or X8R8G8B8
    Pool pool = Pool::Managed;
    Filter filter = Filter::None;
};

// A texture of a picture file; where the picture does not reach, texels are
// transparent black. `info` receives the picture's own information.
Result CreateTextureFromFile(Device* device, const std::string& path, const TextureFileOptions& options,
                             Ref<Texture>& out, ImageInfo* info = nullptr);
// A texture of a picture in memory: the power-of-two A8R8G8B8 texture of one
// managed level holds the picture unscaled at its top-left.
Result CreateTextureFromFileInMemory(Device* device, std::span<const uint8_t> bytes, Ref<Texture>& out,
                                     ImageInfo* info = nullptr);
// Decodes a picture into a rectangle of a 32-bit surface (all of it when null),
// scaled from a rectangle of the picture (all of it when null).
Result LoadSurfaceFromFileInMemory(Surface& destination, const Rect* destinationRect, std::span<const uint8_t> bytes,
                                   const Rect* sourceRect, Filter filter);
// Copies a rectangle of one surface into a rectangle of another, scaling when
// the sizes differ. Rectangles must lie inside their surfaces.
Result LoadSurfaceFromSurface(Surface& destination, const Rect* destinationRect, Surface& source,
                              const Rect* sourceRect, Filter filter);
// Writes the surface (or a rectangle of it) as an 8-bit RGBA PNG file.
Result SaveSurfaceToPng(const std::string& path, Surface& surface, const Rect* rect);

// Sets every texel of every level of a 32-bit texture to fill(u, v), where u
// and v are the texel centre's coordinates from 0 to 1.
using FillFunction = std::function<ColourValue(float u, float v)>;
Result FillTexture(Texture& texture, const FillFunction& fill);

// Scales straight A8R8G8B8 pixels (used by the copies above).
void ScalePixels(const uint32_t* source, uint32_t sourceStride, uint32_t sourceWidth, uint32_t sourceHeight,
                 uint32_t* destination, uint32_t destinationStride, uint32_t destinationWidth,
                 uint32_t destinationHeight, Filter filter);

// Draws into a texture level through the device: BeginScene points the device
// at a render target of the object's size, EndScene copies what was drawn into
// the level's top-left (the level may be larger) and gives the device its
// target back.
class RenderToSurface : public RefCounted {
public:
    Result BeginScene(Surface* level, const Viewport* viewport);
    Result EndScene(Filter mipFilter);

protected:
    ~RenderToSurface() override = default;

private:
    friend Ref<RenderToSurface> CreateRenderToSurface(Device& device, uint32_t width, uint32_t height, Format format,
                                                      bool depthStencil, Format depthFormat);
    explicit RenderToSurface(Device& device) : device_(Ref<Device>::Share(&device)) {}
    Ref<Device> device_;
    Ref<Surface> target_;
    Ref<Surface> level_;
    Ref<Surface> savedTarget_;
    Viewport savedViewport_;
};

Ref<RenderToSurface> CreateRenderToSurface(Device& device, uint32_t width, uint32_t height, Format format,
                                           bool depthStencil, Format depthFormat);

}  // namespace platform::gfx
