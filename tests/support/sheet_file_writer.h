// Writers of the text files of exposure sheets and animation controllers for
// tests and fuzz seeds, so that a fixture shows in a few lines what each line
// of the file holds. Free of GoogleTest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Each line followed by "\n", or by "\r\n" when `crlf` is set.
std::string TextLines(const std::vector<std::string>& lines, bool crlf = false);

// The older sheet form as it is written: "columns rows", one image count a
// line, then one line of blank-separated cells per row.
std::string EncodeXSheet(int32_t columns, int32_t rows, const std::vector<int32_t>& counts,
                         const std::vector<std::vector<int32_t>>& cells, bool crlf = false);

// The tagged form: "XSheet20;", the column names joined by ";", then the
// row lines exactly as given.
std::string EncodeXSheet20(const std::vector<std::string>& columnNames, const std::vector<std::string>& rows,
                           bool crlf = false);

struct ControllerKeyLine {
    int32_t frame = 0, x = 0, y = 0;
};
// "count;", then one "frame;x;y;" line per key.
std::string EncodeController(const std::vector<ControllerKeyLine>& keys, bool crlf = false);

// The sheet and controller files of the tests, as seeds of the fuzzers.
std::vector<std::string> SheetSeedFiles();
std::vector<std::string> ControllerSeedFiles();

}  // namespace testing_support
