#include "resources/text_field.h"

#include <cstring>
#include <limits>

namespace {

constexpr int32_t kNoField = -100;

// The white space the C library skips before a number (the "C" locale's).
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int32_t ParseIntField(const char* text) {
    const char* end = std::strchr(text, ';');
    if (!end) end = std::strchr(text, '\n');
    if (!end || end == text) return kNoField;

    // The whole field is read, however long: a long run of blanks before the
    // digits must not cut the number off.
    const char* p = text;
    while (p < end && IsSpace(*p)) ++p;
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
