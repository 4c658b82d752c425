// What animations read of their image container, with every frame index
// checked against the lists the file really gave: the frame count, the
// hotspot of a frame record and whether frames are atlas rectangles or images.
#pragma once

#include <cstdint>

class ImageContainer;
class VImage;
struct ImageFrameRecord;
namespace platform::gfx {
class Texture;
}

namespace image_frames {

// Kinds 1, 3 and 4 cut frames out of atlas textures; kinds 0 and 2 hold one image a frame.
bool IsAtlas(const ImageContainer& container);
// Frame records for atlas kinds, images otherwise.
int32_t FrameCount(const ImageContainer& container);
// Frame record `frame`, or null when there is none.
const ImageFrameRecord* FrameRecord(const ImageContainer& container, int32_t frame);
// Image `frame` of an image kind, or null when there is none (atlas kinds have no images).
VImage* Image(const ImageContainer& container, int32_t frame);
// The atlas texture of a frame record: null when the record names a texture
// the file does not have, or one that could not be made.
platform::gfx::Texture* AtlasTexture(const ImageContainer& container, const ImageFrameRecord& record);
// The texture of image `frame` of an image kind; null when there is no such
// image or it has no texture.
platform::gfx::Texture* ImageTexture(const ImageContainer& container, int32_t frame);
// The width and height of frame `frame`: the image's for image kinds, the
// record's for atlas kinds. False, with (0, 0), when there is no such frame.
bool FrameSize(const ImageContainer& container, int32_t frame, int32_t& width, int32_t& height);
// The hotspot of frame record `frame`; (0, 0) when there is no such record.
void Hotspot(const ImageContainer& container, int32_t frame, int32_t& hotspotX, int32_t& hotspotY);
// Where frame `frame` lies inside its frame: the image's offset pair for image
// kinds, the record's hotspot for atlas kinds; (0, 0) when there is no such frame.
void FrameOffset(const ImageContainer& container, int32_t frame, int32_t& offsetX, int32_t& offsetY);

}  // namespace image_frames
