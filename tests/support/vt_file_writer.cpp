/*
 * Builds three forms of vt file as strings. Two of them store finished images, each behind its two
 * offsets, through the shared PutImageFrames; the third stores palette indices as runs, each frame
 * in a block with its size in front. The arguments are written without checks, so a caller must
 * keep them consistent.
 */
#include "support/vt_file_writer.h"

#include "support/byte_writer.h"

#include <algorithm>

namespace testing_support {

namespace {

void PutImageFrames(std::string& out, const std::vector<VtImageFrame>& frames) {
    for (const VtImageFrame& frame : frames) {
        PutInt32(out, frame.offsetA);
        PutInt32(out, frame.offsetB);
        out += frame.image;
    }
}

}  // namespace

std::string EncodeVt20(const std::vector<AtLayer>& layers, const std::vector<VtImageFrame>& frames) {
    std::string out = "vt20";
    PutInt32(out, static_cast<int32_t>(frames.size()));
    PutInt32(out, static_cast<int32_t>(layers.size()));
    PutInt32(out, 0);
    PutInt32(out, 0);
    for (const AtLayer& layer : layers) {
        // The cut at 255 leaves at least one byte of the 256-byte field for PutBytes; a name of 5
        // bytes leaves 251.
        const size_t length = std::min<size_t>(layer.name.size(), 255);
        out.append(layer.name, 0, length);
        PutBytes(out, 256 - length);
        PutInt32(out, layer.firstFrame);
        PutInt32(out, layer.frameCount);
    }
    PutImageFrames(out, frames);
    return out;
}

std::string EncodePngVt(int32_t frameWidth, int32_t frameHeight, const std::vector<VtImageFrame>& frames) {
    std::string out;
    PutInt32(out, static_cast<int32_t>(frames.size()));
    PutInt32(out, frameWidth);
    PutInt32(out, frameHeight);
    PutImageFrames(out, frames);
    return out;
}

// Writes pairs of run length and index. The indices are one sequence, so a run may cross from one
// picture row into the next.
std::string EncodeRuns(const std::vector<uint8_t>& indices) {
    std::string out;
    size_t i = 0;
    while (i < indices.size()) {
        size_t run = 1;
        while (run < 256 && i + run < indices.size() && indices[i + run] == indices[i]) ++run;
        // A byte cannot hold 256, so that length is written as 0. 300 equal indices become a run
        // of 0 and a run of 44.
        out.push_back(static_cast<char>(run == 256 ? 0 : run));
        out.push_back(static_cast<char>(indices[i]));
        i += run;
    }
    return out;
}

std::string EncodeRunLengthBlock(const RunLengthFrame& frame) {
    std::string out;
    // Sides are stored less one: a width of 64 is written as 63.
    PutInt16(out, static_cast<int16_t>(frame.width - 1));
    PutInt16(out, static_cast<int16_t>(frame.height - 1));
    PutInt32(out, frame.offsetA);
    PutInt32(out, frame.offsetB);
    // The palette's size is kept in one byte, so 256 colours are written as 0.
    out.push_back(static_cast<char>(frame.palette.size()));
    for (uint32_t colour : frame.palette) PutUint32(out, colour);
    out += EncodeRuns(frame.indices);
    return out;
}

std::string EncodeRunLengthVt(const std::vector<RunLengthFrame>& frames) {
    std::string out;
    for (int i = 0; i < 4; ++i) PutInt16(out, 0);
    // The frame count is stored less one as well, so an empty list writes -1.
    PutInt16(out, static_cast<int16_t>(static_cast<int32_t>(frames.size()) - 1));
    for (const RunLengthFrame& frame : frames) {
        const std::string block = EncodeRunLengthBlock(frame);
        // The size counts the block alone, without these four bytes.
        PutInt32(out, static_cast<int32_t>(block.size()));
        out += block;
    }
    return out;
}

}  // namespace testing_support
