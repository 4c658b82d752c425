// Writers of the vt image files: vt20 (magic, layers, one image per frame),
// the vt form with PNG frames (no magic) and the run-length vt form (palette
// and runs of indices per frame). Free of GoogleTest.
#pragma once

#include "support/at_file_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// One frame of vt20 and PNG vt files: the image's placement offset pair, then
// one complete PNG or DDS image.
struct VtImageFrame {
    int32_t offsetA = 0, offsetB = 0;
    std::string image;
};

std::string EncodeVt20(const std::vector<AtLayer>& layers, const std::vector<VtImageFrame>& frames);
std::string EncodePngVt(int32_t frameWidth, int32_t frameHeight, const std::vector<VtImageFrame>& frames);

// One frame of a run-length vt file: its size, its placement offset pair, a
// palette of 32-bit pixel values (at most 255) and one palette index per
// pixel, row by row.
struct RunLengthFrame {
    int32_t width = 0, height = 0;
    int32_t offsetA = 0, offsetB = 0;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices;
};

// The (run length, index) pairs of an index plane; runs of 256 are written as 0.
std::string EncodeRuns(const std::vector<uint8_t>& indices);
// One frame block (without its size field).
std::string EncodeRunLengthBlock(const RunLengthFrame& frame);
// The whole file; the stored last-frame index is frames.size() - 1.
std::string EncodeRunLengthVt(const std::vector<RunLengthFrame>& frames);

}  // namespace testing_support
