// Fuzzes the binary form of the composition loader, plain and gzip-compressed:
// header counts, the text blob, offsets and record fields of any value, nested
// compositions (the input nests itself by name), element and column templates.
// Nothing may crash, read out of bounds, leak, recurse without end, allocate
// beyond what the input holds, or leave anything registered once the
// compositions are freed. With PANTOMIME_FUZZ_SEEDS set it first writes binary
// files of the fixture writer there, plain and compressed.
#include "compose_fuzz_support.h"

namespace {

fuzz_support::ComposeGame* game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace testing_support;
    const std::string binary = WriteBinaryCmp(fuzz_support::SeedComposition());
    CmpFile small;
    small.frames = {{10, ""}};
    small.marks = {{"m", 0, {}}};
    fuzz_support::WriteSeedsIfAsked({binary, GzipBytes(binary), WriteBinaryCmp(small)});
    game = new fuzz_support::ComposeGame;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game->Run(data, size);
    return 0;
}
