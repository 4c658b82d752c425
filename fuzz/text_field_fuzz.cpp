// Fuzzes ParseIntField against a reference built on the C library's strtol
// (with int32 saturation); any difference aborts. With PANTOMIME_FUZZ_SEEDS set
// it first writes a few typical data lines as seeds into that directory.
#include "resources/text_field.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void WriteSeeds(const char* directory) {
    const char* seeds[] = {"42;rest", " -7;", "12\n", ";x", "abc;", "99", "99999999999;",
                           "3;10;-1;name;\n", "12\nx;"};
    int index = 0;
    for (const char* seed : seeds) {
        const std::string path = std::string(directory) + "/seed" + std::to_string(index++);
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(seed, 1, std::strlen(seed), file);
            std::fclose(file);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* directory = std::getenv("PANTOMIME_FUZZ_SEEDS")) WriteSeeds(directory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The loaders pass zero-terminated lines: the text ends at the first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string line(text.c_str());
    if (ParseIntField(line.c_str()) != ReferenceParse(line)) std::abort();
    return 0;
}
