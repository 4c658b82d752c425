// Fuzzes the picture decoder of plain image files and of textures stored in
// memory: each input is decoded as a picture (every format the layer reads:
// PNG, BMP, GIF, JPEG, the portable maps, Targa and DDS), and scaled into a
// small surface as streamed animations load their frames. Nothing may crash,
// read out of bounds, leak or allocate beyond what the input can describe.
// With PANTOMIME_FUZZ_SEEDS set it first writes a picture of every format there.
#include "platform/gfx/image_file.h"
#include "platform/gfx/texture.h"
#include "support/jpeg_writer.h"
#include "support/plain_image_writer.h"

#include <cstdlib>
#include <span>
#include <string>

namespace {

namespace gfx = platform::gfx;

platform::gfx::Ref<platform::gfx::Surface>* frame = nullptr;

void WriteSeeds(const std::string& directory) {
    using namespace testing_support;
    TestPicture picture = SolidPicture(5, 3, 0xFF102030);
    picture.Set(1, 1, 0x80FFFFFF);
    picture.Set(4, 2, 0xFF00FF00);
    SaveBytes(directory + "/png", EncodePng(picture));
    SaveBytes(directory + "/png-interlaced", WithPngSides(EncodePng(picture), 5, 3, true));
    SaveBytes(directory + "/bmp", EncodeBmp(picture));
    SaveBytes(directory + "/gif", EncodeGif(picture));
    SaveBytes(directory + "/jpeg", EncodeJpeg(picture));
    SaveBytes(directory + "/ppm", EncodePpm(picture));
    SaveBytes(directory + "/tga", EncodeTga(picture));
    SaveBytes(directory + "/dds", EncodeDds(8, 4, 1, 0x80FF0000));
    SaveBytes(directory + "/dds-dxt1", EncodeDds(4, 4, 1, 0xFFFFFFFF, "DXT1"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* directory = std::getenv("PANTOMIME_FUZZ_SEEDS")) WriteSeeds(directory);
    frame = new gfx::Ref<gfx::Surface>(
        gfx::Surface::Create({gfx::Format::A8R8G8B8, gfx::UsageNone, gfx::Pool::Managed, 32, 16}));
    if (!*frame) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    gfx::Picture picture;
    gfx::DecodePicture(bytes, nullptr, picture);
    gfx::LoadSurfaceFromFileInMemory(**frame, nullptr, bytes, nullptr, gfx::Filter::Default);
    return 0;
}
