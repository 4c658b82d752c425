// The seeds a harness writes when run-fuzzers asks for them: with
// PANTOMIME_FUZZ_SEEDS set, each file goes into that directory as seed0,
// seed1 and so on.
#pragma once

#include "support/byte_writer.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz_support {

inline void WriteSeedsIfAsked(const std::vector<std::string>& files) {
    const char* directory = std::getenv("PANTOMIME_FUZZ_SEEDS");
    if (!directory) return;
    int index = 0;
    for (const std::string& file : files)
        testing_support::SaveBytes(std::string(directory) + "/seed" + std::to_string(index++), file);
}

}  // namespace fuzz_support
