// The text form of a composition file: a "CMP" tag line, then counts and
// records line by line, every field followed by ';'. The whole file is read
// into the records first; the templates and nested compositions are made
// afterwards, so that a file refused halfway leaves nothing made.
#include "compose/compose.h"

#include "resources/text_field.h"

#include <cstring>
#include <limits>
#include <string>

namespace {

// The lines of the file. Past its end, and for good once a line was longer
// than a line may be, every line reads as empty.
class LineSource {
public:
    explicit LineSource(std::FILE* file) : file_(file) {
        const long start = std::ftell(file);
        if (start >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
            const long end = std::ftell(file);
            if (end >= start) size_ = static_cast<uint64_t>(end);
            std::fseek(file, start, SEEK_SET);
        }
    }

    const std::string& Next() {
        line_.clear();
        if (failed_) return line_;
        const TextLine read = ReadTextLine(file_, line_);
        if (read != TextLine::Read) line_.clear();
        if (read == TextLine::TooLong) failed_ = true;
        return line_;
    }

    // True when the rest of the file can hold `lines` more lines: each takes at
    // least its line end, but the last one.
    bool CanHold(uint64_t lines) const {
        const long position = std::ftell(file_);
        if (position < 0 || static_cast<uint64_t>(position) > size_) return lines == 0;
        return lines <= size_ - static_cast<uint64_t>(position) + 1;
    }

private:
    std::FILE* file_;
    uint64_t size_ = 0;
    std::string line_;
    bool failed_ = false;
};

// The fields of one line, left to right. A field without its ';' ends the
// line: every field after it reads as missing.
class Fields {
public:
    explicit Fields(const std::string& line) : at_(line.c_str()) {}

    int32_t Int() {
        const int32_t value = ParseIntField(at_);
        Skip();
        return value;
    }
    float Float() {
        const float value = ParseFloatField(at_);
        Skip();
        return value;
    }
    std::string Text() {
        std::string text;
        ParseStringField(at_, text);
        Skip();
        return text;
    }

private:
    void Skip() {
        const char* end = std::strchr(at_, ';');
        at_ = end ? end + 1 : at_ + std::strlen(at_);
    }
    const char* at_;
};

// The element kind the names give: a nested composition, a layer of a
// layered image file, or the whole animation file.
int32_t ElementKind(const std::string& file, const std::string& layer) {
    if (file.find(".cmp") != std::string::npos) return kElementNestedCompose;
    if ((file.find(".at") != std::string::npos || file.find(".vt") != std::string::npos) && !layer.empty())
        return kElementLayer;
    return kElementAnimationFile;
}

void ReadElementCell(const std::string& line, ComposeElementCell& cell) {
    Fields f(line);
    // Images are numbered from 1; 0 and -1 both hide the element.
    const int32_t image = f.Int();
    cell.frame = image == 0 || image == -1 ? -1 : image == std::numeric_limits<int32_t>::min() ? image : image - 1;
    cell.x = static_cast<float>(f.Int());
    cell.y = static_cast<float>(f.Int());
    cell.scaleX = f.Float();
    cell.scaleY = f.Float();
    cell.rotation = f.Float();
    cell.pivotX = static_cast<float>(f.Int());
    cell.pivotY = static_cast<float>(f.Int());
    cell.alpha = f.Int();
}

// The form of the line is chosen by its command; fields a form does not set keep their defaults.
void ReadSoundCell(const std::string& line, SoundCollumnCell& cell) {
    Fields f(line);
    cell.command = f.Int();
    if (cell.command == 1) {
        cell.loops = f.Int();
        cell.volume = f.Float();
        cell.fromMs = f.Int();
        cell.toMs = f.Int();
    }
    if (cell.command == 1 || cell.command == 3) {
        cell.fadeKind = f.Int();
        cell.fadeDelay = f.Int();
        cell.fadeMs = f.Int();
        cell.fadeVolume = f.Float();
        cell.fadeStop = f.Int() != 0;
    }
}

// The sound column and mark counts stand alone on their lines (a ';' may follow).
int32_t PlainCount(const std::string& line) { return ParseLeadingInt(line.data(), line.data() + line.size()); }

constexpr uint64_t kMostRecords = std::numeric_limits<int32_t>::max();

}  // namespace

bool CCompose::LoadText(std::FILE* file) {
    LineSource lines(file);
    blob.clear();
    // Texts go into the blob as they are read, each followed by a zero byte;
    // a record keeps the offset its text got.
    auto addText = [this](const std::string& text) {
        const size_t offset = blob.size();
        blob.insert(blob.end(), text.begin(), text.end());
        blob.push_back('\0');
        return static_cast<int32_t>(std::min<size_t>(offset, std::numeric_limits<int32_t>::max()));
    };

    lines.Next();  // the tag line
    const int32_t frameTotal = ParseIntField(lines.Next().c_str());
    if (frameTotal < 0) return Refuse("a negative count");
    const uint64_t frameLines = uint64_t(frameTotal);
    if (!lines.CanHold(2 * frameLines)) return Refuse("its counts go beyond the end of the file");
    frames.clear();
    frames.reserve(frameLines);
    for (int32_t i = 0; i < frameTotal; ++i) {
        ComposeFrame frame;
        frame.time = ParseIntField(lines.Next().c_str());
        std::string script;
        ParseStringField(lines.Next().c_str(), script);
        frame.textOffset = addText(script);
        frame.SetCompose(this);
        frames.push_back(frame);
    }

    const int32_t elementTotal = ParseIntField(lines.Next().c_str());
    if (elementTotal < 0) return Refuse("a negative count");
    if (!lines.CanHold(uint64_t(elementTotal) * (2 + frameLines)) ||
        uint64_t(elementTotal) * frameLines > kMostRecords)
        return Refuse("its counts go beyond the end of the file");
    elements = std::vector<ComposeElement>(static_cast<size_t>(elementTotal));
    elementCells.assign(static_cast<size_t>(uint64_t(elementTotal) * frameLines), ComposeElementCell{});
    size_t cellIndex = 0;
    for (ComposeElement& element : elements) {
        Fields names(lines.Next());
        const std::string file = names.Text();
        const std::string layer = names.Text();
        element.fileOffset = addText(file);
        element.layerOffset = addText(layer);
        element.id = ParseIntField(lines.Next().c_str());
        element.firstCell = static_cast<int32_t>(cellIndex);
        element.kind = ElementKind(file, layer);
        element.SetCompose(this);
        for (int32_t f = 0; f < frameTotal; ++f) ReadElementCell(lines.Next(), elementCells[cellIndex++]);
    }

    const int32_t columnTotal = PlainCount(lines.Next());
    if (columnTotal < 0) return Refuse("a negative count");
    if (!lines.CanHold(uint64_t(columnTotal) * (2 + frameLines)) ||
        uint64_t(columnTotal) * frameLines > kMostRecords)
        return Refuse("its counts go beyond the end of the file");
    soundColumns = std::vector<SoundCollumn>(static_cast<size_t>(columnTotal));
    soundCells.assign(static_cast<size_t>(uint64_t(columnTotal) * frameLines), SoundCollumnCell{});
    cellIndex = 0;
    for (SoundCollumn& column : soundColumns) {
        // Anything but 0, a missing field included, streams.
        column.streaming = ParseIntField(lines.Next().c_str()) != 0;
        Fields fileField(lines.Next());
        column.fileOffset = addText(fileField.Text());
        column.SetCompose(this);
        column.firstCell = static_cast<int32_t>(cellIndex);
        for (int32_t f = 0; f < frameTotal; ++f) ReadSoundCell(lines.Next(), soundCells[cellIndex++]);
    }

    const int32_t markTotal = PlainCount(lines.Next());
    if (markTotal < 0) return Refuse("a negative count");
    const uint64_t columnLines = uint64_t(columnTotal);
    if (!lines.CanHold(uint64_t(markTotal) * (1 + columnLines)) ||
        soundCells.size() + uint64_t(markTotal) * columnLines > kMostRecords)
        return Refuse("its counts go beyond the end of the file");
    marks.clear();
    marks.reserve(static_cast<size_t>(markTotal));
    soundCells.reserve(soundCells.size() + static_cast<size_t>(uint64_t(markTotal) * columnLines));
    for (int32_t m = 0; m < markTotal; ++m) {
        ComposeMark mark;
        Fields f(lines.Next());
        mark.nameOffset = addText(f.Text());
        mark.frame = f.Int();
        // A mark on frame 0 is not attached to its frame, nor one beyond the last frame.
        if (mark.frame > 0 && mark.frame < frameTotal) frames[static_cast<size_t>(mark.frame)].markIndex = m;
        mark.SetCompose(this);
        mark.firstSoundCell = static_cast<int32_t>(soundCells.size());
        marks.push_back(mark);
        for (int32_t c = 0; c < columnTotal; ++c) {
            SoundCollumnCell cell;
            ReadSoundCell(lines.Next(), cell);
            soundCells.push_back(cell);
        }
    }

    if (blob.size() > size_t{std::numeric_limits<int32_t>::max()}) return Refuse("its texts exceed 2 GiB");
    blobSize = static_cast<int32_t>(blob.size());
    // The counts a binary file of the same composition would hold.
    frameCount = frameTotal;
    markCount = markTotal;
    soundCellCount = static_cast<int32_t>(soundCells.size());
    columnCount = columnTotal;
    elementCellCount = static_cast<int32_t>(elementCells.size());
    elementCount = elementTotal;
    MakeRunTimeObjects(Form::Text);
    return true;
}
