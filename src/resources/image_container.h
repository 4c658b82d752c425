// ImageContainer: one loaded image file (a plain image cut into a strip of
// frames, a vt file of one image per frame, or an at file of atlas textures
// with frame records, named layers and one collision shape per frame). The
// animation templates of a file share it by use count; it registers itself in
// CGame's imageContainers list.
#pragma once

#include "resources/collision_shape.h"
#include "resources/image_device.h"
#include "resources/image_records.h"

#include <cstdint>
#include <string>
#include <vector>

// The form of the file a container holds (its kind).
constexpr int32_t kImageKindPlainOrVt = 0;  // plain image, or vt file without magic
constexpr int32_t kImageKindOldAt = 1;
constexpr int32_t kImageKindVt20 = 2;
constexpr int32_t kImageKindAt20 = 3;
constexpr int32_t kImageKindAt30 = 4;  // at30, ct30, zt30, ut30

// What a container loaded of its file (its load mode).
constexpr int32_t kLoadEverything = 0;
constexpr int32_t kLoadWithoutShapes = 1;
constexpr int32_t kLoadWithoutTextures = 2;

class BinarySource;
class FileSource;
struct AtContent;

class ImageContainer {
public:
    // Loads the file and registers the container, whatever the load gave.
    // When a fatal error leaves the load, nothing stays registered.
    ImageContainer(const std::string& fileName, int32_t frameWidth, int32_t frameHeight,
                   int32_t loadMode);
    ~ImageContainer();
    ImageContainer(const ImageContainer&) = delete;
    ImageContainer& operator=(const ImageContainer&) = delete;

    // Recognises the file's form and reads it; false after a reported failure.
    bool Load(const std::string& fileName, int32_t frameWidth, int32_t frameHeight, int32_t loadMode);

    void AddRef() { ++useCount; }
    int32_t GetRefCount() const { return useCount; }
    // One use less; below zero is reported (and the count stays negative).
    void Release();

    // 0-based index of the first layer record of that name (byte-exact), or -1
    // after reporting that there is none.
    int32_t FindLayer(const char* layerName);

    // Complete a kind-4 container loaded without its shapes / textures; the
    // load mode then becomes 0. A file that cannot be read again is reported
    // and leaves the container as it was.
    void LoadShapesOnly(const std::string& filePath);
    void LoadTexturesOnly(const std::string& filePath);

    // The number of frames: images for kinds 0 and 2, frame records otherwise.
    size_t FrameCount() const;

    int32_t kind = kImageKindPlainOrVt;
    int32_t loadMode = kLoadWithoutShapes;
    std::string fileName;
    std::vector<OwnedImage> images;  // kinds 0 and 2: one image per frame
    std::vector<OwnedTextureHolder> textures;  // kinds 1, 3 and 4: the atlas textures
    std::vector<ImageFrameRecord> frames;  // kinds 1, 3 and 4: one record per frame
    // Kind 4 with its shapes loaded: one shape per frame record.
    std::vector<CollisionShape> shapes;
    std::vector<ImageLayerRecord> layers;  // vt20, at20 and the at30 family
    int32_t frameWidth = 0, frameHeight = 0;
    int32_t useCount = 0;

private:
    bool LoadVtFile(const std::string& path);
    bool LoadAtFile(const std::string& path, int32_t requestedMode);
    bool LoadPlainImage(const std::string& path);

    bool ReadVt20(FileSource& source);
    bool ReadPngVt(FileSource& source);
    bool ReadRunLengthVt(FileSource& source);
    // vt20 and PNG vt frames: an offset pair and one image stream each.
    bool ReadImageFrames(FileSource& source, int32_t frameCount);

    // Reads the shapes or the textures of an at30-family file again and adds
    // them (LoadShapesOnly, LoadTexturesOnly).
    void Complete(const std::string& path, bool shapes);

    // Takes what an at reader read into the lists.
    void Adopt(AtContent& content);
    // Report a malformed file and empty every list, so that nothing half read
    // is left for the readers of the container; false.
    bool RejectAtFile();
    bool RejectVtFile();
};
