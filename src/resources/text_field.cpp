#include "resources/text_field.h"

#include "platform/fs/fs.h"

#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t kNoField = -100;

// True when the next characters are a line end (LF or CR LF) or the end of
// the file; a line end is consumed.
bool AtLineEnd(std::FILE* file) {
    int next = std::fgetc(file);
    if (next == '\r') next = std::fgetc(file);
    return next == '\n' || next == EOF;
}

// Where a field that starts at `text` ends: its first ';', else its first
// line end; null when it has neither.
const char* FieldEnd(const char* text) {
    const char* end = std::strchr(text, ';');
    return end ? end : std::strchr(text, '\n');
}

// Numbers in data files are written with a '.', whatever locale a script sets.
locale_t NumericLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

bool IsTextSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int32_t ParseIntField(const char* text) {
    const char* end = FieldEnd(text);
    if (!end || end == text) return kNoField;
    return ParseLeadingInt(text, end);
}

float ParseFloatField(const char* text) {
    const char* end = FieldEnd(text);
    if (!end || end == text) return static_cast<float>(kNoField);
    const std::string field(text, end);
    return static_cast<float>(strtod_l(field.c_str(), nullptr, NumericLocale()));
}

bool ParseStringField(const char* text, std::string& field) {
    if (*text == ';' || *text == '\n' || *text == '\0') {
        field.clear();
        return false;
    }
    const char* end = FieldEnd(text);
    if (!end) return false;
    const size_t length = static_cast<size_t>(end - text);
    field.assign(text, length <= kMaxTextFieldLength ? length : std::strlen(text));
    return true;
}

int32_t ParseLeadingInt(const char* begin, const char* end) {
    // The whole text is read, however long: a long run of blanks before the
    // digits must not cut the number off.
    const char* p = begin;
    while (p < end && IsTextSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Accumulated as a magnitude and capped just past the int32 range, so any
    // number of digits saturates without overflow.
    constexpr int64_t kCap = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > kCap) magnitude = kCap;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);  // -kCap is INT32_MIN itself
}

TextLine ReadTextLine(std::FILE* file, std::string& line) {
    if (!platform::fs::ReadLine(file, line, kMaxTextLineLength + 1)) return TextLine::EndOfFile;
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    else if (line.size() == kMaxTextLineLength && !AtLineEnd(file))
        return TextLine::TooLong;
    line.resize(std::strlen(line.c_str()));
    return TextLine::Read;
}
