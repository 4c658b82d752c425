// The plain image and the vt forms of ImageContainer: one image per frame.
#include "resources/image_container.h"

#include "core/game.h"
#include "platform/fs/fs.h"
#include "resources/at_file_reader.h"
#include "resources/binary_source.h"
#include "resources/run_length_image.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Where a vt file with PNG frames has its first image.
constexpr long kPngVtFirstImageOffset = 20;
// A frame of vt20 and PNG vt files: its offset pair, then an image of at least a signature.
constexpr uint64_t kLeastImageFrameBytes = 8 + 8;
// A run-length frame: its block size, then at least the block's header.
constexpr uint64_t kLeastRunLengthFrameBytes = 4 + 13;

bool PngSignatureAt(std::FILE* file, long offset) {
    unsigned char bytes[8] = {};
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes &&
           std::memcmp(bytes, kPngSignature, sizeof bytes) == 0;
}

}  // namespace

bool ImageContainer::RejectVtFile() {
    images.clear();
    layers.clear();
    CGame::Instance().Error("can't read vt file <%s>", fileName.c_str());
    return false;
}

bool ImageContainer::LoadPlainImage(const std::string& path) {
    kind = kImageKindPlainOrVt;
    OwnedImage strip = image_device::LoadImageFile(path);
    if (!strip || !image_device::HasTexture(*strip)) {
        CGame::Instance().Error("can't open file <%s>", path.c_str());
        // An image without a texture has no pixels to cut (and no size to
        // divide by when the frame size is to come from it).
        return false;
    }
    int32_t width = frameWidth, height = frameHeight;
    if (width == 0 && height == 0) {
        width = image_device::ImageWidth(*strip);
        height = image_device::ImageHeight(*strip);
    }
    // A frame width of 0 (with a height given) or less cuts nothing.
    const int32_t count = width > 0 ? image_device::ImageWidth(*strip) / width : 0;
    for (int32_t i = 0; i < count; ++i) {
        OwnedImage frame = image_device::CutStripFrame(*strip, i * width, width, height);
        if (frame) images.push_back(std::move(frame));
    }
    return true;
}

bool ImageContainer::LoadVtFile(const std::string& path) {
    kind = kImageKindPlainOrVt;
    platform::fs::File file = platform::fs::OpenForReading(path);
    if (!file) {
        CGame::Instance().Error("can't open vt file <%s>", path.c_str());
        return false;
    }
    int32_t magic = 0;
    const bool hasMagic = std::fread(&magic, 1, sizeof magic, file.get()) == sizeof magic;
    bool ok = false;
    if (hasMagic && magic == kMagicVt20) {
        kind = kImageKindVt20;
        std::rewind(file.get());
        FileSource source(file.get());
        ok = ReadVt20(source);
    } else {
        const bool pngFrames = PngSignatureAt(file.get(), kPngVtFirstImageOffset);
        std::rewind(file.get());
        FileSource source(file.get());
        ok = pngFrames ? ReadPngVt(source) : ReadRunLengthVt(source);
    }
    return ok ? true : RejectVtFile();
}

bool ImageContainer::ReadImageFrames(FileSource& source, int32_t frameCount) {
    if (!source.CanHold(frameCount, kLeastImageFrameBytes)) return false;
    images.reserve(static_cast<size_t>(frameCount));
    for (int32_t i = 0; i < frameCount; ++i) {
        int32_t offset[2] = {};
        // Each frame needs at least an image signature after its offset pair.
        if (!source.Read(offset, sizeof offset) || *source.Remaining() < 8) return false;
        OwnedImage image = image_device::ReadStreamImage(source.File(), offset[0], offset[1]);
        source.Resync();
        if (image) images.push_back(std::move(image));
    }
    return true;
}

bool ImageContainer::ReadVt20(FileSource& source) {
    int32_t header[5] = {};  // magic, frame count, layer count, two unused
    if (!source.Read(header, sizeof header)) return false;
    const int32_t frameCount = header[1], layerCount = header[2];
    if (!source.ReadRecords(layers, layerCount)) return false;
    return ReadImageFrames(source, frameCount);
}

bool ImageContainer::ReadPngVt(FileSource& source) {
    int32_t header[3] = {};  // frame count, frame width, frame height
    if (!source.Read(header, sizeof header)) return false;
    const int32_t frameCount = header[0];
    frameWidth = header[1];
    frameHeight = header[2];
    return ReadImageFrames(source, frameCount);
}

bool ImageContainer::ReadRunLengthVt(FileSource& source) {
    int16_t header[5] = {};  // four unused, then the index of the last frame
    if (!source.Read(header, sizeof header)) return false;
    const int32_t frameCount = header[4] + 1;  // none when the last index is below 0
    if (frameCount <= 0) return true;
    if (!source.CanHold(frameCount, kLeastRunLengthFrameBytes)) return false;
    images.reserve(static_cast<size_t>(frameCount));
    std::vector<uint8_t> block;
    RunLengthImage decoded;
    for (int32_t i = 0; i < frameCount; ++i) {
        int32_t blockSize = 0;
        if (!source.ReadInt32(blockSize) || !source.ReadRecords(block, blockSize)) return false;
        if (!DecodeRunLengthBlock(block.data(), block.size(), decoded)) return false;
        // The container ends with the last frame's size.
        frameWidth = decoded.width;
        frameHeight = decoded.height;
        OwnedImage image = image_device::MakePixelImage(decoded.offsetA, decoded.offsetB, decoded.width,
                                                        decoded.height,
                                                        decoded.pixels.empty() ? nullptr : decoded.pixels.data());
        if (image) images.push_back(std::move(image));
    }
    return true;
}
