// XSheet: an exposure sheet of the older form, a stream of integers. For every
// frame (row) it names, per drawing layer (column), one image of the column's
// run of the image container's frames; the runs lie one after another in
// column order. Registered in CGame::xSheets by its constructor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class XSheet {
public:
    // Reads the file (reporting one that is found nowhere) and registers itself
    // whatever the reading gave; a name already registered is reported.
    XSheet(const std::string& name, const std::string& fileName);
    // Destroys the animations that show it, then leaves xSheets.
    ~XSheet();
    XSheet(const XSheet&) = delete;
    XSheet& operator=(const XSheet&) = delete;

    // Finds the file by the loaders' rule and reads it; false after reporting
    // that no candidate opens.
    bool Load(const std::string& fileName);

    int32_t GetColumnCount() const { return columnCount; }
    // The index into the container's frames that column `column` shows at row
    // `row`, or -1 when it shows nothing.
    int32_t GetImageIndex(int32_t row, int32_t column) const;
    // Null empties the mask; a non-empty mask shows exactly the columns whose
    // character is "1".
    void SetLayMask(const char* mask);

    std::string name;
    std::string path;  // the file as found; empty until one was
    // cells[row][column], 1-based within the column's run; <= 0 shows nothing.
    // Only the rows the file holds values for are kept: the rest read as -1.
    std::vector<std::vector<int32_t>> cells;
    // The columns the file gave an image count for (at most the stated count).
    int32_t columnCount = 0;
    std::string layMask;
    int32_t rowCount = 0;  // as stated in the file (negative gives 0)
    // columnOffsets[c] = count[0] + ... + count[c].
    std::vector<int32_t> columnOffsets;
};

// The last XSheet of exactly that name, or null.
XSheet* FindXSheet(const std::string& name);
