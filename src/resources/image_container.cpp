#include "resources/image_container.h"

#include "core/game.h"
#include "platform/fs/fs.h"
#include "resources/at_file_reader.h"
#include "resources/binary_source.h"
#include "resources/gz_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// The first four bytes of the file's content through the gzip stream (which
// passes a plain file through), as a little-endian int32; 0-filled when short.
int32_t GzipContentMagic(const std::string& path) {
    int32_t magic = 0;
    igzstream stream(path.c_str(), std::ios::in | std::ios::binary);
    stream.read(reinterpret_cast<char*>(&magic), sizeof magic);
    return magic;
}

// The content of a zt30 or ut30 file is read whole through the gzip stream
// before any of it is taken, so that its counts are checked against its size
// as a plain file's are. A compressed file may expand up to this much; one
// that gives more is taken as damaged.
constexpr uint64_t kMostGzipContentBytes = uint64_t{256} << 20;

bool ReadGzipContent(const std::string& path, ContentSource& content) {
    igzstream stream(path.c_str(), std::ios::in | std::ios::binary);
    return content.Fill(stream, kMostGzipContentBytes);
}

// Every magic test of an at file prints the magic it looks at.
bool IsMagic(int32_t magic, int32_t wanted) {
    std::printf("MagicNum %d", magic);
    return magic == wanted;
}

}  // namespace

ImageContainer::ImageContainer(const std::string& fileName, int32_t frameWidth, int32_t frameHeight,
                               int32_t loadMode)
    : fileName(fileName), frameWidth(frameWidth), frameHeight(frameHeight) {
    Load(fileName, frameWidth, frameHeight, loadMode);
    // Last, so that a fatal error leaving the load leaves nothing registered.
    CGame::Instance().imageContainers.push_back(this);
}

ImageContainer::~ImageContainer() {
    NoThrowScope noThrow;
    images.clear();
    textures.clear();
    frames.clear();
    shapes.clear();
    layers.clear();
    std::vector<ImageContainer*>& registry = CGame::Instance().imageContainers;
    const auto entry = std::find(registry.begin(), registry.end(), this);
    if (entry == registry.end()) {
        CGame::Instance().Error("ImageContainer destructor error: not found in array!\n");
    } else {
        registry.erase(entry);
    }
}

bool ImageContainer::Load(const std::string& name, int32_t width, int32_t height, int32_t mode) {
    images.clear();
    textures.clear();
    frames.clear();
    shapes.clear();
    layers.clear();
    frameWidth = width;
    frameHeight = height;
    loadMode = kLoadWithoutShapes;
    // Case-sensitive tests on the whole path, the vt test first.
    if (name.find(".vt") != std::string::npos) return LoadVtFile(name);
    if (name.find(".at") != std::string::npos) return LoadAtFile(name, mode);
    return LoadPlainImage(name);
}

void ImageContainer::Release() {
    --useCount;
    if (useCount < 0) CGame::Instance().Error("ImageContainer error: counter less zero!\n");
}

int32_t ImageContainer::FindLayer(const char* layerName) {
    const std::string_view wanted(layerName);
    for (size_t i = 0; i < layers.size(); ++i) {
        const ImageLayerRecord& layer = layers[i];
        if (std::string_view(layer.name, strnlen(layer.name, sizeof layer.name)) == wanted)
            return static_cast<int32_t>(i);
    }
    CGame::Instance().Error("Layer <%s> in file <%s> not found ", layerName, fileName.c_str());
    return -1;
}

size_t ImageContainer::FrameCount() const {
    return kind == kImageKindPlainOrVt || kind == kImageKindVt20 ? images.size() : frames.size();
}

void ImageContainer::Adopt(AtContent& content) {
    layers = std::move(content.layers);
    frames = std::move(content.frames);
    shapes = std::move(content.shapes);
    textures = std::move(content.textures);
}

bool ImageContainer::RejectAtFile() {
    images.clear();
    textures.clear();
    frames.clear();
    shapes.clear();
    layers.clear();
    CGame::Instance().Error("can't read at file <%s>", fileName.c_str());
    return false;
}

bool ImageContainer::LoadAtFile(const std::string& path, int32_t requestedMode) {
    kind = kImageKindOldAt;
    platform::fs::File file = platform::fs::OpenForReading(path);
    if (!file) {
        CGame::Instance().Error("can't open at file <%s>", path.c_str());
        return false;
    }
    AtContent content;
    AtReadResult result = AtReadResult::Ok;
    const AtParts parts{true, true, requestedMode != kLoadWithoutShapes};
    const bool keepTextures = requestedMode != kLoadWithoutTextures;

    const int32_t gzipMagic = GzipContentMagic(path);
    if (IsMagic(gzipMagic, kMagicZt30) || gzipMagic == kMagicUt30) {
        file.reset();
        kind = kImageKindAt30;
        ContentSource source;
        AtHeader header;
        result = ReadGzipContent(path, source) ? ReadAtHeader(source, header) : AtReadResult::Malformed;
        if (result == AtReadResult::Ok) result = ReadAt30Frames(source, header, parts, content);
        if (result == AtReadResult::Ok)
            result = ReadTextures(source, TextureStorage::Sized, header.textureCount, keepTextures, content);
        loadMode = requestedMode;
    } else {
        FileSource source(file.get());
        int32_t magic = 0;
        source.Read(&magic, sizeof magic);
        std::rewind(file.get());
        source.Resync();
        const bool ct30 = IsMagic(magic, kMagicCt30);
        if (ct30 || IsMagic(magic, kMagicAt30)) {
            kind = kImageKindAt30;
            AtHeader header;
            result = ReadAtHeader(source, header);
            if (result == AtReadResult::Ok) {
                result = ct30 ? ReadCt30Frames(source, header, parts, content)
                              : ReadAt30Frames(source, header, parts, content);
            }
            if (result == AtReadResult::Ok)
                result = ReadTextures(source, TextureStorage::Stream, header.textureCount, keepTextures,
                                      content);
            loadMode = requestedMode;
        } else if (IsMagic(magic, kMagicAt20)) {
            kind = kImageKindAt20;
            result = ReadAt20(source, content);
        } else {
            result = ReadOldAt(source, content);
        }
    }

    if (result == AtReadResult::Malformed) return RejectAtFile();
    Adopt(content);
    if (result == AtReadResult::TextureMissing) {
        // What was read before the failing texture stays.
        CGame::Instance().Error("can't Load Texture from stream <%s>", fileName.c_str());
        return false;
    }
    return true;
}

void ImageContainer::LoadShapesOnly(const std::string& filePath) { Complete(filePath, true); }

void ImageContainer::LoadTexturesOnly(const std::string& filePath) { Complete(filePath, false); }

void ImageContainer::Complete(const std::string& path, bool wantShapes) {
    platform::fs::File file = platform::fs::OpenForReading(path);
    if (!file) {
        CGame::Instance().Error("can't open at file <%s>", path.c_str());
        return;
    }
    AtContent content;
    AtHeader header;
    AtReadResult result = AtReadResult::Ok;
    bool ct30 = false;
    // Layer and frame records are passed over (ct30 files re-read their layers
    // with the shapes, which gives the same records again).
    if (const int32_t gzipMagic = GzipContentMagic(path); gzipMagic == kMagicZt30 || gzipMagic == kMagicUt30) {
        // Compressed or not, these are read through the gzip stream as at load.
        file.reset();
        ContentSource source;
        result = ReadGzipContent(path, source) ? ReadAtHeader(source, header) : AtReadResult::Malformed;
        if (result == AtReadResult::Ok)
            result = ReadAt30Frames(source, header, {false, false, wantShapes}, content);
        if (result == AtReadResult::Ok && !wantShapes)
            result = ReadTextures(source, TextureStorage::Sized, header.textureCount, true, content);
    } else {
        FileSource source(file.get());
        result = ReadAtHeader(source, header);
        ct30 = std::memcmp(header.magic, "ct30", 4) == 0;
        if (result == AtReadResult::Ok) {
            result = ct30 ? ReadCt30Frames(source, header, {wantShapes, false, wantShapes}, content)
                          : ReadAt30Frames(source, header, {false, false, wantShapes}, content);
        }
        if (result == AtReadResult::Ok && !wantShapes)
            result = ReadTextures(source, TextureStorage::Stream, header.textureCount, true, content);
    }
    // Shapes are found by frame index: a file that no longer has the loaded
    // number of frames cannot complete the container.
    if (result == AtReadResult::Ok && wantShapes && content.shapes.size() != frames.size())
        result = AtReadResult::Malformed;
    if (result != AtReadResult::Ok) {
        CGame::Instance().Error("can't read at file <%s>", path.c_str());
        return;
    }
    if (wantShapes) {
        shapes = std::move(content.shapes);
        if (ct30) layers = std::move(content.layers);
    } else {
        for (OwnedTextureHolder& holder : content.textures) textures.push_back(std::move(holder));
    }
    loadMode = kLoadEverything;
}

uint64_t CGame::LoadedTextureBytes() {
    uint64_t bytes = 0;
    for (const ImageContainer* container : imageContainers) {
        for (const OwnedTextureHolder& holder : container->textures)
            if (holder) bytes += image_device::TextureBytes(*holder);
    }
    return bytes;
}
