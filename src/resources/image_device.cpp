// TEMPORARY device seam: the graphics device is not there yet. Images are not
// made and textures are only passed over (their stream read to its end), so
// that the readers can be built and tested; replaced by the real calls into
// the device once it exists.
#include "resources/image_device.h"

#include "resources/image_stream.h"

#include <cstring>
#include <vector>

class TextureHolder {
public:
    bool holds = false;
};

void ImageReleaser::operator()(VImage*) const {}
void TextureHolderReleaser::operator()(TextureHolder* holder) const { delete holder; }

namespace image_device {

OwnedImage LoadImageFile(const std::string&) { return nullptr; }

OwnedImage ReadStreamImage(std::FILE* file, int32_t, int32_t) {
    PassOverImageStream(file);
    return nullptr;
}

OwnedImage CutStripFrame(VImage&, int32_t, int32_t, int32_t) { return nullptr; }

OwnedImage MakePixelImage(int32_t, int32_t, int32_t, int32_t, const uint32_t*) { return nullptr; }

bool HasTexture(VImage&) { return false; }
int32_t ImageWidth(VImage&) { return 0; }
int32_t ImageHeight(VImage&) { return 0; }

OwnedTextureHolder ReadStreamTexture(std::FILE* file) {
    OwnedTextureHolder holder(new TextureHolder);
    holder->holds = PassOverImageStream(file);
    return holder;
}

OwnedTextureHolder TextureFromMemory(const uint8_t* data, size_t size) {
    OwnedTextureHolder holder(new TextureHolder);
    holder->holds = size >= 8 && data[0] == 0x89;
    return holder;
}

bool HoldsTexture(const TextureHolder& holder) { return holder.holds; }

uint64_t TextureBytes(const TextureHolder&) { return 0; }

}  // namespace image_device
