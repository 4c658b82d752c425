// Writes the files of streamed animations: the data file of stored picture
// files with its header and tables, and the text description that names it
// and lists the stored frames of every sequence. Free of GoogleTest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The data file's fixed part: 16 header bytes (an unused value, the two header
// values, N), N 64-bit frame positions and N 32-bit frame sizes.
std::string EncodeStreamTables(const std::vector<int64_t>& offsets, const std::vector<int32_t>& sizes,
                               int32_t headerA = 0, int32_t headerB = 0);
// A whole data file: the tables, then the frames back to back in their order.
std::string EncodeStreamData(const std::vector<std::string>& frames);

// A description: the first line as given (the data file name, its ';' and
// whatever follows), then "S;", "F;" and one "n;" line per frame number, every
// line ended by `lineEnd`.
std::string StreamDescription(const std::string& firstLine, int32_t sequences, int32_t framesPerSequence,
                              const std::vector<int32_t>& frameNumbers, const std::string& lineEnd = "\n");

}  // namespace testing_support
