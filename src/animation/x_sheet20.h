// XSheet20: an exposure sheet of the ";"-separated form tagged "XSheet20".
// Its columns carry names that are looked up among the layer records of the
// image container that draws them; a cell counts 1-based within that layer.
// Registered in CGame::xSheets20 once its file has loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ImageContainer;

struct XSheet20Column {
    std::string name;  // one token of at most 250 characters, no blanks
    int32_t enabled = 1;  // 1 shown, 0 hidden
    std::vector<int32_t> cells;  // one per row; -1 shows nothing
};

class XSheet20 {
public:
    // An empty sheet, not yet registered.
    XSheet20() = default;
    // Destroys the animations that show it, then leaves xSheets20 if it entered it.
    ~XSheet20();
    XSheet20(const XSheet20&) = delete;
    XSheet20& operator=(const XSheet20&) = delete;

    // Finds the file by the loaders' rule, reads it and registers the sheet
    // under `name`. False, unregistered, when no candidate opens (silently),
    // when the first line is not the tag (a message box) or when the file
    // cannot be a sheet (reported).
    bool Load(const std::string& name, const std::string& fileName);

    int32_t GetColumnCount() const { return static_cast<int32_t>(columns.size()); }
    // The index into the container's frames that column `column` shows at row
    // `row`, or -1 when it shows nothing. Note the order: column first.
    int32_t GetImageIndex(int32_t column, int32_t row, const ImageContainer& container) const;
    // Every column shown, then column c hidden where the mask's character c is
    // "1"; null shows every column.
    void SetLayMask(const char* mask);
    bool IsRegistered() const { return registered_; }

    std::string name;
    std::vector<XSheet20Column> columns;
    int32_t rowCount = 0;  // the cells of column 0

private:
    bool registered_ = false;
};

// The last XSheet20 of exactly that name, or null.
XSheet20* FindXSheet20(const std::string& name);
