// The integer arithmetic of the animation code: conversions of float results to
// int32 that truncate toward zero and never overflow, and 32-bit sums that wrap
// like the machine's instead of being undefined.
#pragma once

#include <cstdint>

namespace animation_math {

// Truncated toward zero; NaN, infinities and values outside int32 give INT32_MIN.
int32_t TruncToInt32(float value);

inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace animation_math
