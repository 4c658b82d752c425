#include "platform/window/icon.h"
#include "platform/window/window.h"

#include "support/png_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::window::IconImage;
using platform::window::LoadIconFile;

void Put(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
}

// A 4 x 4 bitmap of 8 bits a pixel: palette entry 1 (red) everywhere, the AND
// mask's set bit making the top-left pixel transparent.
std::string EightBitDib() {
    std::string dib;
    Put(dib, 40, 4);
    Put(dib, 4, 4);
    Put(dib, 8, 4);  // colour rows and mask rows
    Put(dib, 1, 2);
    Put(dib, 8, 2);
    for (int i = 0; i < 6; ++i) Put(dib, 0, 4);
    Put(dib, 0, 4);           // palette 0: black
    Put(dib, 0x00FF0000, 4);  // palette 1: red (B, G, R, 0)
    for (int i = 2; i < 256; ++i) Put(dib, 0, 4);
    for (int row = 0; row < 4; ++row) dib += std::string(4, '\1');
    // Mask rows bottom-up, each padded to 4 bytes; the last row is the top one.
    for (int row = 0; row < 4; ++row) {
        dib += static_cast<char>(row == 3 ? 0x80 : 0x00);
        dib += std::string(3, '\0');
    }
    return dib;
}

std::string Ico(const std::vector<std::pair<int, std::string>>& images) {
    std::string ico;
    Put(ico, 0, 2);
    Put(ico, 1, 2);
    Put(ico, static_cast<uint32_t>(images.size()), 2);
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const auto& [side, data] : images) {
        ico += static_cast<char>(side);
        ico += static_cast<char>(side);
        ico += std::string(2, '\0');
        Put(ico, 1, 2);
        Put(ico, 32, 2);
        Put(ico, static_cast<uint32_t>(data.size()), 4);
        Put(ico, offset, 4);
        offset += static_cast<uint32_t>(data.size());
    }
    for (const auto& image : images) ico += image.second;
    return ico;
}

TEST(WindowIcon, IcoFilesGiveTheImageNearestTheWantedSizeFromBitmapsOrPngs) {
    testing_support::TempDir dir;
    const std::string png = testing_support::PngBytes(
        testing_support::MakePng(32, 32, true, [](uint32_t, uint32_t, int c) { return c == 3 ? 200 : 10 * c; }));
    const std::string path = dir.Write("game.ico", Ico({{4, EightBitDib()}, {32, png}}));
    IconImage icon;
    ASSERT_TRUE(LoadIconFile(path, 32, icon));
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.pixels[0], 0xC8000A14u);
    ASSERT_TRUE(LoadIconFile(path, 8, icon));
    ASSERT_EQ(icon.width, 4);
    ASSERT_EQ(icon.height, 4);
    EXPECT_EQ(icon.pixels[0], 0u);            // masked out
    EXPECT_EQ(icon.pixels[1], 0xFFFF0000u);   // red, opaque
    EXPECT_EQ(icon.pixels[15], 0xFFFF0000u);

    // A plain picture file is an icon too.
    ASSERT_TRUE(LoadIconFile(dir.Write("icon.png", png), 32, icon));
    EXPECT_EQ(icon.height, 32);
}

TEST(WindowIcon, MissingOrBrokenIconsFailWithoutHarmAndTheWindowKeepsItsDefault) {
    testing_support::TempDir dir;
    IconImage icon;
    EXPECT_FALSE(LoadIconFile(dir.Path() + "/none.ico", 32, icon));
    std::string broken = Ico({{4, EightBitDib()}});
    broken.resize(broken.size() - 40);  // the mask and part of the rows are gone
    broken.replace(6 + 8, 4, std::string("\xFF\xFF\x00\x00", 4));  // and the entry claims more bytes than there are
    EXPECT_FALSE(LoadIconFile(dir.Write("broken.ico", broken), 32, icon));
    EXPECT_FALSE(LoadIconFile(dir.Write("empty.ico", std::string("\0\0\1\0\0\0", 6)), 32, icon));

    auto window = platform::window::Window::Create({"icons", 64, 48, false});
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->SetIcon(dir.Path() + "/none.ico"));
    EXPECT_TRUE(window->SetIcon(dir.Write("ok.ico", Ico({{4, EightBitDib()}}))));
}

}  // namespace
