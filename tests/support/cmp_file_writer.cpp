/*
 * Turns one CmpFile description into the bytes of a composition, as text or as binary. Both forms
 * walk frames, elements, columns and marks and fill short cell lists through CellAt, so the cell
 * counts follow from the frame and column counts. The text form is written straight through, line
 * by line. The binary form grows one string per block, with records pointing into the blob by byte
 * offset and into the cell blocks by index. Its header is therefore encoded last, although Join
 * puts it first.
 */
#include "support/cmp_file_writer.h"

#include "support/byte_writer.h"

#include <cstdio>
#include <cstring>

namespace testing_support {

namespace {

// Nine significant digits are enough for a float to come back unchanged when the text is parsed.
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// The cast drops the fraction towards zero, so 2.7 gives "2" and -2.7 gives "-2".
std::string Whole(float value) { return std::to_string(static_cast<int32_t>(value)); }

// The cell by value, or a default one past the end of the list, so callers can loop over the full
// frame or column count whatever the list holds.
template <class Cell>
Cell CellAt(const std::vector<Cell>& cells, size_t i) {
    return i < cells.size() ? cells[i] : Cell{};
}

// The number of fields depends on the command: a start has ten, a fade change has the command and
// five fade fields, and other commands are the number alone. A default cell is therefore "0;".
std::string SoundCellLine(const CmpSoundCell& c) {
    const std::string fade = std::to_string(c.fadeKind) + ";" + std::to_string(c.fadeDelay) + ";" +
                             std::to_string(c.fadeMs) + ";" + Number(c.fadeVolume) + ";" +
                             (c.fadeStop ? "1" : "0") + ";";
    if (c.command == 1)
        return "1;" + std::to_string(c.loops) + ";" + Number(c.volume) + ";" + std::to_string(c.fromMs) + ";" +
               std::to_string(c.toMs) + ";" + fade;
    if (c.command == 3) return "3;" + fade;
    return std::to_string(c.command) + ";";
}

// Images count from 1 in the text form, so the hidden frame -1 becomes 0. A default cell gives
// "0;0;0;1;1;0;0;0;255;".
std::string ElementCellLine(const CmpElementCell& c) {
    return std::to_string(c.frame + 1) + ";" + Whole(c.x) + ";" + Whole(c.y) + ";" + Number(c.scaleX) + ";" +
           Number(c.scaleY) + ";" + Number(c.rotation) + ";" + Whole(c.pivotX) + ";" + Whole(c.pivotY) + ";" +
           std::to_string(c.alpha) + ";";
}

// A fixed record of 40 bytes: nine 4-byte values, the flag byte and three bytes of padding. Unlike
// the text line, it holds the same fields whatever the command is.
void PutSoundCell(std::string& out, const CmpSoundCell& c) {
    PutInt32(out, c.command);
    PutInt32(out, c.loops);
    PutFloat(out, c.volume);
    PutInt32(out, c.fromMs);
    PutInt32(out, c.toMs);
    PutInt32(out, c.fadeKind);
    PutInt32(out, c.fadeDelay);
    PutInt32(out, c.fadeMs);
    PutFloat(out, c.fadeVolume);
    PutBytes(out, 1, c.fadeStop ? 1 : 0);
    PutBytes(out, 3);
}

// A fixed record of 36 bytes. The frame stays 0-based here and the positions keep their fractions,
// unlike in ElementCellLine.
void PutElementCell(std::string& out, const CmpElementCell& c) {
    PutInt32(out, c.frame);
    for (float value : {c.x, c.y, c.scaleX, c.scaleY, c.rotation, c.pivotX, c.pivotY}) PutFloat(out, value);
    PutInt32(out, c.alpha);
}

}  // namespace

// The names are searched for these pieces anywhere, not just at the end, and ".cmp" wins over the
// others. A name with ".at" but an empty layer falls through to 0.
int32_t CmpKindOf(const std::string& file, const std::string& layer) {
    if (file.find(".cmp") != std::string::npos) return 2;
    if ((file.find(".at") != std::string::npos || file.find(".vt") != std::string::npos) && !layer.empty()) return 1;
    return 0;
}

std::string WriteTextCmp(const CmpFile& file, const std::string& lineEnd) {
    std::string out = "CMP composition" + lineEnd;
    auto line = [&](const std::string& text) { out += text + lineEnd; };
    const size_t frames = file.frames.size();
    line(std::to_string(frames) + ";");
    for (const CmpFrame& f : file.frames) {
        line(std::to_string(f.time) + ";");
        line(f.script + ";");
    }
    line(std::to_string(file.elements.size()) + ";");
    for (const CmpElement& e : file.elements) {
        line(e.file + ";" + e.layer + ";");
        line(std::to_string(e.id) + ";");
        // One line for each frame: missing cells are padded and cells beyond the frame count are
        // left out.
        for (size_t f = 0; f < frames; ++f) line(ElementCellLine(CellAt(e.cells, f)));
    }
    // The column count, like the mark count below, stands without the semicolon that ends the
    // frame and element counts.
    line(std::to_string(file.columns.size()));
    for (const CmpColumn& c : file.columns) {
        line(std::string(c.streaming ? "1" : "0") + ";");
        line(c.file + ";");
        for (size_t f = 0; f < frames; ++f) line(SoundCellLine(CellAt(c.cells, f)));
    }
    line(std::to_string(file.marks.size()));
    for (const CmpMark& m : file.marks) {
        line(m.name + ";" + std::to_string(m.frame) + ";");
        // A mark's cells run over the columns, not over the frames.
        for (size_t c = 0; c < file.columns.size(); ++c) line(SoundCellLine(CellAt(m.cells, c)));
    }
    return out;
}

// The blocks stand in the same order as their counts in the header, so the two orders must change
// together.
std::string CmpBinaryBlocks::Join() const {
    return header + blob + frames + marks + soundCells + columns + elementCells + elements;
}

CmpBinaryBlocks EncodeBinaryCmpBlocks(const CmpFile& file) {
    CmpBinaryBlocks b;
    // Returns where the text starts in the blob. The closing zero byte is part of the blob: after
    // "ab" at offset 0 the next text starts at 3, and an empty text still takes one byte.
    auto addText = [&b](const std::string& text) {
        const auto offset = static_cast<int32_t>(b.blob.size());
        b.blob += text;
        b.blob += '\0';
        return offset;
    };
    const auto frameTotal = static_cast<int32_t>(file.frames.size());
    const auto columnTotal = static_cast<int32_t>(file.columns.size());

    std::vector<int32_t> scriptOffsets, fileOffsets, layerOffsets, soundOffsets, markOffsets;
    for (const CmpFrame& f : file.frames) scriptOffsets.push_back(addText(f.script));
    for (const CmpElement& e : file.elements) {
        fileOffsets.push_back(addText(e.file));
        layerOffsets.push_back(addText(e.layer));
    }
    for (const CmpColumn& c : file.columns) soundOffsets.push_back(addText(c.file));
    for (const CmpMark& m : file.marks) markOffsets.push_back(addText(m.name));

    // The frame records refer to marks by index, with -1 for none. A mark outside the frames is
    // still written but no frame points to it; of two marks on one frame the later one is kept.
    std::vector<int32_t> markOfFrame(file.frames.size(), -1);
    for (size_t m = 0; m < file.marks.size(); ++m) {
        const int32_t frame = file.marks[m].frame;
        if (frame >= 0 && frame < frameTotal) markOfFrame[static_cast<size_t>(frame)] = static_cast<int32_t>(m);
    }
    for (int32_t f = 0; f < frameTotal; ++f) {
        PutInt32(b.frames, scriptOffsets[static_cast<size_t>(f)]);
        PutInt32(b.frames, file.frames[static_cast<size_t>(f)].time);
        PutInt32(b.frames, markOfFrame[static_cast<size_t>(f)]);
        PutUint32(b.frames, 0);
    }

    // Runs on through both loops, because column cells and mark cells share one block. With 2
    // columns and 3 frames the columns take cells 0 to 5, the first mark starts at 6 and the
    // second at 8.
    int32_t soundCellTotal = 0;
    for (const CmpColumn& c : file.columns)
        for (int32_t f = 0; f < frameTotal; ++f, ++soundCellTotal)
            PutSoundCell(b.soundCells, CellAt(c.cells, static_cast<size_t>(f)));
    for (size_t m = 0; m < file.marks.size(); ++m) {
        PutInt32(b.marks, markOffsets[m]);
        // The index of the mark's first cell, so it has to be written before the loop below
        // advances the total.
        PutInt32(b.marks, soundCellTotal);
        PutInt32(b.marks, file.marks[m].frame);
        PutUint32(b.marks, 0);
        for (int32_t c = 0; c < columnTotal; ++c, ++soundCellTotal)
            PutSoundCell(b.soundCells, CellAt(file.marks[m].cells, static_cast<size_t>(c)));
    }
    for (int32_t c = 0; c < columnTotal; ++c) {
        const CmpColumn& column = file.columns[static_cast<size_t>(c)];
        PutUint32(b.columns, 0);
        PutInt32(b.columns, soundOffsets[static_cast<size_t>(c)]);
        PutBytes(b.columns, 1, column.streaming ? 1 : 0);
        PutBytes(b.columns, 3);
        // Holds because the column cells were put first, exactly frameTotal for each column.
        PutInt32(b.columns, c * frameTotal);
        PutUint32(b.columns, 0);
    }

    int32_t elementCellTotal = 0;
    for (size_t e = 0; e < file.elements.size(); ++e) {
        const CmpElement& element = file.elements[e];
        for (int32_t f = 0; f < frameTotal; ++f) PutElementCell(b.elementCells, CellAt(element.cells, static_cast<size_t>(f)));
        PutInt32(b.elements, fileOffsets[e]);
        PutInt32(b.elements, layerOffsets[e]);
        // An explicit kind is stored as given, even where it disagrees with the names.
        PutInt32(b.elements, element.kind == kCmpKindFromNames ? CmpKindOf(element.file, element.layer) : element.kind);
        PutBytes(b.elements, 12);  // template, template name, nested name
        PutInt32(b.elements, 0);   // first and end frame: the loader finds them in the image file
        PutInt32(b.elements, 0);
        PutInt32(b.elements, element.id);
        PutBytes(b.elements, 1, element.shown ? 1 : 0);
        PutBytes(b.elements, 3);
        PutBytes(b.elements, 8);  // animation, animation name
        PutInt32(b.elements, elementCellTotal);
        PutUint32(b.elements, 0);
        elementCellTotal += frameTotal;
    }

    // The first count is the blob's size in bytes; the others are numbers of records.
    for (int32_t count : {static_cast<int32_t>(b.blob.size()), frameTotal, static_cast<int32_t>(file.marks.size()),
                          soundCellTotal, columnTotal, elementCellTotal, static_cast<int32_t>(file.elements.size())})
        PutInt32(b.header, count);
    return b;
}

std::string WriteBinaryCmp(const CmpFile& file) { return EncodeBinaryCmpBlocks(file).Join(); }

// The length stays the same while four bytes remain at the offset. Nearer the end the string
// grows, and an offset past the end throws std::out_of_range.
void SetInt32At(std::string& bytes, size_t offset, int32_t value) {
    std::string encoded;
    PutInt32(encoded, value);
    bytes.replace(offset, encoded.size(), encoded);
}

}  // namespace testing_support
