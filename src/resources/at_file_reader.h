// The readers of the at image-file layouts (the old form, at20, at30, ct30,
// and at30 content with sized textures as zt30 and ut30 store it) and their
// partial reads. They only read: the container decides what to keep and
// reports failures.
#pragma once

#include "resources/binary_source.h"
#include "resources/collision_shape.h"
#include "resources/image_device.h"
#include "resources/image_records.h"

#include <cstdint>
#include <vector>

// The 24-byte header shared by at20, at30, ct30, zt30 and ut30.
struct AtHeader {
    char magic[4] = {};
    int32_t textureCount = 0;
    int32_t frameCount = 0;
    int32_t layerCount = 0;
    int32_t unused[2] = {};
};
static_assert(sizeof(AtHeader) == 24, "stored as 24 bytes in at files");

// Magics as the little-endian int32 of their four bytes.
constexpr int32_t kMagicAt20 = 0x30327461;
constexpr int32_t kMagicAt30 = 0x30337461;
constexpr int32_t kMagicCt30 = 0x30337463;
constexpr int32_t kMagicZt30 = 0x3033747A;
constexpr int32_t kMagicUt30 = 0x30337475;
constexpr int32_t kMagicVt20 = 0x30327476;

// What one read of an at file gives.
struct AtContent {
    std::vector<ImageLayerRecord> layers;
    std::vector<ImageFrameRecord> frames;
    std::vector<CollisionShape> shapes;
    std::vector<OwnedTextureHolder> textures;
};

enum class AtReadResult {
    Ok,
    Malformed,       // a count or size that the bytes there cannot hold, or a short read
    TextureMissing,  // the old form: a texture image gave no texture
};

// Which parts of an at30 or ct30 layout a read keeps; the others are passed over.
struct AtParts {
    bool layers = true;
    bool frames = true;
    bool shapes = true;
};

// How an at30-layout file stores its texture images.
enum class TextureStorage {
    Stream,  // one PNG or DDS image after the other (at30, ct30, at20, old at)
    Sized,   // each: int32 byte count, then an image file of that many bytes (zt30, ut30)
};

// The old form from offset 0; stops at the first texture image that gives no
// texture (what was read until then stays in `content`).
AtReadResult ReadOldAt(FileSource& source, AtContent& content);
// at20 from offset 0.
AtReadResult ReadAt20(FileSource& source, AtContent& content);

AtReadResult ReadAtHeader(BinarySource& source, AtHeader& header);
// The layers and frames of an at30 layout after its header.
AtReadResult ReadAt30Frames(BinarySource& source, const AtHeader& header, AtParts parts,
                            AtContent& content);
// The layers, frame records and shape blocks of a ct30 file after its header.
AtReadResult ReadCt30Frames(BinarySource& source, const AtHeader& header, AtParts parts,
                            AtContent& content);
// `count` texture images; kept in new holders appended to `content` when
// `keep`, else read and dropped. Stream storage needs a FileSource.
AtReadResult ReadTextures(BinarySource& source, TextureStorage storage, int32_t count, bool keep,
                          AtContent& content);
