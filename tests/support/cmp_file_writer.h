// Writers of composition (.cmp) files for tests, fuzz seeds and the demo: one
// description of a composition, laid out in the text form or in the binary
// form (plain, or gzip-compressed by the caller with GzipBytes). Free of
// GoogleTest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct CmpSoundCell {
    int32_t command = 0;  // 1 start, 2 stop, 3 change the fade, anything else nothing
    int32_t loops = 0;
    float volume = 0.0f;
    int32_t fromMs = 0, toMs = 0;
    int32_t fadeKind = 0, fadeDelay = 0, fadeMs = 0;
    float fadeVolume = 0.0f;
    bool fadeStop = false;
};

struct CmpElementCell {
    int32_t frame = -1;  // 0-based image of the element; -1 hidden
    // The text form writes x, y and the pivot as integers (truncated).
    float x = 0.0f, y = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotation = 0.0f;
    float pivotX = 0.0f, pivotY = 0.0f;
    int32_t alpha = 255;
};

struct CmpFrame {
    int32_t time = 100;
    std::string script{};  // no ';' in the text form
};

// The text form derives the kind from the names; the binary form stores it.
constexpr int32_t kCmpKindFromNames = -1;

struct CmpElement {
    std::string file{};
    std::string layer{};
    int32_t kind = kCmpKindFromNames;
    int32_t id = 0;
    bool shown = true;                  // binary form only
    std::vector<CmpElementCell> cells{};  // one per frame
};

struct CmpColumn {
    std::string file{};
    bool streaming = false;
    std::vector<CmpSoundCell> cells{};  // one per frame
};

struct CmpMark {
    std::string name{};
    int32_t frame = 0;                // 0-based
    std::vector<CmpSoundCell> cells{};  // one per column
};

struct CmpFile {
    std::vector<CmpFrame> frames{};
    std::vector<CmpElement> elements{};
    std::vector<CmpColumn> columns{};
    std::vector<CmpMark> marks{};
};

// The kind the text form gives an element of these names.
int32_t CmpKindOf(const std::string& file, const std::string& layer);

// The text form, lines ended by `lineEnd`. Counts are the sizes of the lists;
// cell lists shorter than the frames (or columns) are padded with default cells.
std::string WriteTextCmp(const CmpFile& file, const std::string& lineEnd = "\n");

// The blocks of the binary form, for tests that damage one of them. Texts and
// cells are laid out as the text form's loader lays them out: the frame
// scripts, then each element's file and layer, each column's file and each
// mark's name; element e's cells from e x F, column c's from c x F, then each
// mark's cells. Every mark is attached to its frame when that frame exists.
struct CmpBinaryBlocks {
    std::string header{};  // the seven counts
    std::string blob{}, frames{}, marks{}, soundCells{}, columns{}, elementCells{}, elements{};
    std::string Join() const;
};
CmpBinaryBlocks EncodeBinaryCmpBlocks(const CmpFile& file);
std::string WriteBinaryCmp(const CmpFile& file);

// Overwrites the little-endian int32 at `offset` of `bytes`.
void SetInt32At(std::string& bytes, size_t offset, int32_t value);

}  // namespace testing_support
