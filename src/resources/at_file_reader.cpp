#include "resources/at_file_reader.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint64_t kFrameRecordBytes = sizeof(ImageFrameRecord);
constexpr uint64_t kLayerRecordBytes = sizeof(ImageLayerRecord);
constexpr uint64_t kSegmentBytes = sizeof(CollisionSegment);
// The least an at30 frame takes: its record and its polygon count.
constexpr uint64_t kLeastAt30FrameBytes = kFrameRecordBytes + 4;
// The least an at30 polygon takes: its kind and its segment count.
constexpr uint64_t kLeastPolygonBytes = 8;
// The least a ct30 frame takes: its record, two polygon counts and the outline.
constexpr uint64_t kCt30OutlineBytes = 4 * kSegmentBytes;
constexpr uint64_t kLeastCt30FrameBytes = kFrameRecordBytes + 8 + kCt30OutlineBytes;
// A texture image begins with at least a signature of 8 bytes; a sized one with its count.
constexpr uint64_t kLeastStreamImageBytes = 8;
constexpr uint64_t kSizeFieldBytes = 4;

AtReadResult Check(bool ok) { return ok ? AtReadResult::Ok : AtReadResult::Malformed; }

AtReadResult ReadOrSkipLayers(BinarySource& source, int32_t count, bool keep, AtContent& content) {
    if (keep) return Check(source.ReadRecords(content.layers, count));
    return Check(source.CanHold(count, kLayerRecordBytes) &&
                 source.Skip(static_cast<uint64_t>(count) * kLayerRecordBytes));
}

// Reads one polygon's segments into `polygon`, widening the bounds by both
// end points of every segment.
bool ReadPolygonSegments(BinarySource& source, int32_t count, CollisionPolygon& polygon, float& minX,
                         float& minY, float& maxX, float& maxY) {
    if (!source.ReadRecords(polygon, count)) return false;
    for (const CollisionSegment& s : polygon) {
        for (float x : {s.x1, s.x2}) {
            if (x < minX) minX = x;
            if (x > maxX) maxX = x;
        }
        for (float y : {s.y1, s.y2}) {
            if (y < minY) minY = y;
            if (y > maxY) maxY = y;
        }
    }
    return true;
}

bool SkipSegments(BinarySource& source, int32_t count) {
    return source.CanHold(count, kSegmentBytes) && source.Skip(static_cast<uint64_t>(count) * kSegmentBytes);
}

// The polygons of one at30 frame into its shape: kind 1 a solid, any other a
// hole; the outline is the bounding rectangle of every end point. A frame
// without polygons gets the inverted rectangle of the starting bounds.
bool ReadAt30Shape(BinarySource& source, int32_t polygonCount, CollisionShape& shape) {
    float minX = std::numeric_limits<float>::max(), minY = std::numeric_limits<float>::max();
    float maxX = -std::numeric_limits<float>::max(), maxY = -std::numeric_limits<float>::max();
    shape.solids.reserve(static_cast<size_t>(polygonCount));
    shape.holes.reserve(static_cast<size_t>(polygonCount));
    for (int32_t i = 0; i < polygonCount; ++i) {
        int32_t kind = 0, segmentCount = 0;
        if (!source.ReadInt32(kind) || !source.ReadInt32(segmentCount)) return false;
        std::vector<CollisionPolygon>& list = kind == 1 ? shape.solids : shape.holes;
        list.emplace_back();
        if (!ReadPolygonSegments(source, segmentCount, list.back(), minX, minY, maxX, maxY)) return false;
    }
    shape.solids.shrink_to_fit();
    shape.holes.shrink_to_fit();
    shape.outline = {{minX, minY, maxX, minY},
                     {maxX, minY, maxX, maxY},
                     {maxX, maxY, minX, maxY},
                     {minX, maxY, minX, minY}};
    return true;
}

bool SkipAt30Polygons(BinarySource& source, int32_t polygonCount) {
    for (int32_t i = 0; i < polygonCount; ++i) {
        int32_t kind = 0, segmentCount = 0;
        if (!source.ReadInt32(kind) || !source.ReadInt32(segmentCount)) return false;
        if (!SkipSegments(source, segmentCount)) return false;
    }
    return true;
}

// One group of ct30 polygons (the solids or the holes): a count, then each
// polygon's segment count and segments.
bool ReadCt30Group(BinarySource& source, std::vector<CollisionPolygon>* keep) {
    int32_t count = 0;
    if (!source.ReadInt32(count) || !source.CanHold(count, kSizeFieldBytes)) return false;
    if (keep) keep->resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t segmentCount = 0;
        if (!source.ReadInt32(segmentCount)) return false;
        if (keep ? !source.ReadRecords((*keep)[i], segmentCount) : !SkipSegments(source, segmentCount))
            return false;
    }
    return true;
}

// Texture images are read while the data holds them. A count larger than the
// images that follow leaves the missing ones out: a frame that names one draws
// nothing, as one whose image could not be read. Reading stops at less than a
// signature's worth of data; every image read takes at least that much.
AtReadResult ReadStreamTextures(FileSource& source, int32_t count, bool keep, AtContent& content) {
    if (count < 0) return AtReadResult::Malformed;
    if (keep)
        content.textures.reserve(content.textures.size() +
                                 std::min<size_t>(static_cast<size_t>(count), *source.Remaining() / kLeastStreamImageBytes));
    for (int32_t i = 0; i < count && *source.Remaining() >= kLeastStreamImageBytes; ++i) {
        OwnedTextureHolder holder = image_device::ReadStreamTexture(source.File());
        source.Resync();
        if (keep) content.textures.push_back(std::move(holder));
    }
    return AtReadResult::Ok;
}

// Textures stored with their byte count, read while the data holds them: the
// first whose count or bytes are not all there ends the list.
AtReadResult ReadSizedTextures(BinarySource& source, int32_t count, bool keep, AtContent& content) {
    if (count < 0) return AtReadResult::Malformed;
    if (keep)
        content.textures.reserve(content.textures.size() +
                                 std::min<size_t>(static_cast<size_t>(count), *source.Remaining() / kSizeFieldBytes));
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i) {
        int32_t size = 0;
        if (!source.ReadInt32(size) || !source.CanHold(size, 1)) break;
        if (!keep) {
            source.Skip(static_cast<uint64_t>(size));
            continue;
        }
        source.ReadRecords(bytes, size);
        content.textures.push_back(image_device::TextureFromMemory(bytes.data(), bytes.size()));
    }
    return AtReadResult::Ok;
}

}  // namespace

AtReadResult ReadOldAt(FileSource& source, AtContent& content) {
    int32_t frameCount = 0, textureCount = 0;
    if (!source.ReadInt32(frameCount) || !source.ReadInt32(textureCount) || textureCount < 0)
        return AtReadResult::Malformed;
    if (!source.ReadRecords(content.frames, frameCount)) return AtReadResult::Malformed;
    for (int32_t i = 0; i < textureCount; ++i) {
        OwnedTextureHolder holder = image_device::ReadStreamTexture(source.File());
        source.Resync();
        if (!image_device::HoldsTexture(*holder)) return AtReadResult::TextureMissing;
        content.textures.push_back(std::move(holder));
    }
    return AtReadResult::Ok;
}

AtReadResult ReadAt20(FileSource& source, AtContent& content) {
    AtHeader header;
    if (AtReadResult r = ReadAtHeader(source, header); r != AtReadResult::Ok) return r;
    if (!source.ReadRecords(content.layers, header.layerCount) ||
        !source.ReadRecords(content.frames, header.frameCount))
        return AtReadResult::Malformed;
    return ReadTextures(source, TextureStorage::Stream, header.textureCount, true, content);
}

AtReadResult ReadAtHeader(BinarySource& source, AtHeader& header) {
    return Check(source.Read(&header, sizeof header));
}

AtReadResult ReadAt30Frames(BinarySource& source, const AtHeader& header, AtParts parts,
                            AtContent& content) {
    if (AtReadResult r = ReadOrSkipLayers(source, header.layerCount, parts.layers, content);
        r != AtReadResult::Ok)
        return r;
    const int32_t frameCount = header.frameCount;
    if (!source.CanHold(frameCount, kLeastAt30FrameBytes)) return AtReadResult::Malformed;
    if (parts.frames) content.frames.reserve(static_cast<size_t>(frameCount));
    if (parts.shapes) content.shapes.reserve(static_cast<size_t>(frameCount));
    for (int32_t i = 0; i < frameCount; ++i) {
        ImageFrameRecord record;
        int32_t polygonCount = 0;
        if (!source.Read(&record, sizeof record) || !source.ReadInt32(polygonCount) ||
            !source.CanHold(polygonCount, kLeastPolygonBytes))
            return AtReadResult::Malformed;
        if (parts.frames) content.frames.push_back(record);
        if (parts.shapes) {
            content.shapes.emplace_back();
            if (!ReadAt30Shape(source, polygonCount, content.shapes.back())) return AtReadResult::Malformed;
        } else if (!SkipAt30Polygons(source, polygonCount)) {
            return AtReadResult::Malformed;
        }
    }
    return AtReadResult::Ok;
}

AtReadResult ReadCt30Frames(BinarySource& source, const AtHeader& header, AtParts parts,
                            AtContent& content) {
    if (AtReadResult r = ReadOrSkipLayers(source, header.layerCount, parts.layers, content);
        r != AtReadResult::Ok)
        return r;
    const int32_t frameCount = header.frameCount;
    if (!source.CanHold(frameCount, kLeastCt30FrameBytes)) return AtReadResult::Malformed;
    if (parts.frames) {
        if (!source.ReadRecords(content.frames, frameCount)) return AtReadResult::Malformed;
    } else if (!source.Skip(static_cast<uint64_t>(frameCount) * kFrameRecordBytes)) {
        return AtReadResult::Malformed;
    }
    if (parts.shapes) content.shapes.resize(static_cast<size_t>(frameCount));
    for (int32_t i = 0; i < frameCount; ++i) {
        CollisionShape* shape = parts.shapes ? &content.shapes[i] : nullptr;
        if (!ReadCt30Group(source, shape ? &shape->solids : nullptr) ||
            !ReadCt30Group(source, shape ? &shape->holes : nullptr))
            return AtReadResult::Malformed;
        // The outline is stored, not computed.
        if (shape ? !source.ReadRecords(shape->outline, 4) : !source.Skip(kCt30OutlineBytes))
            return AtReadResult::Malformed;
    }
    return AtReadResult::Ok;
}

AtReadResult ReadTextures(BinarySource& source, TextureStorage storage, int32_t count, bool keep,
                          AtContent& content) {
    if (storage == TextureStorage::Sized) return ReadSizedTextures(source, count, keep, content);
    auto* file = dynamic_cast<FileSource*>(&source);
    if (!file) return AtReadResult::Malformed;
    return ReadStreamTextures(*file, count, keep, content);
}
