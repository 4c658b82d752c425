// The texture stream loader: one PNG or DXT5 DDS image read from an open file
// at its position into a new texture, leaving the position right after the
// image (image files store their textures back to back). Also the PNG
// signature test and the holder of an atlas texture. Textures are the
// power-of-two sizes of platform::gfx::PowerOfTwo.
#pragma once

#include "platform/gfx/ref.h"
#include "platform/gfx/texture.h"

#include <cstdint>
#include <cstdio>

namespace platform::gfx {
class Device;
}

// Null for data that is neither PNG nor a DXT5 DDS, and when no texture can be
// made; a decoding failure shows the message box "Can't read png/dds!". The
// out sizes (either may be null) receive the image's own size on success.
// Without a device a PNG is still read to its end, a DDS only to its header.
platform::gfx::Ref<platform::gfx::Texture> LoadTextureFromStream(FILE* file, platform::gfx::Device* device,
                                                                 int32_t* width, int32_t* height, bool dynamic);

// Reads 8 bytes and tells whether they are the PNG signature.
bool IsPngAtCursor(FILE* file);

// One atlas texture of an image container.
struct TextureHolder {
    platform::gfx::Ref<platform::gfx::Texture> texture;
    // Lets go of the texture; the holder is empty afterwards.
    void Release() { texture.Reset(); }
};
