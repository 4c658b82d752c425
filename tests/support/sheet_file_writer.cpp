/*
 * Builds the text of sheet and controller files as lists of lines, which TextLines joins with the
 * chosen line end. The encoders do not check that their arguments agree, so a fixture can
 * contradict itself. The seed lists mix their output with hand-written text for forms the encoders
 * would not produce.
 */
#include "support/sheet_file_writer.h"

namespace testing_support {

// The last line is ended too, and an empty list gives an empty text.
std::string TextLines(const std::vector<std::string>& lines, bool crlf) {
    std::string text;
    for (const std::string& line : lines) text += line + (crlf ? "\r\n" : "\n");
    return text;
}

std::string EncodeXSheet(int32_t columns, int32_t rows, const std::vector<int32_t>& counts,
                         const std::vector<std::vector<int32_t>>& cells, bool crlf) {
    std::vector<std::string> lines = {std::to_string(columns) + " " + std::to_string(rows)};
    for (int32_t count : counts) lines.push_back(std::to_string(count));
    for (const std::vector<int32_t>& row : cells) {
        std::string line;
        // The blank goes before every cell but the first, so {1, 0, 2} becomes "1 0 2" with
        // nothing trailing. A row without cells still yields an empty line.
        for (int32_t cell : row) line += (line.empty() ? "" : " ") + std::to_string(cell);
        lines.push_back(line);
    }
    return TextLines(lines, crlf);
}

std::string EncodeXSheet20(const std::vector<std::string>& columnNames, const std::vector<std::string>& rows,
                           bool crlf) {
    std::string names;
    for (const std::string& name : columnNames) names += (names.empty() ? "" : ";") + name;
    std::vector<std::string> lines = {"XSheet20;", names};
    lines.insert(lines.end(), rows.begin(), rows.end());
    return TextLines(lines, crlf);
}

// The count comes from the keys themselves, so it always matches the lines that follow.
std::string EncodeController(const std::vector<ControllerKeyLine>& keys, bool crlf) {
    std::vector<std::string> lines = {std::to_string(keys.size()) + ";"};
    for (const ControllerKeyLine& key : keys)
        lines.push_back(std::to_string(key.frame) + ";" + std::to_string(key.x) + ";" + std::to_string(key.y) + ";");
    return TextLines(lines, crlf);
}

// Besides well-formed sheets, these hold headers with negative or huge sides, too few numbers,
// cells that are not numbers, and tagged files that stop early.
std::vector<std::string> SheetSeedFiles() {
    return {
        EncodeXSheet(3, 1, {4, 2, 5}, {{1, 0, 2}}),
        EncodeXSheet(2, 3, {2, 2}, {{1, 2}, {2, -1}, {0, 1}}, true),
        "2 5\n1\n",
        "-3 -7\n",
        "2147483647 2000000000\n1 2 3\n",
        "2 2 1 1 1 x 1\n",
        EncodeXSheet20({"body", "arm", "head"}, {"1;2;3", "3;;5", ";5", "", "2;1;x"}),
        EncodeXSheet20({"body", "  arm  ", ""}, {"1;2", "2;3;"}, true),
        TextLines({"XSheet20"}),
        TextLines({"XSheet20;", ""}),
    };
}

// The hand-written entries have counts larger than their key lines, a missing last semicolon or a
// missing field.
std::vector<std::string> ControllerSeedFiles() {
    return {
        EncodeController({{0, 10, 20}, {1, 30, 40}, {2, -5, 7}}),
        EncodeController({{4, 0, 0}, {4, 1, 1}}, true),
        TextLines({"2;", "5;10;20", "1;2"}),
        TextLines({"3"}),
        TextLines({"2000000000;", "1;2;3;"}),
    };
}

}  // namespace testing_support
