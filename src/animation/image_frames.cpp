/*
 * Reads the frames of an ImageContainer, whose kind decides where the data lies: atlas kinds keep
 * rectangles in `frames` that point into `textures`, the other kinds keep one object a frame in
 * `images`. Indexes are checked before a list is touched, so a bad one ends as null, zero or
 * false. Record and image pointers stay owned by the container and must not outlive it.
 */
#include "animation/image_frames.h"

#include "devices/d3d_image.h"
#include "devices/image.h"
#include "devices/texture_loader.h"
#include "resources/image_container.h"

namespace image_frames {

bool IsAtlas(const ImageContainer& container) {
    return container.kind != kImageKindPlainOrVt && container.kind != kImageKindVt20;
}

int32_t FrameCount(const ImageContainer& container) {
    return static_cast<int32_t>(container.FrameCount());
}

// The kind is not asked, only the record list: with 3 records, frames 0 to 2 are found, while -1
// and 3 give null.
const ImageFrameRecord* FrameRecord(const ImageContainer& container, int32_t frame) {
    if (frame < 0 || static_cast<size_t>(frame) >= container.frames.size()) return nullptr;
    return &container.frames[static_cast<size_t>(frame)];
}

VImage* Image(const ImageContainer& container, int32_t frame) {
    if (IsAtlas(container) || frame < 0 || static_cast<size_t>(frame) >= container.images.size()) return nullptr;
    return container.images[static_cast<size_t>(frame)].get();
}

platform::gfx::Texture* AtlasTexture(const ImageContainer& container, const ImageFrameRecord& record) {
    if (record.texture < 0 || static_cast<size_t>(record.texture) >= container.textures.size()) return nullptr;
    const OwnedTextureHolder& holder = container.textures[static_cast<size_t>(record.texture)];
    return holder ? holder->texture.Get() : nullptr;
}

platform::gfx::Texture* ImageTexture(const ImageContainer& container, int32_t frame) {
    // Every image the containers hold is made by the graphics device.
    VImage* image = Image(container, frame);
    // The cast is unchecked, so an image of another class in the list would be undefined behaviour
    // here.
    return image ? static_cast<CD3DImage*>(image)->GetTexture() : nullptr;
}

bool FrameSize(const ImageContainer& container, int32_t frame, int32_t& width, int32_t& height) {
    // Zeroed first, so that both failing returns leave (0, 0) behind.
    width = height = 0;
    if (IsAtlas(container)) {
        const ImageFrameRecord* record = FrameRecord(container, frame);
        if (!record) return false;
        width = record->width;
        height = record->height;
        return true;
    }
    VImage* image = Image(container, frame);
    if (!image) return false;
    width = image->GetWidth();
    height = image->GetHeight();
    return true;
}

void Hotspot(const ImageContainer& container, int32_t frame, int32_t& hotspotX, int32_t& hotspotY) {
    const ImageFrameRecord* record = FrameRecord(container, frame);
    hotspotX = record ? record->hotspotX : 0;
    hotspotY = record ? record->hotspotY : 0;
}

void FrameOffset(const ImageContainer& container, int32_t frame, int32_t& offsetX, int32_t& offsetY) {
    offsetX = offsetY = 0;
    if (IsAtlas(container)) {
        Hotspot(container, frame, offsetX, offsetY);
        return;
    }
    // GetSize supplies the offset pair here; width and height come from GetWidth and GetHeight.
    if (VImage* image = Image(container, frame)) image->GetSize(offsetX, offsetY);
}

}  // namespace image_frames
