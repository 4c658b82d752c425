/*
 * Builds the two files of a streamed animation as strings. EncodeStreamData works out where each
 * frame will lie, has EncodeStreamTables write the header and tables, and appends the frames in
 * the same order.
 */
#include "support/stream_file_writer.h"

#include "support/byte_writer.h"

namespace testing_support {

// N is taken from offsets alone and sizes is written as it is, so tables of unequal length can be
// made.
std::string EncodeStreamTables(const std::vector<int64_t>& offsets, const std::vector<int32_t>& sizes,
                               int32_t headerA, int32_t headerB) {
    std::string out;
    PutInt32(out, 0);
    PutInt32(out, headerA);
    PutInt32(out, headerB);
    PutInt32(out, static_cast<int32_t>(offsets.size()));
    for (int64_t offset : offsets) {
        // The low half of the 64-bit position comes first, then the high half.
        PutUint32(out, static_cast<uint32_t>(static_cast<uint64_t>(offset)));
        PutUint32(out, static_cast<uint32_t>(static_cast<uint64_t>(offset) >> 32));
    }
    for (int32_t size : sizes) PutInt32(out, size);
    return out;
}

std::string EncodeStreamData(const std::vector<std::string>& frames) {
    std::vector<int64_t> offsets;
    std::vector<int32_t> sizes;
    // The first frame follows 16 header bytes and 12 table bytes per frame. Two frames of 5 and 7
    // bytes lie at 40 and 45.
    int64_t position = 16 + 12 * static_cast<int64_t>(frames.size());
    for (const std::string& frame : frames) {
        offsets.push_back(position);
        sizes.push_back(static_cast<int32_t>(frame.size()));
        position += static_cast<int64_t>(frame.size());
    }
    std::string out = EncodeStreamTables(offsets, sizes);
    for (const std::string& frame : frames) out += frame;
    return out;
}

std::string StreamDescription(const std::string& firstLine, int32_t sequences, int32_t framesPerSequence,
                              const std::vector<int32_t>& frameNumbers, const std::string& lineEnd) {
    std::string out = firstLine + lineEnd;
    out += std::to_string(sequences) + ";" + lineEnd;
    out += std::to_string(framesPerSequence) + ";" + lineEnd;
    for (int32_t number : frameNumbers) out += std::to_string(number) + ";" + lineEnd;
    return out;
}

}  // namespace testing_support
