#include "devices/texture_loader.h"

#include "platform/gfx/dds.h"
#include "platform/gfx/device.h"
#include "platform/window/png_picture.h"
#include "platform/window/window.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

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
    gfx::Device* device = nullptr;
    gfx::Pool pool = gfx::Pool::Managed;
    uint32_t usage = gfx::UsageNone;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    size_t rowBytes = 0;
    int passes = 1;
    gfx::Ref<gfx::Texture> texture;
    gfx::Ref<gfx::Surface> level;
    bool locked = false;
    std::vector<png_bytep> rows;
    std::vector<png_byte> scratch;

    ~PngLoad() {
        if (locked) level->UnlockRect();
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
    }
};

// The texture for the decoded rows, locked; or, without one, a row buffer
// that the image is read into and thrown away (the file still ends up after it).
void PrepareRows(PngLoad& s) {
    const uint32_t w = gfx::PowerOfTwo(s.width), h = gfx::PowerOfTwo(s.height);
    if (s.device && w > 0 && h > 0)
        s.texture = s.device->CreateTexture(w, h, 1, s.usage, gfx::Format::A8R8G8B8, s.pool);
    gfx::LockedRect lock;
    if (s.texture) {
        // New textures are transparent black already: the image's top-left is all that changes.
        s.level = s.texture->GetSurfaceLevel(0);
        s.locked = s.level && s.level->LockRect(lock, nullptr, gfx::LockNone) == gfx::Result::Ok;
    }
    if (s.locked) {
        s.rows.resize(s.height);
        for (uint32_t i = 0; i < s.height; ++i) s.rows[i] = lock.bits + static_cast<size_t>(lock.pitch) * i;
    } else {
        s.scratch.resize(s.rowBytes);
    }
}

// Reads the PNG after its signature. False when libpng reported an error (it
// has printed its own "libpng error" line).
[[gnu::noinline]] bool DecodePng(PngLoad& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_sig_bytes(s.png, static_cast<int>(kPngSignatureBytes));
    png_init_io(s.png, s.file);
    const platform::window::PngLayout layout = platform::window::ReadPngHeaderAsArgb(s.png, s.info);
    s.width = layout.width;
    s.height = layout.height;
    s.passes = layout.passes;
    s.rowBytes = static_cast<size_t>(s.width) * 4;
    PrepareRows(s);
    if (s.locked) {
        png_read_image(s.png, s.rows.data());
    } else {
        for (int pass = 0; pass < s.passes; ++pass)
            for (uint32_t y = 0; y < s.height; ++y) png_read_row(s.png, s.scratch.data(), nullptr);
    }
    png_read_end(s.png, s.endInfo);
    return true;
}

gfx::Ref<gfx::Texture> LoadPng(FILE* file, gfx::Device* device, gfx::Pool pool, uint32_t usage, int32_t* width,
                               int32_t* height) {
    PngLoad s;
    s.file = file;
    s.device = device;
    s.pool = pool;
    s.usage = usage;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s.png) return nullptr;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return nullptr;
    s.endInfo = png_create_info_struct(s.png);
    if (!s.endInfo) return nullptr;
    bool decoded = false;
    try {
        decoded = DecodePng(s);
    } catch (const std::bad_alloc&) {
        decoded = false;
    }
    if (!decoded) {
        // Nothing half-read is handed out: the texture goes, unlocked, with the decoder.
        ShowLoadError();
        return nullptr;
    }
    if (s.locked) {
        s.level->UnlockRect();
        s.locked = false;
    }
    if (width) *width = static_cast<int32_t>(s.width);
    if (height) *height = static_cast<int32_t>(s.height);
    return s.texture;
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
    gfx::Ref<gfx::Texture> texture =
        device->CreateTexture(header.width, header.height, levels, usage, gfx::Format::DXT5, pool);
    if (!texture) return nullptr;
    // A count of 0 makes the whole chain, of which only level 0 is filled.
    const uint32_t filled = levels == 0 ? 1 : levels;
    for (uint32_t i = 0; i < filled; ++i) {
        gfx::SurfaceDesc desc;
        texture->GetLevelDesc(i, desc);
        // Whole blocks: a side that is not a multiple of 4 still takes its last block.
        const size_t bytes = static_cast<size_t>(gfx::BlockCount(desc.width)) * gfx::BlockCount(desc.height) *
                             gfx::kDxt5BlockBytes;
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
