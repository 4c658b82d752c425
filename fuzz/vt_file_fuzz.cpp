// Fuzzes the vt image-file readers (vt20, vt with PNG frames, run-length vt):
// each input is written as a vt file and loaded. Nothing may crash, read out
// of bounds, leak or allocate beyond what the input can describe. With
// PANTOMIME_FUZZ_SEEDS set it first writes one file of every vt form there.
#include "core/game.h"
#include "fuzz_support.h"
#include "devices/graphic_device.h"
#include "platform/window/window.h"
#include "resources/image_container.h"
#include "support/plain_image_writer.h"
#include "support/temp_dir.h"
#include "support/vt_file_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

testing_support::TempDir* workDir = nullptr;

void WriteSeeds(const std::string& directory) {
    using namespace testing_support;
    const std::string png = EncodePng(SolidPicture(4, 2, 0xFF204060));
    SaveBytes(directory + "/vt20", EncodeVt20({{"idle", 1, 2}}, {{1, 2, png}, {3, 4, EncodeDds(4, 4, 1, 0xFFFFFFFF)}}));
    SaveBytes(directory + "/pngvt", EncodePngVt(4, 2, {{0, 0, png}, {5, 5, png}}));
    RunLengthFrame frame{5, 3, 1, 2, {0xFF000000u, 0xFFFF0000u, 0x800000FFu}, {}};
    for (int i = 0; i < 15; ++i) frame.indices.push_back(static_cast<uint8_t>(i % 4));
    RunLengthFrame wide{300, 2, 0, 0, {0xFFFFFFFFu}, std::vector<uint8_t>(600, 0)};
    SaveBytes(directory + "/runlength", EncodeRunLengthVt({frame, wide}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* directory = std::getenv("PANTOMIME_FUZZ_SEEDS")) WriteSeeds(directory);
    workDir = new testing_support::TempDir;
    fuzz_support::OpenGameWithGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = workDir->Write("input.vt", std::string(reinterpret_cast<const char*>(data), size));
    { ImageContainer container(path, 0, 0, kLoadEverything); }
    platform::window::ClearRecordedMessageBoxes();
    return 0;
}
