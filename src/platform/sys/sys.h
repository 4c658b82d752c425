// Process facts the engine reports: resident memory and system error texts.
#pragma once

#include <cstdint>
#include <string>

namespace platform::sys {

// The resident set size of this process in bytes (0 when it cannot be read).
uint64_t ResidentMemoryBytes();

// The system's text for an errno value.
std::string ErrorText(int error);

}  // namespace platform::sys
