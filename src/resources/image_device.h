// What the image files need of the graphics device, in one place: images and
// atlas textures made on the device the game published, the texture images
// read from files and from memory, and the figures of the memory report.
// Without an open device no texture is made and image streams are passed
// over without decoding (a DDS would otherwise be read only to its header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class VImage;
struct TextureHolder;

// Owned images and holders: an image is released, then deleted; a holder
// releases its texture and is deleted.
struct ImageReleaser {
    void operator()(VImage* image) const;
};
struct TextureHolderReleaser {
    void operator()(TextureHolder* holder) const;
};
using OwnedImage = std::unique_ptr<VImage, ImageReleaser>;
using OwnedTextureHolder = std::unique_ptr<TextureHolder, TextureHolderReleaser>;

namespace image_device {

// The images come from the game's graphics device; they are null only while
// there is no graphics device object at all (before CGame::Init).

// Loads a plain image file into a new image (its texture a power of two, the
// picture at the top-left); the image may come without a texture.
OwnedImage LoadImageFile(const std::string& path);
// Reads one image stream (PNG or DDS) at the file's position into a new image
// and sets its placement offset pair; the image may come without a texture.
// The position ends after the image.
OwnedImage ReadStreamImage(std::FILE* file, int32_t offsetA, int32_t offsetB);
// A new image of width x height (offset pair 0, 0) holding the strip's
// rectangle at (x, 0) of that size; nothing is copied unless the rectangle
// lies wholly inside the strip.
OwnedImage CutStripFrame(VImage& strip, int32_t x, int32_t width, int32_t height);
// A new image of width x height with the offset pair (offsetA, offsetB) and
// the given pixel values (0xAARRGGBB, row by row); without a texture when
// none of that size can be made.
OwnedImage MakePixelImage(int32_t offsetA, int32_t offsetB, int32_t width, int32_t height,
                          const uint32_t* pixels);
bool HasTexture(VImage& image);
int32_t ImageWidth(VImage& image);
int32_t ImageHeight(VImage& image);

// Reads one texture image (PNG or DDS) at the file's position onto the
// published device, not dynamic, and leaves the position after it. The holder
// holds no texture when none could be made.
OwnedTextureHolder ReadStreamTexture(std::FILE* file);

// Makes a texture from one complete picture file held in memory (top-left of a
// power-of-two A8R8G8B8 texture, one level) of the formats atlases store (PNG,
// JPEG, BMP, DDS, the portable maps); the holder holds no texture for other
// data, bytes that do not decode, or while no device is open.
OwnedTextureHolder TextureFromMemory(const uint8_t* data, size_t size);

// A blank texture of width x height (A8R8G8B8, one level, managed, its texels
// transparent black) on the published device; the holder holds none while no
// device is open or when none of that size can be made.
OwnedTextureHolder MakeBlankTexture(uint32_t width, uint32_t height);

// Decodes one complete picture file held in memory (the formats of
// TextureFromMemory) into the whole of level 0 of the holder's texture, scaled
// to its size with the default filter. False for other data, bytes that do not
// decode, and a holder without a texture.
bool LoadPictureIntoTexture(TextureHolder& holder, const uint8_t* data, size_t size);

bool HoldsTexture(const TextureHolder& holder);

// Bytes of the holder's texture as the memory report counts them: width x
// height of the top level for DXT5, four bytes a pixel otherwise; 0 without one.
uint64_t TextureBytes(const TextureHolder& holder);

}  // namespace image_device
