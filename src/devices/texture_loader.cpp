#include "devices/texture_loader.h"

#include "platform/gfx/dds.h"
#include "platform/gfx/device.h"
#include "platform/window/png_picture.h"
#include "platform/window/window.h"

#include <png.h>

#include <sys/stat.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <optional>

namespace gfx = platform::gfx;

namespace {

constexpr size_t kPngSignatureBytes = 8;

void ShowLoadError() {
    platform::window::ShowMessageBox("ERROR", "Can't read png/dds!", platform::window::MessageBoxIcon::Error);
}

// What the PNG decoder works on. It lives outside the function that calls
// setjmp, so an error jump never skips a destructor.
struct PngLoad {
    FILE* file = nullptr;
    bool keep = false;  // rows are kept for a texture, else thrown away
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    platform::window::PngLayout layout;
    platform::window::PngRows rows;

    ~PngLoad() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
    }
};

// A side no texture can have.
bool TooLarge(const platform::window::PngLayout& layout) {
    return gfx::PowerOfTwo(layout.width) == 0 || gfx::PowerOfTwo(layout.height) == 0;
}

// Reads the PNG after its signature, up to and including its end chunk. The
// rows are kept only when a texture is wanted and can hold them; the texture
// is made from them afterwards, so nothing is made room for before the data
// is there. False when libpng reported an error (it has printed its own
// "libpng error" line).
[[gnu::noinline]] bool DecodePng(PngLoad& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_sig_bytes(s.png, static_cast<int>(kPngSignatureBytes));
    png_init_io(s.png, s.file);
    s.layout = platform::window::ReadPngHeaderAsArgb(s.png, s.info);
    if (s.keep && TooLarge(s.layout)) s.keep = false;
    if (s.keep)
        platform::window::ReadPngRowsAsArgb(s.png, s.layout, s.rows);
    else
        platform::window::SkipPngRows(s.png, s.layout, s.rows);
    png_read_end(s.png, s.endInfo);
    return true;
}

// The power-of-two texture of the decoded rows, the picture at its top-left
// and the rest transparent black (as new textures are). A texture that cannot
// be made gives null; one that cannot be locked stays empty.
gfx::Ref<gfx::Texture> MakeTexture(gfx::Device& device, const PngLoad& s, gfx::Pool pool, uint32_t usage) {
    gfx::Ref<gfx::Texture> texture = device.CreateTexture(gfx::PowerOfTwo(s.layout.width),
                                                          gfx::PowerOfTwo(s.layout.height), 1, usage,
                                                          gfx::Format::A8R8G8B8, pool);
    if (!texture) return texture;
    gfx::Ref<gfx::Surface> level = texture->GetSurfaceLevel(0);
    gfx::LockedRect lock;
    if (!level || level->LockRect(lock, nullptr, gfx::LockNone) != gfx::Result::Ok) return texture;
    const size_t rowBytes = static_cast<size_t>(s.layout.width) * 4;
    for (uint32_t y = 0; y < s.layout.height; ++y)
        std::memcpy(lock.bits + static_cast<size_t>(lock.pitch) * y,
                    s.rows.pixels.data() + static_cast<size_t>(y) * s.layout.width, rowBytes);
    level->UnlockRect();
    return texture;
}

gfx::Ref<gfx::Texture> LoadPng(FILE* file, gfx::Device* device, gfx::Pool pool, uint32_t usage, int32_t* width,
                               int32_t* height) {
    PngLoad s;
    s.file = file;
    s.keep = device != nullptr;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s.png) return nullptr;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return nullptr;
    s.endInfo = png_create_info_struct(s.png);
    if (!s.endInfo) return nullptr;
    gfx::Ref<gfx::Texture> texture;
    try {
        if (DecodePng(s)) {
            if (s.keep) texture = MakeTexture(*device, s, pool, usage);
            if (width) *width = static_cast<int32_t>(s.layout.width);
            if (height) *height = static_cast<int32_t>(s.layout.height);
            return texture;
        }
    } catch (const std::bad_alloc&) {
    }
    // Nothing half-read is handed out.
    ShowLoadError();
    return nullptr;
}

// The bytes left in the file from its position; none known for a stream
// that is not a regular file.
std::optional<uint64_t> BytesLeft(FILE* file) {
    struct stat info {};
    const long position = std::ftell(file);
    if (position < 0 || ::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return info.st_size > position ? static_cast<uint64_t>(info.st_size - position) : 0;
}

gfx::Ref<gfx::Texture> LoadDds(FILE* file, gfx::Device* device, gfx::Pool pool, uint32_t usage, int32_t* width,
                               int32_t* height) {
    // A short file leaves zeros, which fail the checks below.
    uint32_t magic = 0;
    gfx::DdsHeader header{};
    if (std::fread(&magic, sizeof magic, 1, file) == 1) std::fread(&header, sizeof header, 1, file);
    const gfx::DdsPixelFormat& pf = header.pixelFormat;
    if (header.size != gfx::kDdsHeaderSize || magic != gfx::kDdsMagic || header.depth != 0 ||
        (header.flags & gfx::kDdsDepthGiven) || !(pf.flags & gfx::kDdsFourCCGiven) ||
        pf.fourCC != gfx::FourCC('D', 'X', 'T', '5'))
        return nullptr;
    if (!device) return nullptr;
    const uint32_t levels = (header.flags & gfx::kDdsMipMapCountValid) ? header.mipMapCount : 1;
    // Sides or levels no texture can have: its creation would fail.
    uint32_t chain = 1;
    for (uint32_t side = std::max(header.width, header.height); side > 1; side >>= 1) ++chain;
    if (gfx::PowerOfTwo(header.width) == 0 || gfx::PowerOfTwo(header.height) == 0 || levels > chain) return nullptr;
    // A count of 0 makes the whole chain, of which only level 0 is filled.
    const uint32_t filled = levels == 0 ? 1 : levels;
    // Whole blocks: a side that is not a multiple of 4 still takes its last block.
    auto levelBytes = [&](uint32_t i) {
        const uint64_t w = std::max<uint64_t>(1, header.width >> i);
        const uint64_t h = std::max<uint64_t>(1, header.height >> i);
        return uint64_t{gfx::BlockCount(static_cast<uint32_t>(w))} * gfx::BlockCount(static_cast<uint32_t>(h)) *
               gfx::kDxt5BlockBytes;
    };
    // A file too short for the blocks its header promises fails as its read
    // would, before a texture is made for them.
    if (const std::optional<uint64_t> left = BytesLeft(file)) {
        uint64_t wanted = 0;
        for (uint32_t i = 0; i < filled; ++i) wanted += levelBytes(i);
        if (wanted > *left) {
            std::fseek(file, 0, SEEK_END);
            ShowLoadError();
            return nullptr;
        }
    }
    gfx::Ref<gfx::Texture> texture =
        device->CreateTexture(header.width, header.height, levels, usage, gfx::Format::DXT5, pool);
    if (!texture) return nullptr;
    for (uint32_t i = 0; i < filled; ++i) {
        const size_t bytes = static_cast<size_t>(levelBytes(i));
        gfx::LockedRect lock;
        if (texture->LockRect(i, lock, nullptr, gfx::LockNone) != gfx::Result::Ok) return nullptr;
        const size_t got = std::fread(lock.bits, 1, bytes, file);
        texture->UnlockRect(i);
        if (got != bytes) {
            ShowLoadError();
            return nullptr;
        }
    }
    if (width) *width = static_cast<int32_t>(header.width);
    if (height) *height = static_cast<int32_t>(header.height);
    return texture;
}

}  // namespace

gfx::Ref<gfx::Texture> LoadTextureFromStream(FILE* file, gfx::Device* device, int32_t* width, int32_t* height,
                                             bool dynamic) {
    if (!file) return nullptr;
    const gfx::Pool pool = dynamic ? gfx::Pool::SystemMem : gfx::Pool::Managed;
    const uint32_t usage = dynamic ? gfx::UsageDynamic : gfx::UsageNone;
    const long start = std::ftell(file);
    png_byte signature[kPngSignatureBytes] = {};
    const size_t got = std::fread(signature, 1, sizeof signature, file);
    if (got == sizeof signature && png_sig_cmp(signature, 0, sizeof signature) == 0)
        return LoadPng(file, device, pool, usage, width, height);
    if (start < 0 || std::fseek(file, start, SEEK_SET) != 0) return nullptr;
    return LoadDds(file, device, pool, usage, width, height);
}

bool IsPngAtCursor(FILE* file) {
    if (!file) return false;
    png_byte signature[kPngSignatureBytes] = {};
    return std::fread(signature, 1, sizeof signature, file) == sizeof signature &&
           png_sig_cmp(signature, 0, sizeof signature) == 0;
}
