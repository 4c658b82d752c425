// Fuzzes the text form of the composition loader: counts, fields and names of
// any shape, nested compositions (the input nests itself by name), element and
// column templates. Nothing may crash, read out of bounds, leak, recurse
// without end, allocate beyond what the input holds, or leave anything
// registered once the compositions are freed. With PANTOMIME_FUZZ_SEEDS set it
// first writes text files of the fixture writer there.
#include "compose_fuzz_support.h"

namespace {

fuzz_support::ComposeGame* game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace testing_support;
    const CmpFile seed = fuzz_support::SeedComposition();
    CmpFile small;
    small.frames = {{10, ""}};
    small.marks = {{"m", 0, {}}};
    fuzz_support::WriteSeedsIfAsked({WriteTextCmp(seed), WriteTextCmp(seed, "\r\n"), WriteTextCmp(small)});
    game = new fuzz_support::ComposeGame;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game->Run(data, size);
    return 0;
}
