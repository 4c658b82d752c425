// TEMPORARY device seam: the graphics device is not there yet. Images are not
// made and textures are only passed over (their stream read to its end), so
// that the readers can be built and tested; replaced by the real calls into
// the device once it exists.
#include "resources/image_device.h"

#include <cstring>
#include <vector>

class TextureHolder {
public:
    bool holds = false;
};

void ImageReleaser::operator()(VImage*) const {}
void TextureHolderReleaser::operator()(TextureHolder* holder) const { delete holder; }

namespace {

uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Passes over one PNG (to its end chunk) or DXT5 DDS image; false when neither.
bool PassOverImage(std::FILE* file) {
    const long start = std::ftell(file);
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, 8, file) != 8) return false;
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(signature, kPng, 8) == 0) {
        for (;;) {
            unsigned char chunk[8];
            if (std::fread(chunk, 1, 8, file) != 8) return false;
            const uint32_t length = BigEndian32(chunk);
            if (std::fseek(file, static_cast<long>(length) + 4, SEEK_CUR) != 0) return false;
            if (std::memcmp(chunk + 4, "IEND", 4) == 0) return true;
        }
    }
    std::fseek(file, start, SEEK_SET);
    unsigned char header[128];
    if (std::fread(header, 1, 128, file) != 128) return false;
    int32_t h, w, levels;
    std::memcpy(&h, header + 12, 4);
    std::memcpy(&w, header + 16, 4);
    std::memcpy(&levels, header + 28, 4);
    if (std::memcmp(header, "DDS ", 4) != 0 || std::memcmp(header + 84, "DXT5", 4) != 0) return false;
    for (int32_t i = 0; i < (levels < 1 ? 1 : levels); ++i) {
        const long wi = (w >> i) > 1 ? (w >> i) : 1, hi = (h >> i) > 1 ? (h >> i) : 1;
        std::fseek(file, (wi / 4 > 1 ? wi / 4 : 1) * (hi / 4 > 1 ? hi / 4 : 1) * 16, SEEK_CUR);
    }
    return true;
}

}  // namespace

namespace image_device {

OwnedImage LoadImageFile(const std::string&) { return nullptr; }

OwnedImage ReadStreamImage(std::FILE* file, int32_t, int32_t) {
    PassOverImage(file);
    return nullptr;
}

OwnedImage CutStripFrame(VImage&, int32_t, int32_t, int32_t) { return nullptr; }

OwnedImage MakePixelImage(int32_t, int32_t, int32_t, int32_t, const uint32_t*) { return nullptr; }

bool HasTexture(VImage&) { return false; }
int32_t ImageWidth(VImage&) { return 0; }
int32_t ImageHeight(VImage&) { return 0; }

OwnedTextureHolder ReadStreamTexture(std::FILE* file) {
    OwnedTextureHolder holder(new TextureHolder);
    holder->holds = PassOverImage(file);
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
