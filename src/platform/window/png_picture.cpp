/*
 * Turns PNG data in memory, or an SDL surface, into one block of 32-bit pixels. DecodePng checks
 * the signature, sets up a Decode that owns the libpng structs and the row buffers, and lets Run
 * read the header and then the rows. The header step has to come first: it sets the transforms and
 * gives the layout from which the row readers size their buffers. libpng errors jump back into Run
 * and failed allocations reach DecodePng as exceptions; both end in false with an empty picture.
 * SurfaceToPicture shares only the result type.
 */
#include "platform/window/png_picture.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

namespace platform::window {

namespace {

struct MemoryRead {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadMemory(png_structp png, png_bytep out, png_size_t bytes) {
    auto* r = static_cast<MemoryRead*>(png_get_io_ptr(png));
    // `at` never passes `size`, so the subtraction cannot wrap, as `at + bytes` might. With size
    // 100 and at 90, a request for 10 bytes passes and one for 11 ends the decode; png_error does
    // not return.
    if (bytes > r->size - r->at) png_error(png, "read past the end of the picture");
    std::memcpy(out, r->data + r->at, bytes);
    r->at += bytes;
}

// Silent: a damaged picture is an ordinary failure here.
void Quiet(png_structp, png_const_charp) {}
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// What the decoder works on, outside the function that calls setjmp.
struct Decode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryRead read{};
    uint32_t largestSide = 0;
    PngPicture* out = nullptr;
    PngRows rows;
    ~Decode() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Whatever must survive a jump is reached through `d`, since locals of this frame changed after
// setjmp have no reliable value once it returns again.
[[gnu::noinline]] bool Run(Decode& d) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_set_read_fn(d.png, &d.read, &ReadMemory);
    const PngLayout layout = ReadPngHeaderAsArgb(d.png, d.info);
    // Checked before any row is read, so an oversized picture costs no pixel storage.
    if (layout.width > d.largestSide || layout.height > d.largestSide) png_error(d.png, "picture too large");
    ReadPngRowsAsArgb(d.png, layout, d.rows);
    d.out->width = layout.width;
    d.out->height = layout.height;
    d.out->hasAlpha = layout.hasAlpha;
    return true;
}

// Room for `needed` pixels, the storage grown by half again when it is full
// (never beyond `total`).
void MakeRoom(std::vector<uint32_t>& pixels, size_t needed, size_t total) {
    // With a capacity of 1000, 1100 needed and a total of 10000, this reserves 1500; with 8000 and
    // 8100 needed, half again would be 12000, so it reserves 10000.
    if (needed > pixels.capacity()) pixels.reserve(std::min(total, std::max(needed, pixels.capacity() * 3 / 2)));
    pixels.resize(needed);
}

}  // namespace

PngLayout ReadPngHeaderAsArgb(png_structp png, png_infop info) {
    png_set_user_limits(png, kLargestPngSide, kLargestPngSide);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    // Asked before png_read_update_info changes `info` to describe the transformed rows, so this
    // and colourType still tell what the file holds.
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (transparency) png_set_tRNS_to_alpha(png);
    // Only pictures without alpha of their own get the filler: a row of 100 RGB pixels goes from
    // 300 bytes to 400.
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // Interlaced rows are taken as libpng gives them without interlace
    // handling: the part image of each pass, row by row.
    PngLayout layout;
    layout.interlaced = interlace != PNG_INTERLACE_NONE;
    // Has to follow every transform call, and precede the row size check, which needs the
    // transformed size.
    png_read_update_info(png, info);
    layout.width = png_get_image_width(png, info);
    layout.height = png_get_image_height(png, info);
    layout.hasAlpha = transparency || (colourType & PNG_COLOR_MASK_ALPHA);
    // Every transform above ends in four bytes a pixel.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(layout.width) * 4) png_error(png, "row size");
    return layout;
}

void ReadPngRowsAsArgb(png_structp png, const PngLayout& layout, PngRows& rows) {
    const size_t width = layout.width, total = width * layout.height;
    rows.pixels.clear();
    if (!layout.interlaced) {
        for (uint32_t y = 0; y < layout.height; ++y) {
            MakeRoom(rows.pixels, (y + 1) * width, total);
            // The address is taken after MakeRoom, which may have moved the storage.
            png_read_row(png, reinterpret_cast<png_bytep>(rows.pixels.data() + y * width), nullptr);
        }
        return;
    }
    // libpng writes a row of the whole width whatever the pass; its part
    // image's pixels are the first ones.
    rows.parts.clear();
    rows.scratch.resize(width * 4);
    for (int pass = 0; pass < 7; ++pass) {
        const size_t columns = PNG_PASS_COLS(layout.width, pass), count = PNG_PASS_ROWS(layout.height, pass);
        if (columns == 0 || count == 0) continue;  // libpng passes over empty passes
        for (size_t r = 0; r < count; ++r) {
            png_read_row(png, rows.scratch.data(), nullptr);
            const size_t at = rows.parts.size();
            // The seven passes together hold each pixel once, so this never needs more than
            // `total`.
            MakeRoom(rows.parts, at + columns, total);
            std::memcpy(rows.parts.data() + at, rows.scratch.data(), columns * 4);
        }
    }
    // Full-size storage is taken only once every pass has been read, so a file cut short never
    // gets this far.
    rows.pixels.assign(total, 0);
    const uint32_t* part = rows.parts.data();
    for (int pass = 0; pass < 7; ++pass) {
        const uint32_t columns = PNG_PASS_COLS(layout.width, pass), count = PNG_PASS_ROWS(layout.height, pass);
        if (columns == 0 || count == 0) continue;
        for (uint32_t r = 0; r < count; ++r) {
            // The passes are walked in the order they were stored, so `part` simply advances. In
            // pass 1, which starts at column 4 with steps of 8, r = 1 and c = 0 land on row 8,
            // column 4.
            uint32_t* row = rows.pixels.data() + PNG_ROW_FROM_PASS_ROW(r, pass) * width;
            for (uint32_t c = 0; c < columns; ++c) row[PNG_COL_FROM_PASS_COL(c, pass)] = *part++;
        }
    }
    rows.parts.clear();
    // clear() alone would keep the memory for as long as the caller keeps `rows`.
    rows.parts.shrink_to_fit();
}

void SkipPngRows(png_structp png, const PngLayout& layout, PngRows& rows) {
    rows.scratch.resize(static_cast<size_t>(layout.width) * 4);
    for (int pass = 0; pass < (layout.interlaced ? 7 : 1); ++pass) {
        const uint32_t columns = layout.interlaced ? PNG_PASS_COLS(layout.width, pass) : layout.width;
        const uint32_t count = layout.interlaced ? PNG_PASS_ROWS(layout.height, pass) : layout.height;
        // A picture 3 pixels wide has no columns in pass 1, yet its row count is not 0; libpng
        // gives no rows for such a pass, so asking for them would put the reads out of step.
        if (columns == 0) continue;
        for (uint32_t r = 0; r < count; ++r) png_read_row(png, rows.scratch.data(), nullptr);
    }
}

// The size test comes first so that the comparison never reads past shorter data.
bool IsPng(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

bool DecodePng(const uint8_t* data, size_t size, uint32_t largestSide, PngPicture& out) {
    out = {};
    if (!IsPng(data, size)) return false;
    Decode d;
    d.read = {data, size, 0};
    d.largestSide = largestSide;
    d.out = &out;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &Fail, &Quiet);
    if (!d.png) return false;
    d.info = png_create_info_struct(d.png);
    if (!d.info) return false;
    bool ok = false;
    try {
        ok = Run(d);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        out = {};
        return false;
    }
    out.pixels = std::move(d.rows.pixels);
    return true;
}

bool SurfaceToPicture(SDL_Surface* surface, uint32_t largestSide, PngPicture& out) {
    out = {};
    using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    // Takes ownership before any check, so the early returns free the surface too.
    SurfacePtr source(surface, &SDL_FreeSurface);
    if (!source || source->w <= 0 || source->h <= 0 || static_cast<uint32_t>(source->w) > largestSide ||
        static_cast<uint32_t>(source->h) > largestSide)
        return false;
    // Asked of the source, because the converted format has an alpha mask whatever it came from.
    const bool alpha = source->format->Amask != 0 || SDL_HasColorKey(source.get());
    SurfacePtr argb(SDL_ConvertSurfaceFormat(source.get(), SDL_PIXELFORMAT_ARGB8888, 0), &SDL_FreeSurface);
    // Frees the source before the pixels are allocated, so three copies of the picture are never
    // held at once.
    source.reset();
    if (!argb) return false;
    try {
        out.width = static_cast<uint32_t>(argb->w);
        out.height = static_cast<uint32_t>(argb->h);
        out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    } catch (const std::bad_alloc&) {
        out = {};
        return false;
    }
    out.hasAlpha = alpha;
    SDL_LockSurface(argb.get());
    for (uint32_t y = 0; y < out.height; ++y) {
        uint32_t* row = out.pixels.data() + static_cast<size_t>(y) * out.width;
        // Copied row by row because the surface's pitch may be larger than width * 4.
        std::memcpy(row, static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch,
                    static_cast<size_t>(out.width) * 4);
        // Without alpha in the source the top byte is forced to opaque: 0x00123456 becomes
        // 0xFF123456.
        if (!alpha)
            for (uint32_t x = 0; x < out.width; ++x) row[x] |= 0xFF000000u;
    }
    SDL_UnlockSurface(argb.get());
    return true;
}

}  // namespace platform::window
