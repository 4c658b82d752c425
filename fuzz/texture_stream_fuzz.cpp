// Fuzzes the texture stream loader on data laid out as image files store
// their textures, one image after another: each input is read image by image
// with the device open, then again with none. Whenever a texture comes out,
// passing over the same image without decoding must end at the same place.
// With PANTOMIME_FUZZ_SEEDS set it first writes PNG and DDS streams there.
#include "core/game.h"
#include "fuzz_support.h"
#include "devices/graphic_device.h"
#include "devices/texture_loader.h"
#include "platform/window/window.h"
#include "resources/image_stream.h"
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
    TestPicture picture = SolidPicture(5, 3, 0xFF102030);
    picture.Set(1, 1, 0x00FFFFFF);
    SaveBytes(directory + "/png-rgba", EncodePng(picture) + EncodePng(SolidPicture(2, 2, 0xFFFFFFFF)));
    SaveBytes(directory + "/png-rgb", EncodePng(picture, PngLayout::Rgb));
    SaveBytes(directory + "/dds", EncodeDds(8, 4, 3, 0x80FF0000) + EncodeDds(4, 4, 1, 0xFFFFFFFF, "DXT1"));
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Reads images until the data ends or a read makes no progress.
void ReadImages(const std::string& path, platform::gfx::Device* device) {
    File file(std::fopen(path.c_str(), "rb"), &std::fclose);
    File shadow(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file || !shadow) return;
    for (int images = 0; images < 16; ++images) {
        const long start = std::ftell(file.get());
        int32_t width = -1, height = -1;
        platform::gfx::Ref<platform::gfx::Texture> texture =
            LoadTextureFromStream(file.get(), device, &width, &height, false);
        const long end = std::ftell(file.get());
        if (texture) {
            std::fseek(shadow.get(), start, SEEK_SET);
            if (!PassOverImageStream(shadow.get()) || std::ftell(shadow.get()) != end) std::abort();
        }
        if (end <= start || std::feof(file.get())) break;
    }
    std::fseek(file.get(), 0, SEEK_SET);
    IsPngAtCursor(file.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* directory = std::getenv("PANTOMIME_FUZZ_SEEDS")) WriteSeeds(directory);
    workDir = new testing_support::TempDir;
    fuzz_support::OpenGameWithGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = workDir->Write("stream", std::string(reinterpret_cast<const char*>(data), size));
    ReadImages(path, CGame::Instance().graphicDevice->GetD3DDevice());
    ReadImages(path, nullptr);
    platform::window::ClearRecordedMessageBoxes();
    return 0;
}
