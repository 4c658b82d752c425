#include "animation/x_sheet20.h"

#include "animation/animation.h"
#include "animation/arithmetic.h"
#include "animation/layer_grid.h"
#include "core/game.h"
#include "core/registry_lists.h"
#include "platform/fs/fs.h"
#include "platform/window/window.h"
#include "resources/image_container.h"
#include "resources/text_field.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t kTagLineCapacity = 1000;  // 999 characters, the line end included
constexpr size_t kMaxColumnName = 250;

// Consumes what is left of a line that did not fit into one read.
void SkipRestOfLine(std::FILE* file) {
    for (int c = std::getc(file); c != EOF && c != '\n'; c = std::getc(file)) {
    }
}

// The first blank-delimited token of a field, at most kMaxColumnName characters.
std::string_view FirstToken(std::string_view field) {
    size_t begin = 0;
    while (begin < field.size() && IsTextSpace(field[begin])) ++begin;
    size_t end = begin;
    while (end < field.size() && !IsTextSpace(field[end])) ++end;
    return field.substr(begin, std::min(end - begin, kMaxColumnName));
}

// The ";"-separated fields of a line; a trailing ";" opens one more, empty field.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t separator = line.find(';');
        fields.push_back(line.substr(0, separator));
        if (separator == std::string_view::npos) return fields;
        line.remove_prefix(separator + 1);
    }
}

bool SameName(const ImageLayerRecord& layer, const std::string& name) {
    const size_t length = strnlen(layer.name, sizeof layer.name);
    return length == name.size() && std::memcmp(layer.name, name.data(), length) == 0;
}

}  // namespace

XSheet20::~XSheet20() {
    NoThrowScope noThrow;
    CGame& game = CGame::Instance();
    layer_grid::DeleteAnimationsUsing([this](const CAnimation& a) { return a.xSheet20 == this; });
    // A sheet whose file did not load never entered the list: nothing to take out.
    if (!registered_) return;
    if (!registry_lists::Erase(game.xSheets20, this))
        game.Error("XSheet20 destructor error: not found in array!\n");
    registered_ = false;
}

bool XSheet20::Load(const std::string& sheetName, const std::string& fileName) {
    CGame& game = CGame::Instance();
    platform::fs::File file = platform::fs::OpenForReading(game.ResolveDataFile(fileName));
    if (!file) return false;
    name = sheetName;
    columns.clear();
    rowCount = 0;

    // The tag must be followed by ";" (or end the file): a line end kept in
    // the line makes it another text.
    std::string tag;
    platform::fs::ReadLine(file.get(), tag, kTagLineCapacity);
    if (!tag.empty() && tag.back() != '\n' && tag.size() == kTagLineCapacity - 1) SkipRestOfLine(file.get());
    const size_t cut = tag.find(';');
    if (cut != std::string::npos) tag.resize(cut);
    if (tag != "XSheet20") {
        platform::window::ShowMessageBox("Open XSheet Error", "Wrong XSheet Version!",
                                         platform::window::MessageBoxIcon::Error);
        return false;
    }

    std::string line;
    int32_t lineNumber = 2;
    const auto tooLong = [&] {
        game.Error("XSheet20 %s: line %d of %s is longer than %zu characters\n", name.c_str(), lineNumber,
                   fileName.c_str(), kMaxTextLineLength);
        columns.clear();
        return false;
    };
    const TextLine namesRead = ReadTextLine(file.get(), line);
    if (namesRead == TextLine::TooLong) return tooLong();
    if (namesRead == TextLine::Read)
        for (std::string_view field : Fields(line)) {
            const std::string_view token = FirstToken(field);
            if (!token.empty()) columns.push_back({std::string(token), 1, {}});
        }
    if (columns.empty()) {
        game.Error("XSheet20 %s: %s names no column\n", name.c_str(), fileName.c_str());
        return false;
    }

    for (;;) {
        ++lineNumber;
        const TextLine read = ReadTextLine(file.get(), line);
        if (read == TextLine::EndOfFile) break;
        if (read == TextLine::TooLong) return tooLong();
        if (line.empty()) continue;  // a line of nothing but its line end
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() > columns.size()) {
            game.Error("XSheet20 %s: line %d of %s has %zu fields for %zu columns\n", name.c_str(), lineNumber,
                       fileName.c_str(), fields.size(), columns.size());
            columns.clear();
            return false;
        }
        // A short row gives the columns it does not reach no cell: their later
        // cells move up by one row.
        for (size_t i = 0; i < fields.size(); ++i) {
            const std::string_view field = fields[i];
            const bool blank = FirstToken(field).empty();
            columns[i].cells.push_back(blank ? -1 : ParseLeadingInt(field.data(), field.data() + field.size()));
        }
    }

    rowCount = static_cast<int32_t>(std::min<size_t>(columns[0].cells.size(), INT32_MAX));
    game.xSheets20.push_back(this);
    registered_ = true;
    return true;
}

int32_t XSheet20::GetImageIndex(int32_t column, int32_t row, const ImageContainer& container) const {
    if (column < 0 || static_cast<size_t>(column) >= columns.size()) return -1;
    const XSheet20Column& c = columns[static_cast<size_t>(column)];
    if (row < 0 || static_cast<size_t>(row) >= c.cells.size()) return -1;
    const int32_t cell = c.cells[static_cast<size_t>(row)];
    if (cell == -1 || c.enabled == 0) return -1;
    // The first layer of that name, byte-exact; a cell of 0 gives the frame just before it.
    for (const ImageLayerRecord& layer : container.layers)
        if (SameName(layer, c.name))
            return animation_math::WrapSub(animation_math::WrapAdd(cell, layer.firstFrame), 1);
    return -1;
}

void XSheet20::SetLayMask(const char* mask) {
    const size_t length = mask ? std::strlen(mask) : 0;
    for (size_t c = 0; c < columns.size(); ++c) columns[c].enabled = c < length && mask[c] == '1' ? 0 : 1;
}

XSheet20* FindXSheet20(const std::string& name) {
    XSheet20* found = nullptr;
    for (XSheet20* sheet : CGame::Instance().xSheets20)
        if (sheet->name == name) found = sheet;
    return found;
}
