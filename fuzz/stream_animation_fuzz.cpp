// Fuzzes streamed animations: each input is a description, a zero byte and a
// data file, written as d.txt and d.dat into the one search directory. The
// animation is made; when complete, the first frames of its first sequence's
// list are loaded as well. Nothing may crash, read out of bounds, leak or
// allocate beyond what the input describes. With PANTOMIME_FUZZ_SEEDS set it
// first writes a few well-formed and damaged inputs there.
#include "core/game.h"
#include "fuzz_support.h"
#include "platform/window/window.h"
#include "resources/stream_animation.h"
#include "support/byte_writer.h"
#include "support/plain_image_writer.h"
#include "support/stream_file_writer.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Every sequence costs a 4 MiB texture: descriptions of more lines would only
// repeat the same work at a larger memory cost.
constexpr size_t kMaxDescriptionLines = 16;
constexpr size_t kMaxDescriptionBytes = 2048;
// Frames of a complete animation's first list loaded after construction.
constexpr size_t kExtraLoads = 4;

testing_support::TempDir* workDir = nullptr;

void WriteSeeds(const std::string& directory) {
    using namespace testing_support;
    const std::string frames = EncodeStreamData({EncodePng(SolidPicture(2, 2, 0xFF336699u)),
                                                 EncodePng(SolidPicture(3, 5, 0x80FFFFFFu)),
                                                 EncodeDds(4, 4, 1, 0xFF00FF00u)});
    auto seed = [&](const std::string& name, const std::string& description, const std::string& data) {
        SaveBytes(directory + "/" + name, description + std::string(1, '\0') + data);
    };
    seed("two", StreamDescription("d.dat;comment", 2, 2, {0, 1, 2, 0}), frames);
    seed("crlf", StreamDescription("d.dat;", 1, 3, {2, 1, 0}, "\r\n"), frames);
    seed("far", StreamDescription("d.dat;", 1, 1, {0}), EncodeStreamTables({int64_t{1} << 33}, {100}));
    seed("short", StreamDescription("d.dat;", 3, 2, {0, 1}), frames.substr(0, 30));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* directory = std::getenv("PANTOMIME_FUZZ_SEEDS")) WriteSeeds(directory);
    workDir = new testing_support::TempDir;
    fuzz_support::OpenGameWithGraphics();
    CGame::Instance().searchPaths = {workDir->Path() + "/"};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min(input.find('\0'), input.size());
    const std::string description = input.substr(0, split);
    if (description.size() > kMaxDescriptionBytes ||
        static_cast<size_t>(std::count(description.begin(), description.end(), '\n')) > kMaxDescriptionLines)
        return -1;  // not worth adding to the corpus
    workDir->Write("d.txt", description);
    workDir->Write("d.dat", split < input.size() ? input.substr(split + 1) : std::string());

    CGame& game = CGame::Instance();
    game.lastFoundDir.clear();
    auto* made = new CStreamAnimation({.name = "fuzz", .descriptionName = "d.txt", .startFrame = 0});
    if (made->IsComplete() && !made->sequences.empty()) {
        CStreamAnimation::Sequence& first = made->sequences.front();
        for (size_t i = 0; i < first.frames.size() && i < kExtraLoads; ++i) made->LoadFrame(*first.texture, first.frames[i]);
    }
    if (!made->IsComplete()) delete made;
    game.FreeStreamAnimations();
    platform::window::ClearRecordedMessageBoxes();
    return 0;
}
