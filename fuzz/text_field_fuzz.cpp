// Fuzzes ParseIntField against a reference built on the C library's strtol
// (with int32 saturation); any difference aborts. With PANTOMIME_FUZZ_SEEDS set
// it first writes a few typical data lines as seeds into that directory.
#include "fuzz_seeds.h"
#include "resources/text_field.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

int32_t ReferenceParse(const std::string& text) {
    size_t end = text.find(';');
    if (end == std::string::npos) end = text.find('\n');
    if (end == std::string::npos || end == 0) return -100;
    const std::string field = text.substr(0, end);
    const long long value = std::strtoll(field.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::WriteSeedsIfAsked(
        {"42;rest", " -7;", "12\n", ";x", "abc;", "99", "99999999999;", "3;10;-1;name;\n", "12\nx;"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The loaders pass zero-terminated lines: the text ends at the first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string line(text.c_str());
    if (ParseIntField(line.c_str()) != ReferenceParse(line)) std::abort();
    return 0;
}
