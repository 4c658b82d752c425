// The image files' conversation with the graphics device: images made by the
// game's graphics device, textures on the device it published. Before the
// device is open nothing is decoded: image streams are only passed over, so
// that what follows them is still read from the right place.
#include "resources/image_device.h"

#include "core/game.h"
#include "devices/d3d_image.h"
#include "devices/graphic_device.h"
#include "devices/image.h"
#include "devices/published_device.h"
#include "devices/texture_loader.h"
#include "platform/fs/fs.h"
#include "platform/gfx/image_file.h"
#include "resources/image_stream.h"

#include <algorithm>
#include <initializer_list>
#include <span>

namespace gfx = platform::gfx;

void ImageReleaser::operator()(VImage* image) const {
    if (!image) return;
    image->Release();
    delete image;
}

void TextureHolderReleaser::operator()(TextureHolder* holder) const {
    if (!holder) return;
    holder->Release();
    delete holder;
}

namespace {

// The picture formats of textures stored with their byte count: BMP (and
// DIB), JPEG, PNG, DDS, PPM and the other portable maps. Other data that a
// general picture decoder would also take (vector drawings, for one) makes
// no texture.
bool IsMemoryTextureFormat(const uint8_t* data, size_t size) {
    auto startsWith = [&](std::initializer_list<uint8_t> bytes) {
        return size >= bytes.size() && std::equal(bytes.begin(), bytes.end(), data);
    };
    return startsWith({0x89, 'P', 'N', 'G'}) || startsWith({0xFF, 0xD8, 0xFF}) || startsWith({'B', 'M'}) ||
           startsWith({'D', 'D', 'S', ' '}) || (size >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6');
}

OwnedImage MakeImage() {
    VGraphicDevice* device = CGame::Instance().graphicDevice;
    return OwnedImage(device ? device->CreateImage() : nullptr);
}

}  // namespace

namespace image_device {

OwnedImage LoadImageFile(const std::string& path) {
    OwnedImage image = MakeImage();
    if (image) image->LoadFromFile(platform::fs::ResolvePath(path));
    return image;
}

OwnedImage ReadStreamImage(std::FILE* file, int32_t offsetA, int32_t offsetB) {
    OwnedImage image = MakeImage();
    // The loader's result is not looked at: an image without texture stays.
    if (image && PublishedDevice()) {
        image->LoadFromStream(file);
    } else {
        PassOverImageStream(file);
    }
    if (image) image->SetSize(offsetA, offsetB);
    return image;
}

OwnedImage CutStripFrame(VImage& strip, int32_t x, int32_t width, int32_t height) {
    OwnedImage frame = MakeImage();
    if (!frame) return frame;
    frame->SetSize(0, 0);
    frame->Create(width, height);
    strip.CopyRect(x, 0, width, height, frame.get(), 0, 0, 0, 0);
    return frame;
}

OwnedImage MakePixelImage(int32_t offsetA, int32_t offsetB, int32_t width, int32_t height,
                          const uint32_t* pixels) {
    OwnedImage image = MakeImage();
    if (!image) return image;
    image->SetSize(offsetA, offsetB);
    if (!image->Create(width, height) || !pixels || !image->Lock()) return image;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) image->SetPixel(pixels[static_cast<size_t>(y) * width + x], x, y);
    image->Unlock();
    return image;
}

bool HasTexture(VImage& image) {
    auto* d3dImage = dynamic_cast<CD3DImage*>(&image);
    return d3dImage && d3dImage->GetTexture();
}

int32_t ImageWidth(VImage& image) { return image.GetWidth(); }
int32_t ImageHeight(VImage& image) { return image.GetHeight(); }

OwnedTextureHolder ReadStreamTexture(std::FILE* file) {
    OwnedTextureHolder holder(new TextureHolder);
    if (gfx::Device* device = PublishedDevice()) {
        holder->texture = LoadTextureFromStream(file, device, nullptr, nullptr, false);
    } else {
        PassOverImageStream(file);
    }
    return holder;
}

OwnedTextureHolder TextureFromMemory(const uint8_t* data, size_t size) {
    OwnedTextureHolder holder(new TextureHolder);
    gfx::Device* device = PublishedDevice();
    if (device && IsMemoryTextureFormat(data, size))
        gfx::CreateTextureFromFileInMemory(device, std::span<const uint8_t>(data, size), holder->texture);
    return holder;
}

OwnedTextureHolder MakeBlankTexture(uint32_t width, uint32_t height) {
    OwnedTextureHolder holder(new TextureHolder);
    if (gfx::Device* device = PublishedDevice())
        holder->texture = device->CreateTexture(width, height, 1, gfx::UsageNone, gfx::Format::A8R8G8B8,
                                                gfx::Pool::Managed);
    return holder;
}

bool LoadPictureIntoTexture(TextureHolder& holder, const uint8_t* data, size_t size) {
    if (!holder.texture || !IsMemoryTextureFormat(data, size)) return false;
    gfx::Ref<gfx::Surface> level = holder.texture->GetSurfaceLevel(0);
    return level && gfx::LoadSurfaceFromFileInMemory(*level, nullptr, std::span<const uint8_t>(data, size), nullptr,
                                                     gfx::Filter::Default) == gfx::Result::Ok;
}

bool HoldsTexture(const TextureHolder& holder) { return static_cast<bool>(holder.texture); }

uint64_t TextureBytes(const TextureHolder& holder) {
    gfx::SurfaceDesc desc;
    if (!holder.texture || holder.texture->GetLevelDesc(0, desc) != gfx::Result::Ok) return 0;
    const uint64_t pixels = uint64_t{desc.width} * desc.height;
    return desc.format == gfx::Format::DXT5 ? pixels : pixels * 4;
}

}  // namespace image_device
