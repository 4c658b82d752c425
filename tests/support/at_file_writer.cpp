/*
 * Serialises an AtFile into byte strings, one Encode function per layout, by appending fields in
 * order to a growing string. The Put helpers each write one section and hold no state, so the
 * order of calls in an encoder is the file layout. Counts go ahead of the items they describe, and
 * texture images come last, copied byte for byte. Fields that a layout has no place for are
 * dropped silently.
 */
#include "support/at_file_writer.h"

#include "support/byte_writer.h"
#include "support/plain_image_writer.h"

#include <algorithm>

namespace testing_support {

namespace {

// Writes 24 bytes: four characters of magic, then five integers. Exactly four characters are
// copied, so magic must hold at least that many.
void PutHeader(std::string& out, const char* magic, const AtFile& file) {
    out.append(magic, 4);
    PutInt32(out, static_cast<int32_t>(file.textures.size()));
    PutInt32(out, static_cast<int32_t>(file.frames.size()));
    PutInt32(out, static_cast<int32_t>(file.layers.size()));
    PutInt32(out, 0);
    PutInt32(out, 0);
}

// Each layer takes 264 bytes: a 256-byte name field and two integers. Cutting the name at 255
// leaves at least one padding byte after it; "walk" gives 4 characters and 252 padding bytes.
void PutLayers(std::string& out, const AtFile& file) {
    for (const AtLayer& layer : file.layers) {
        const size_t length = std::min<size_t>(layer.name.size(), 255);
        out.append(layer.name, 0, length);
        PutBytes(out, 256 - length);
        PutInt32(out, layer.firstFrame);
        PutInt32(out, layer.frameCount);
    }
}

// Seven integers, 28 bytes per frame. Polygons and outline are left to the caller, since their
// place differs between layouts.
void PutFrameRecord(std::string& out, const AtFrame& frame) {
    for (int32_t value : {frame.texture, frame.x, frame.y, frame.width, frame.height, frame.hotspotX,
                          frame.hotspotY})
        PutInt32(out, value);
}

void PutSegments(std::string& out, const std::vector<AtSegment>& segments) {
    for (const AtSegment& s : segments) {
        PutFloat(out, s.x1);
        PutFloat(out, s.y1);
        PutFloat(out, s.x2);
        PutFloat(out, s.y2);
    }
}

// at30 layout up to the textures: each frame's record followed by its polygons.
std::string At30Body(const char* magic, const AtFile& file) {
    std::string out;
    PutHeader(out, magic, file);
    PutLayers(out, file);
    for (const AtFrame& frame : file.frames) {
        PutFrameRecord(out, frame);
        PutInt32(out, static_cast<int32_t>(frame.polygons.size()));
        for (const AtPolygon& polygon : frame.polygons) {
            PutInt32(out, polygon.kind);
            PutInt32(out, static_cast<int32_t>(polygon.segments.size()));
            PutSegments(out, polygon.segments);
        }
    }
    return out;
}

// Writes one group of polygons, solids or the rest, in their original order. The kind itself is
// not stored, as the group implies it: kinds 1, 0, 1 give a count of 2 for solids and 1 for the
// others.
void PutCt30Group(std::string& out, const AtFrame& frame, bool solids) {
    int32_t count = 0;
    // The comparison adds 1 for each polygon of the wanted group; it must select the same ones as
    // the loop below, or the count would not match what follows.
    for (const AtPolygon& polygon : frame.polygons) count += (polygon.kind == 1) == solids;
    PutInt32(out, count);
    for (const AtPolygon& polygon : frame.polygons) {
        if ((polygon.kind == 1) != solids) continue;
        PutInt32(out, static_cast<int32_t>(polygon.segments.size()));
        PutSegments(out, polygon.segments);
    }
}

}  // namespace

AtFile FrameStrip(int32_t frames, int32_t side, uint32_t argb) {
    AtFile file;
    for (int32_t i = 0; i < frames; ++i) {
        AtFrame frame;
        frame.x = side * i;
        frame.width = frame.height = side;
        file.frames.push_back(frame);
    }
    // The texture stays one frame wide when there are no frames. With 3 frames of side 16, x runs
    // 0, 16, 32 in a 48 x 16 picture.
    file.textures = {EncodePng(SolidPicture(side * std::max(frames, 1), side, argb))};
    return file;
}

AtPolygon RectanglePolygon(float left, float top, float right, float bottom, int32_t kind) {
    AtPolygon polygon;
    polygon.kind = kind;
    // Each edge starts where the previous one ends, and the last returns to the first corner.
    polygon.segments = {{left, top, right, top},
                        {right, top, right, bottom},
                        {right, bottom, left, bottom},
                        {left, bottom, left, top}};
    return polygon;
}

std::string EncodeOldAt(const AtFile& file) {
    std::string out;
    // The frame count precedes the texture count here, the reverse of PutHeader.
    PutInt32(out, static_cast<int32_t>(file.frames.size()));
    PutInt32(out, static_cast<int32_t>(file.textures.size()));
    for (const AtFrame& frame : file.frames) PutFrameRecord(out, frame);
    for (const std::string& texture : file.textures) out += texture;
    return out;
}

std::string EncodeAt20(const AtFile& file) {
    std::string out;
    PutHeader(out, "at20", file);
    PutLayers(out, file);
    for (const AtFrame& frame : file.frames) PutFrameRecord(out, frame);
    for (const std::string& texture : file.textures) out += texture;
    return out;
}

std::string EncodeAt30(const AtFile& file) {
    std::string out = At30Body("at30", file);
    for (const std::string& texture : file.textures) out += texture;
    return out;
}

std::string EncodeCt30(const AtFile& file) {
    std::string out;
    PutHeader(out, "ct30", file);
    PutLayers(out, file);
    for (const AtFrame& frame : file.frames) PutFrameRecord(out, frame);
    // Shapes follow in a second pass, after the records of all frames, unlike at30 where each
    // record is followed by its own polygons.
    for (const AtFrame& frame : file.frames) {
        PutCt30Group(out, frame, true);
        PutCt30Group(out, frame, false);
        // No count is written, because the outline is a fixed four segments, 64 bytes.
        PutSegments(out, std::vector<AtSegment>(frame.outline.begin(), frame.outline.end()));
    }
    for (const std::string& texture : file.textures) out += texture;
    return out;
}

std::string EncodeGzipAt30(const AtFile& file, const char* magic, bool compressed) {
    std::string out = At30Body(magic, file);
    for (const std::string& texture : file.textures) {
        // The byte count lets a reader find the end of each image; EncodeAt30 joins the images
        // without it.
        PutInt32(out, static_cast<int32_t>(texture.size()));
        out += texture;
    }
    // GzipBytes returns an empty string on failure, and that is passed on.
    return compressed ? GzipBytes(out) : out;
}

}  // namespace testing_support
