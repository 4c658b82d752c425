#include "support/plain_image_writer.h"

#include "support/dds_writer.h"
#include "support/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace testing_support {

namespace {

uint16_t Rgb565(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

}  // namespace

TestPicture SolidPicture(int32_t width, int32_t height, uint32_t argb) {
    TestPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), argb);
    return picture;
}

void FillRect(TestPicture& picture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb) {
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + width, picture.width), y1 = std::min(y + height, picture.height);
    for (int32_t row = y0; row < y1; ++row)
        for (int32_t column = x0; column < x1; ++column) picture.Set(column, row, argb);
}

std::string EncodePng(const TestPicture& picture, PngLayout layout) {
    const bool alpha = layout == PngLayout::Rgba;
    return PngBytes(MakePng(static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height), alpha,
                            [&](uint32_t x, uint32_t y, int channel) {
                                const uint32_t argb = picture.At(static_cast<int32_t>(x), static_cast<int32_t>(y));
                                constexpr int kShift[4] = {16, 8, 0, 24};  // R, G, B, A
                                return (argb >> kShift[channel]) & 0xFF;
                            }));
}

std::string EncodeBmp(const TestPicture& picture) {
    const int32_t dataBytes = picture.width * picture.height * 4;
    std::string b = "BM";
    PutInt32(b, 54 + dataBytes);  // file size
    PutInt32(b, 0);
    PutInt32(b, 54);  // pixel data offset
    PutInt32(b, 40);  // information header size
    PutInt32(b, picture.width);
    PutInt32(b, picture.height);
    PutInt16(b, 1);   // planes
    PutInt16(b, 32);  // bits a pixel
    PutInt32(b, 0);   // no compression
    PutInt32(b, dataBytes);
    PutInt32(b, 2835);
    PutInt32(b, 2835);
    PutInt32(b, 0);
    PutInt32(b, 0);
    for (int32_t y = picture.height - 1; y >= 0; --y)
        for (int32_t x = 0; x < picture.width; ++x) PutUint32(b, picture.At(x, y));
    return b;
}

std::string EncodeTga(const TestPicture& picture) {
    std::string b;
    b += '\0';    // no image id
    b += '\0';    // no colour map
    b += '\x02';  // uncompressed true colour
    PutBytes(b, 9);
    PutInt16(b, static_cast<int16_t>(picture.width));
    PutInt16(b, static_cast<int16_t>(picture.height));
    b += '\x20';  // 32 bits a pixel
    b += '\x08';  // 8 of them alpha, rows bottom-up
    for (int32_t y = picture.height - 1; y >= 0; --y)
        for (int32_t x = 0; x < picture.width; ++x) PutUint32(b, picture.At(x, y));
    return b;
}

std::string EncodePpm(const TestPicture& picture) {
    std::string b = "P6\n# a test picture\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) +
                    "\n255\n";
    for (uint32_t argb : picture.pixels) {
        b += static_cast<char>(argb >> 16);
        b += static_cast<char>(argb >> 8);
        b += static_cast<char>(argb);
    }
    return b;
}

namespace {

// The picture's colours (at most 256, alpha dropped) and every pixel's index among them.
void GifColours(const TestPicture& picture, std::vector<uint32_t>& colours, std::vector<uint8_t>& indices) {
    for (uint32_t argb : picture.pixels) {
        const uint32_t rgb = argb & 0xFFFFFF;
        auto at = std::find(colours.begin(), colours.end(), rgb);
        if (at == colours.end()) at = colours.insert(colours.end(), rgb);
        indices.push_back(static_cast<uint8_t>(at - colours.begin()));
    }
}

}  // namespace

std::string EncodeGifCodes(int32_t width, int32_t height, const std::vector<uint32_t>& colours,
                           uint8_t leastCodeSize, const std::vector<GifCode>& codes) {
    std::string b = "GIF89a";
    PutInt16(b, static_cast<int16_t>(width));
    PutInt16(b, static_cast<int16_t>(height));
    b += '\xF7';  // a global table of 256 colours
    b += '\0';
    b += '\0';
    for (int i = 0; i < 256; ++i) {
        const uint32_t rgb = i < static_cast<int>(colours.size()) ? colours[static_cast<size_t>(i)] : 0;
        b += static_cast<char>(rgb >> 16);
        b += static_cast<char>(rgb >> 8);
        b += static_cast<char>(rgb);
    }
    b += ',';
    PutInt16(b, 0);
    PutInt16(b, 0);
    PutInt16(b, static_cast<int16_t>(width));
    PutInt16(b, static_cast<int16_t>(height));
    b += '\0';
    // The codes least significant bit first, in data sub-blocks of up to 255 bytes.
    std::string data;
    uint32_t bits = 0, held = 0;
    for (const GifCode& code : codes) {
        bits |= uint32_t{code.code} << held;
        for (held += code.bits; held >= 8; held -= 8, bits >>= 8) data += static_cast<char>(bits & 0xFF);
    }
    if (held > 0) data += static_cast<char>(bits & 0xFF);
    b += static_cast<char>(leastCodeSize);
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t length = std::min<size_t>(255, data.size() - at);
        b += static_cast<char>(length);
        b += data.substr(at, length);
    }
    b += '\0';
    b += ';';
    return b;
}

std::string EncodeGif(const TestPicture& picture) {
    std::vector<uint32_t> colours;
    std::vector<uint8_t> indices;
    GifColours(picture, colours, indices);
    // Codes of 9 bits: 256 is the clear code, 257 the end. A clear code
    // before the table would need 10-bit codes keeps every code at 9 bits.
    constexpr uint16_t kClear = 256, kEnd = 257;
    std::vector<GifCode> codes = {{kClear, 9}};
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i > 0 && i % 254 == 0) codes.push_back({kClear, 9});
        codes.push_back({indices[i], 9});
    }
    codes.push_back({kEnd, 9});
    return EncodeGifCodes(picture.width, picture.height, colours, 8, codes);
}

std::string EncodeCompressedGif(const TestPicture& picture, uint8_t leastCodeSize) {
    std::vector<uint32_t> colours;
    std::vector<uint8_t> indices;
    GifColours(picture, colours, indices);
    const uint16_t kClear = static_cast<uint16_t>(1u << leastCodeSize), kEnd = kClear + 1;
    constexpr uint16_t kTableSize = 4096;
    std::vector<GifCode> codes;
    std::map<std::pair<uint16_t, uint8_t>, uint16_t> table;
    // A reader adds an entry for every code but the first after a clear, and
    // widens its codes once its next entry needs another bit; codes are written
    // at the width the reader will read them with.
    uint16_t next = kClear + 2;
    uint8_t width = leastCodeSize + 1;
    bool first = true;
    auto put = [&](uint16_t code) {
        codes.push_back({code, width});
        if (code == kClear) {
            table.clear();
            next = kClear + 2;
            width = leastCodeSize + 1;
            first = true;
            return;
        }
        if (first) {
            first = false;
            return;
        }
        if (next < kTableSize && ++next == (1u << width) && width < 12) ++width;
    };
    put(kClear);
    if (!indices.empty()) {
        uint16_t prefix = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            const auto found = table.find({prefix, indices[i]});
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            put(prefix);
            // The entry the reader makes of this code and the next one's first pixel.
            const uint16_t entry = static_cast<uint16_t>(kClear + 2 + table.size());
            if (entry < kTableSize) table[{prefix, indices[i]}] = entry;
            else put(kClear);
            prefix = indices[i];
        }
        put(prefix);
    }
    put(kEnd);
    return EncodeGifCodes(picture.width, picture.height, colours, leastCodeSize, codes);
}

std::string WithPngSides(std::string png, uint32_t width, uint32_t height, bool interlaced) {
    // The header chunk: length (4 bytes) and type at 8, data at 16: width,
    // height, depth, colour type, compression, filter, interlace; then the CRC.
    auto put = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    png[28] = interlaced ? '\1' : '\0';
    put(29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
    return png;
}

bool WritePlainImage(const std::string& path, const TestPicture& picture) {
    const std::string bytes = EncodePng(picture);
    return !bytes.empty() && SaveBytes(path, bytes);
}

int64_t DxtLevelBytes(int32_t width, int32_t height, int32_t level) {
    const int64_t w = std::max<int64_t>(1, width >> level), h = std::max<int64_t>(1, height >> level);
    return (w + 3) / 4 * ((h + 3) / 4) * 16;
}

std::string EncodeDds(int32_t width, int32_t height, int32_t levels, uint32_t argb, const char* fourCC) {
    DdsImage image;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.mipMapCount = static_cast<uint32_t>(levels);
    image.mipMapCountValid = levels > 1;
    image.fourCC = fourCC;
    // A solid block: both alpha end points and both colour end points equal, every index 0.
    std::string block;
    block.push_back(static_cast<char>(argb >> 24));
    block.push_back(static_cast<char>(argb >> 24));
    PutBytes(block, 6);
    const uint16_t colour = Rgb565(argb);
    PutInt16(block, static_cast<int16_t>(colour));
    PutInt16(block, static_cast<int16_t>(colour));
    PutBytes(block, 4);
    for (int32_t level = 0; level < std::max(levels, 1); ++level) {
        for (int64_t i = DxtLevelBytes(width, height, level) / 16; i > 0; --i) image.blocks += block;
    }
    return DdsBytes(image);
}

}  // namespace testing_support
