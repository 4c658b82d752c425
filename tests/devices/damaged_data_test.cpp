/*
 * Feeds randomly damaged PNG and DDS data to the image readers. Three good images are built in
 * memory, each round alters a copy of one, and the result goes to the readers in turn, two of them
 * by way of a file. There are no checks on what they return, since failing and loading are both
 * acceptable; the test passes by reaching its end.
 */
#include "device_test_support.h"

#include "devices/texture_loader.h"
#include "platform/gfx/image_file.h"
#include "platform/window/icon.h"
#include "support/dds_writer.h"
#include "support/png_writer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using devices_test::DeviceTest;

// Damaged copies of good images (bytes changed, cut off, put in) must fail or
// load, never crash, hang or read beyond what they hold: through the texture
// stream loader, the picture decoder and the icon reader.
TEST_F(DeviceTest, DamagedImagesNeverCrashOrHang) {
    ASSERT_TRUE(Open());
    testing_support::PngImage interlacedLike = testing_support::MakePng(
        9, 7, true, [](uint32_t x, uint32_t y, int c) { return (x * 31 + y * 17 + c * 5) & 0xFF; });
    interlacedLike.textAfterImage = true;
    testing_support::PngImage palette;
    palette.width = 5;
    palette.height = 3;
    palette.colourType = 3;
    palette.bitDepth = 4;
    palette.samples = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2};
    palette.palette = {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}, {{10, 11, 12}}};
    // Only two of the four colours have an alpha entry; PNG treats the rest as opaque.
    palette.paletteAlpha = {0, 128};
    testing_support::DdsImage dds;
    dds.width = 20;
    dds.height = 12;
    dds.mipMapCount = 3;
    dds.mipMapCountValid = true;
    dds.blocks = testing_support::Dxt5Levels(20, 12, 3);
    const std::string seeds[] = {testing_support::PngBytes(interlacedLike), testing_support::PngBytes(palette),
                                 testing_support::DdsBytes(dds)};
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 random(20240601);
    for (int round = 0; round < 900; ++round) {
        std::string data = seeds[round % 3];
        for (int change = 1 + static_cast<int>(random() % 6); change > 0; --change) {
            const size_t at = random() % data.size();
            switch (random() % 3) {
            case 0: data[at] = static_cast<char>(random()); break;
            // Keeps at least one byte, so the data is never empty and the remainder by its size
            // stays defined.
            case 1: data.resize(at + 1); break;
            default: data.insert(at, 1, static_cast<char>(random())); break;
            }
        }
        const std::string path = engine.WriteFile("damaged.bin", data);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        LoadTextureFromStream(f, device->GetD3DDevice(), nullptr, nullptr, false);
        std::fclose(f);
        platform::gfx::Picture picture;
        platform::gfx::DecodePicture({reinterpret_cast<const uint8_t*>(data.data()), data.size()}, nullptr, picture);
        platform::window::IconImage icon;
        platform::window::LoadIconFile(path, 32, icon);
    }
    // Drops message boxes recorded during the rounds, so that later tests do not find them.
    platform::window::ClearRecordedMessageBoxes();
}

}  // namespace
