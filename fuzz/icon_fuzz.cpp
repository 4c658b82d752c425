// Fuzzes the icon reader of setGraphics: each input is read as an icon file,
// an .ico file (bitmaps with their masks, or PNG images) or a picture file.
// Nothing may crash, read out of bounds, leak or allocate beyond what the
// input can describe. With PANTOMIME_FUZZ_SEEDS set it first writes an .ico
// file of a bitmap and a PNG, and a picture file, there.
#include "fuzz_support.h"
#include "platform/window/icon.h"
#include "support/byte_writer.h"
#include "support/plain_image_writer.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

fuzz_support::InputFile* input = nullptr;

// An .ico file of the images (side, bytes): the directory, then the images in turn.
std::string Ico(const std::vector<std::pair<int, std::string>>& images) {
    using testing_support::PutInt16;
    using testing_support::PutInt32;
    std::string ico;
    PutInt16(ico, 0);
    PutInt16(ico, 1);
    PutInt16(ico, static_cast<int16_t>(images.size()));
    int32_t offset = 6 + 16 * static_cast<int32_t>(images.size());
    for (const auto& [side, data] : images) {
        ico += static_cast<char>(side);
        ico += static_cast<char>(side);
        ico += std::string(2, '\0');
        PutInt16(ico, 1);
        PutInt16(ico, 32);
        PutInt32(ico, static_cast<int32_t>(data.size()));
        PutInt32(ico, offset);
        offset += static_cast<int32_t>(data.size());
    }
    for (const auto& image : images) ico += image.second;
    return ico;
}

// A 4 x 4 bitmap of 4 bits a pixel as .ico files store it: the information
// header (height doubled), a palette of 16, the colour rows, the mask rows.
std::string FourBitDib() {
    using testing_support::PutInt16;
    using testing_support::PutInt32;
    std::string dib;
    PutInt32(dib, 40);
    PutInt32(dib, 4);
    PutInt32(dib, 8);
    PutInt16(dib, 1);
    PutInt16(dib, 4);
    for (int i = 0; i < 6; ++i) PutInt32(dib, 0);
    for (int i = 0; i < 16; ++i) PutInt32(dib, i * 0x00101010);
    for (int row = 0; row < 4; ++row) PutInt32(dib, 0x12345678 >> row);
    for (int row = 0; row < 4; ++row) PutInt32(dib, row == 0 ? 0x80 : 0);
    return dib;
}

void WriteSeeds(const std::string& directory) {
    using namespace testing_support;
    TestPicture picture = SolidPicture(16, 16, 0xFF336699);
    FillRect(picture, 4, 4, 8, 8, 0x00000000);
    SaveBytes(directory + "/ico", Ico({{4, FourBitDib()}, {16, EncodePng(picture)}}));
    SaveBytes(directory + "/png", EncodePng(picture));
    SaveBytes(directory + "/bmp", EncodeBmp(picture));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* directory = std::getenv("PANTOMIME_FUZZ_SEEDS")) WriteSeeds(directory);
    input = new fuzz_support::InputFile("icon");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = input->Write(data, size);
    for (int preferred : {16, 32}) {
        platform::window::IconImage icon;
        platform::window::LoadIconFile(path, preferred, icon);
    }
    return 0;
}
