#include "animation/x_sheet.h"

#include "animation/animation.h"
#include "animation/arithmetic.h"
#include "animation/layer_grid.h"
#include "animation/x_sheet20.h"
#include "core/game.h"
#include "core/registry_lists.h"
#include "platform/fs/fs.h"
#include "resources/text_field.h"

#include <algorithm>
#include <limits>

namespace {

// The next whitespace-separated decimal integer of the stream, read as a C++
// stream reads an int: white space skipped, an optional sign, at least one
// digit, and a value inside int32. False when there is none; the reading of
// the sheet stops there.
bool ReadInteger(std::FILE* file, int32_t& value) {
    int c = std::getc(file);
    while (c != EOF && IsTextSpace(static_cast<char>(c))) c = std::getc(file);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::getc(file);
    }
    int64_t magnitude = 0;
    bool digits = false;
    bool overflow = false;
    for (; c >= '0' && c <= '9'; c = std::getc(file)) {
        digits = true;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            overflow = true;
            magnitude = int64_t{std::numeric_limits<int32_t>::max()} + 1;
        }
    }
    if (c != EOF) std::ungetc(c, file);
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (!digits || overflow || signedValue > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

}  // namespace

XSheet::XSheet(const std::string& sheetName, const std::string& fileName) : name(sheetName) {
    CGame& game = CGame::Instance();
    if (FindXSheet(name)) game.Error("XSheet with name %s already exist!\n", name.c_str());
    Load(fileName);
    game.xSheets.push_back(this);
}

XSheet::~XSheet() {
    NoThrowScope noThrow;
    CGame& game = CGame::Instance();
    layer_grid::DeleteAnimationsUsing([this](const CAnimation& a) { return a.xSheet == this; });
    if (!registry_lists::Erase(game.xSheets, this)) game.Error("XSheet destructor error: not found in array!\n");
}

bool XSheet::Load(const std::string& fileName) {
    CGame& game = CGame::Instance();
    const std::string found = game.ResolveDataFile(fileName);
    platform::fs::File file = platform::fs::OpenForReading(found);
    if (!file) {
        game.Error("can't find xsheet :%s\n", fileName.c_str());
        return false;
    }
    path = found;
    cells.clear();
    columnOffsets.clear();
    columnCount = rowCount = 0;

    // The header's counts are only believed as far as the file backs them:
    // columns and rows are kept while values can be read, so a stated count
    // never sizes anything by itself.
    int32_t statedColumns = 0, statedRows = 0;
    if (!ReadInteger(file.get(), statedColumns) || !ReadInteger(file.get(), statedRows)) return true;
    rowCount = std::max(statedRows, 0);

    int32_t sum = 0;
    for (int32_t c = 0; c < statedColumns; ++c) {
        int32_t count = 0;
        if (!ReadInteger(file.get(), count)) break;
        sum = animation_math::WrapAdd(sum, count);
        columnOffsets.push_back(sum);
    }
    // Columns whose image count is missing can have no cell either: they show nothing.
    columnCount = static_cast<int32_t>(columnOffsets.size());
    if (columnCount < std::max(statedColumns, 0)) return true;

    bool reading = columnCount > 0;
    for (int32_t r = 0; reading && r < rowCount; ++r) {
        std::vector<int32_t> row;
        for (int32_t c = 0; c < columnCount; ++c) {
            int32_t cell = 0;
            if (!ReadInteger(file.get(), cell)) {
                reading = false;
                break;
            }
            row.push_back(cell);
        }
        if (row.empty()) break;
        row.resize(static_cast<size_t>(columnCount), -1);
        cells.push_back(std::move(row));
    }
    return true;
}

int32_t XSheet::GetImageIndex(int32_t row, int32_t column) const {
    if (column < 0 || column >= columnCount) return -1;
    // A column beyond the end of a mask is not marked "1": hidden.
    if (!layMask.empty() && (static_cast<size_t>(column) >= layMask.size() || layMask[static_cast<size_t>(column)] != '1'))
        return -1;
    if (row < 0 || row >= rowCount || static_cast<size_t>(row) >= cells.size()) return -1;
    const int32_t cell = cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
    if (cell < 1) return -1;
    const int32_t offset = column == 0 ? 0 : columnOffsets[static_cast<size_t>(column) - 1];
    return animation_math::WrapSub(animation_math::WrapAdd(cell, offset), 1);
}

void XSheet::SetLayMask(const char* mask) { layMask = mask ? mask : ""; }

XSheet* FindXSheet(const std::string& name) {
    XSheet* found = nullptr;
    for (XSheet* sheet : CGame::Instance().xSheets)
        if (sheet->name == name) found = sheet;
    return found;
}

void CGame::FreeXSheets() {
    registry_lists::DeleteAll(xSheets);
    registry_lists::DeleteAll(xSheets20);
}
