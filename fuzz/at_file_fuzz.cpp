// Fuzzes the at image-file readers: each input is written as an at file and
// loaded in every load mode; a container loaded without its shapes or its
// textures is then completed from the same file. Nothing may crash, read out
// of bounds, leak or allocate beyond what the input can describe. With
// PANTOMIME_FUZZ_SEEDS set it first writes one file of every at form there.
#include "core/game.h"
#include "fuzz_support.h"
#include "devices/graphic_device.h"
#include "platform/window/window.h"
#include "resources/image_container.h"
#include "support/at_file_writer.h"
#include "support/plain_image_writer.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

testing_support::TempDir* workDir = nullptr;

void WriteSeeds(const std::string& directory) {
    using namespace testing_support;
    AtFile file;
    file.layers = {{"walk", 1, 2}};
    AtFrame first;
    first.width = first.height = 4;
    first.polygons = {RectanglePolygon(0, 0, 4, 4), RectanglePolygon(1, 1, 2, 2, 0)};
    AtFrame second = first;
    second.texture = 1;
    file.frames = {first, second};
    file.textures = {EncodePng(SolidPicture(4, 4, 0xFF336699)), EncodeDds(8, 8, 2, 0x80FFFFFF)};
    SaveBytes(directory + "/at30", EncodeAt30(file));
    SaveBytes(directory + "/ct30", EncodeCt30(file));
    SaveBytes(directory + "/at20", EncodeAt20(file));
    SaveBytes(directory + "/old", EncodeOldAt(file));
    SaveBytes(directory + "/zt30", EncodeGzipAt30(file, "zt30", true));
    SaveBytes(directory + "/ut30", EncodeGzipAt30(file, "ut30", false));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* directory = std::getenv("PANTOMIME_FUZZ_SEEDS")) WriteSeeds(directory);
    // The readers print every magic they test; that is not worth the time here.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    workDir = new testing_support::TempDir;
    fuzz_support::OpenGameWithGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = workDir->Write("input.at", std::string(reinterpret_cast<const char*>(data), size));
    for (int32_t mode : {kLoadEverything, kLoadWithoutShapes, kLoadWithoutTextures}) {
        auto container = std::make_unique<ImageContainer>(path, 0, 0, mode);
        if (container->kind == kImageKindAt30 && container->loadMode == kLoadWithoutShapes)
            container->LoadShapesOnly(path);
        if (container->kind == kImageKindAt30 && container->loadMode == kLoadWithoutTextures)
            container->LoadTexturesOnly(path);
    }
    platform::window::ClearRecordedMessageBoxes();
    return 0;
}
