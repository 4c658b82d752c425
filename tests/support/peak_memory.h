// The heap's high-water mark while a piece of code runs, for tests that bound
// what a load may cost. Every allocation of the process is counted: operator
// new, and malloc as the media libraries call it (SDL_image, libpng, zlib).
// Under a sanitizer the counts come from its allocator hooks; otherwise this
// file replaces malloc and its relatives for the test executable that links it.
#pragma once

#include <cstddef>

namespace testing_support {

class PeakMemory {
public:
    // Counts from the heap as it is now.
    PeakMemory();
    // The most bytes the heap held above its level at construction, at any
    // moment since then (blocks freed meanwhile included).
    size_t PeakBytes() const;

private:
    long long base_;
};

}  // namespace testing_support
