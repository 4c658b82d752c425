/*
 * Moves pictures between files, memory, surfaces and textures, using 32-bit A R G B pixels as the
 * common form in between. Loading decodes the bytes into a picture, optionally scales it, and
 * writes it to a surface; saving reads a surface back and encodes it as PNG. Surface-to-surface
 * copies use the same scaler, and the render-to-surface helper relies on such a copy to deliver
 * what was drawn. That helper's begin and end calls must be paired, since they swap and restore
 * the device's target and viewport.
 */
#include "platform/gfx/image_file.h"

#include "platform/fs/fs.h"
#include "platform/gfx/dds.h"
#include "platform/gfx/pixel.h"
#include "platform/window/picture_data.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace platform::gfx {

namespace {

// Files above this size are not read as pictures.
constexpr long kMaxPictureFileBytes = 512L << 20;

Rect Whole(const SurfaceDesc& d) { return {0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)}; }

// Empty rectangles are refused. Left and top are tested for sign, and a non-empty rectangle's
// right and bottom lie beyond them, so the casts to unsigned cannot wrap.
bool Within(const Rect& r, uint32_t width, uint32_t height) {
    return !r.IsEmpty() && r.left >= 0 && r.top >= 0 && static_cast<uint32_t>(r.right) <= width &&
           static_cast<uint32_t>(r.bottom) <= height;
}

// The source pixels and weights one destination column (or row) of a box filter takes.
struct Taps {
    // Indexed by destination pixel i: weights[i][k] belongs to source pixel first[i] + k.
    std::vector<uint32_t> first;
    std::vector<std::vector<double>> weights;
};

// Each destination pixel covers `ratio` source pixels and weighs each by the share it covers, so
// the weights add up to 1. From 5 to 2 the ratio is 2.5: pixel 0 takes sources 0, 1, 2 with 0.4,
// 0.4, 0.2, and pixel 1 takes 2, 3, 4 with 0.2, 0.4, 0.4.
Taps BoxTaps(uint32_t sourceSize, uint32_t destinationSize) {
    Taps taps;
    const double ratio = static_cast<double>(sourceSize) / destinationSize;
    for (uint32_t i = 0; i < destinationSize; ++i) {
        const double a = i * ratio, b = (i + 1) * ratio;
        const uint32_t first = static_cast<uint32_t>(std::floor(a));
        // The end b is exclusive, hence ceil minus 1. The minimum stops rounding in b from
        // reaching past the last source pixel.
        const uint32_t last = std::min(sourceSize - 1, static_cast<uint32_t>(std::ceil(b)) - 1);
        std::vector<double> w;
        for (uint32_t s = first; s <= last; ++s) w.push_back((std::min<double>(b, s + 1) - std::max<double>(a, s)) / ratio);
        taps.first.push_back(first);
        taps.weights.push_back(std::move(w));
    }
    return taps;
}

double Channel(uint32_t p, int shift) { return static_cast<double>((p >> shift) & 0xFF); }

bool WritePng(FILE* file, uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp: an error jumps back here without skipping a destructor.
    std::vector<png_bytep> rows(height);
    // libpng wants non-const row pointers, though writing leaves the pixels as they are. The rows
    // point into `pixels`, which must outlive the write.
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels.data() + static_cast<size_t>(y) * width));
    // libpng reports an error in any call below by jumping here with a non-zero value; both
    // structures are then released and the caller deals with the partial file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // On a little-endian machine the pixels lie in memory as B, G, R, A, while PNG stores R first.
    // The swap must be set before the rows are written.
    png_set_bgr(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool DecodePicture(std::span<const uint8_t> bytes, const char*, Picture& out) {
    // Cleared first, so that a refused input does not leave an earlier picture in `out`.
    out = {};
    if (bytes.empty() || bytes.size() > static_cast<size_t>(kMaxPictureFileBytes)) return false;
    // The kind is recognised from the bytes; the name parameter is not used.
    if (IsDds(bytes)) {
        DdsPicture dds;
        if (!DecodeDds(bytes, dds)) return false;
        out.width = dds.width;
        out.height = dds.height;
        out.pixels = std::move(dds.pixels);
        // The format only describes the source: the pixels are already decoded to 32 bits, even
        // when it says DXT5. That case is tested before the alpha flag and so wins over it.
        out.format = dds.dxt5 ? Format::DXT5 : dds.hasAlpha ? Format::A8R8G8B8 : Format::X8R8G8B8;
        return true;
    }
    platform::window::PngPicture picture;
    if (!platform::window::DecodePictureData(bytes.data(), bytes.size(), kMaxTextureSide, picture)) return false;
    out.width = picture.width;
    out.height = picture.height;
    out.pixels = std::move(picture.pixels);
    out.format = picture.hasAlpha ? Format::A8R8G8B8 : Format::X8R8G8B8;
    return true;
}

bool DecodePictureFile(const std::string& path, Picture& out) {
    std::vector<uint8_t> bytes;
    if (!platform::fs::ReadWholeFile(path, bytes, kMaxPictureFileBytes)) return false;
    return DecodePicture(bytes, nullptr, out);
}

// Decodes the whole picture just to learn its size and format, so it costs as much as loading.
// `out` is untouched on failure.
Result GetImageInfoFromFile(const std::string& path, ImageInfo& out) {
    Picture picture;
    if (!DecodePictureFile(path, picture)) return Result::Fail;
    out = {picture.width, picture.height, picture.format};
    return Result::Ok;
}

// Strides count pixels, not bytes. Source and destination must not overlap, as rows are copied
// with memcpy and output is written while input is still being read. A size of 0 on either side
// does nothing.
void ScalePixels(const uint32_t* src, uint32_t srcStride, uint32_t sw, uint32_t sh, uint32_t* dst, uint32_t dstStride,
                 uint32_t dw, uint32_t dh, Filter filter) {
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return;
    // Without a filter the common top-left part is copied and the rest of the destination stays as
    // it was, which is why callers hand in zeroed buffers.
    if ((sw == dw && sh == dh) || filter == Filter::None) {
        const uint32_t w = std::min(sw, dw), h = std::min(sh, dh);
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * dstStride, src + static_cast<size_t>(y) * srcStride, w * 4);
        return;
    }
    // Averaging is chosen only if neither side grows: 100 x 100 to 200 x 50 is interpolated
    // instead.
    if (filter == Filter::Default) filter = (dw <= sw && dh <= sh) ? Filter::Box : Filter::Linear;
    for (uint32_t y = 0; y < dh && filter == Filter::Point; ++y) {
        // Samples at the centre of the destination pixel: from 4 rows to 2, rows 0 and 1 take
        // source rows 1 and 3.
        const uint32_t sy = std::min(sh - 1, static_cast<uint32_t>((y + 0.5) * sh / dh));
        for (uint32_t x = 0; x < dw; ++x) {
            const uint32_t sx = std::min(sw - 1, static_cast<uint32_t>((x + 0.5) * sw / dw));
            dst[static_cast<size_t>(y) * dstStride + x] = src[static_cast<size_t>(sy) * srcStride + sx];
        }
    }
    if (filter == Filter::Linear) {
        for (uint32_t y = 0; y < dh; ++y) {
            // Maps pixel centres to pixel centres, hence the two halves. From 2 rows to 4, row 1
            // gives 1.5 * 2 / 4 - 0.5 = 0.25, a mix of 75% row 0 and 25% row 1. Row 0 would give
            // -0.25 and is clamped to 0.
            const double fy = std::clamp((y + 0.5) * sh / dh - 0.5, 0.0, sh - 1.0);
            // On the last source row both neighbours are that same row, so nothing beyond the
            // source is read.
            const uint32_t y0 = static_cast<uint32_t>(fy), y1 = std::min(sh - 1, y0 + 1);
            const double wy = fy - y0;
            for (uint32_t x = 0; x < dw; ++x) {
                const double fx = std::clamp((x + 0.5) * sw / dw - 0.5, 0.0, sw - 1.0);
                const uint32_t x0 = static_cast<uint32_t>(fx), x1 = std::min(sw - 1, x0 + 1);
                const double wx = fx - x0;
                const uint32_t p00 = src[static_cast<size_t>(y0) * srcStride + x0];
                const uint32_t p01 = src[static_cast<size_t>(y0) * srcStride + x1];
                const uint32_t p10 = src[static_cast<size_t>(y1) * srcStride + x0];
                const uint32_t p11 = src[static_cast<size_t>(y1) * srcStride + x1];
                uint32_t out = 0;
                // Each byte is blended by itself, alpha like the colours, so the colours of fully
                // transparent pixels also count.
                for (int shift = 0; shift < 32; shift += 8) {
                    const double top = Channel(p00, shift) * (1 - wx) + Channel(p01, shift) * wx;
                    const double bottom = Channel(p10, shift) * (1 - wx) + Channel(p11, shift) * wx;
                    out |= ToByte(top * (1 - wy) + bottom * wy) << shift;
                }
                dst[static_cast<size_t>(y) * dstStride + x] = out;
            }
        }
    }
    if (filter == Filter::Box) {
        // The weights depend on one axis each, so they are worked out once per column and row
        // instead of once per pixel.
        const Taps columns = BoxTaps(sw, dw), rows = BoxTaps(sh, dh);
        for (uint32_t y = 0; y < dh; ++y) {
            for (uint32_t x = 0; x < dw; ++x) {
                double sum[4] = {};
                for (size_t j = 0; j < rows.weights[y].size(); ++j) {
                    const uint32_t* row = src + static_cast<size_t>(rows.first[y] + j) * srcStride;
                    for (size_t i = 0; i < columns.weights[x].size(); ++i) {
                        // The products over the covered area again add up to 1, so an evenly
                        // coloured area keeps its colour.
                        const double w = rows.weights[y][j] * columns.weights[x][i];
                        const uint32_t p = row[columns.first[x] + i];
                        for (int c = 0; c < 4; ++c) sum[c] += w * Channel(p, 8 * c);
                    }
                }
                dst[static_cast<size_t>(y) * dstStride + x] =
                    ToByte(sum[0]) | ToByte(sum[1]) << 8 | ToByte(sum[2]) << 16 | ToByte(sum[3]) << 24;
            }
        }
    }
}

Result CreateTextureFromFile(Device* device, const std::string& path, const TextureFileOptions& o, Ref<Texture>& out,
                             ImageInfo* info) {
    // Emptied first and set only at the very end, so every failure leaves the caller with no
    // texture.
    out.Reset();
    if (!device) return Result::InvalidCall;
    if (o.levels != 1 || (o.format != Format::A8R8G8B8 && o.format != Format::X8R8G8B8)) return Result::NotAvailable;
    Picture picture;
    if (!DecodePictureFile(path, picture)) return Result::Fail;
    // Filled as soon as decoding succeeds, so it describes the file's picture, not the texture,
    // and is set even if creating the texture then fails.
    if (info) *info = {picture.width, picture.height, picture.format};
    // A requested size of 0 means one derived from the picture. Each side is decided separately,
    // so the proportions may change.
    const uint32_t width = o.width ? o.width : PowerOfTwo(picture.width);
    const uint32_t height = o.height ? o.height : PowerOfTwo(picture.height);
    Result why = Result::Ok;
    Ref<Texture> texture = device->CreateTexture(width, height, 1, o.usage, o.format, o.pool, &why);
    if (!texture) return why;
    Surface* level = texture->Level(0);
    if (o.filter == Filter::None || (width == picture.width && height == picture.height)) {
        // Unscaled: the picture goes straight into the top-left of the new
        // (transparent black) level, cut where the level is smaller.
        const Rect top{0, 0, static_cast<int32_t>(std::min(width, picture.width)),
                       static_cast<int32_t>(std::min(height, picture.height))};
        if (!level->WriteArgb(top, picture.pixels.data(), picture.width)) return Result::Fail;
        out = texture;
        return Result::Ok;
    }
    try {
        // Needs a second buffer of the texture's size; running out of memory for it is reported as
        // a result instead of an exception.
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
        ScalePixels(picture.pixels.data(), picture.width, picture.width, picture.height, pixels.data(), width, width,
                    height, o.filter);
        if (!level->WriteArgb(Whole(level->Desc()), pixels.data(), width)) return Result::Fail;
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    out = texture;
    return Result::Ok;
}

// Unlike loading from a file, this takes no options: one managed A8R8G8B8 level, with the picture
// placed unscaled at its top-left.
Result CreateTextureFromFileInMemory(Device* device, std::span<const uint8_t> bytes, Ref<Texture>& out,
                                     ImageInfo* info) {
    out.Reset();
    if (!device) return Result::InvalidCall;
    Picture picture;
    if (!DecodePicture(bytes, nullptr, picture)) return Result::Fail;
    if (info) *info = {picture.width, picture.height, picture.format};
    const uint32_t width = PowerOfTwo(picture.width), height = PowerOfTwo(picture.height);
    Result why = Result::Ok;
    Ref<Texture> texture = device->CreateTexture(width, height, 1, UsageNone, Format::A8R8G8B8, Pool::Managed, &why);
    if (!texture) return why;
    Surface* level = texture->Level(0);
    if (!level->WriteArgb({0, 0, static_cast<int32_t>(picture.width), static_cast<int32_t>(picture.height)},
                          picture.pixels.data(), picture.width))
        return Result::Fail;
    out = texture;
    return Result::Ok;
}

Result LoadSurfaceFromFileInMemory(Surface& destination, const Rect* destinationRect, std::span<const uint8_t> bytes,
                                   const Rect* sourceRect, Filter filter) {
    const SurfaceDesc& d = destination.Desc();
    const Rect dr = destinationRect ? *destinationRect : Whole(d);
    // The destination is checked before decoding, so an unusable surface or rectangle costs no
    // decoding work. The source rectangle has to wait until the picture's size is known.
    if (BytesPerTexel(d.format) != 4 || !Within(dr, d.width, d.height)) return Result::InvalidCall;
    Picture picture;
    if (!DecodePicture(bytes, nullptr, picture)) return Result::Fail;
    const Rect sr = sourceRect ? *sourceRect
                               : Rect{0, 0, static_cast<int32_t>(picture.width), static_cast<int32_t>(picture.height)};
    if (!Within(sr, picture.width, picture.height)) return Result::InvalidCall;
    try {
        // The whole destination rectangle is written back, so with Filter::None any part the
        // source does not reach becomes transparent black.
        std::vector<uint32_t> pixels(static_cast<size_t>(dr.Width()) * dr.Height(), 0);
        // Starts at the source rectangle's first pixel but keeps the full picture width as stride:
        // left 3, top 2 in a picture 10 wide starts at pixel 23.
        ScalePixels(picture.pixels.data() + static_cast<size_t>(sr.top) * picture.width + sr.left, picture.width,
                    static_cast<uint32_t>(sr.Width()), static_cast<uint32_t>(sr.Height()), pixels.data(),
                    static_cast<uint32_t>(dr.Width()), static_cast<uint32_t>(dr.Width()),
                    static_cast<uint32_t>(dr.Height()), filter);
        return destination.WriteArgb(dr, pixels.data(), static_cast<uint32_t>(dr.Width())) ? Result::Ok
                                                                                            : Result::InvalidCall;
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
}

Result LoadSurfaceFromSurface(Surface& destination, const Rect* destinationRect, Surface& source,
                              const Rect* sourceRect, Filter filter) {
    const SurfaceDesc& d = destination.Desc();
    const SurfaceDesc& s = source.Desc();
    const Rect dr = destinationRect ? *destinationRect : Whole(d);
    const Rect sr = sourceRect ? *sourceRect : Whole(s);
    if (BytesPerTexel(d.format) != 4 || !Within(dr, d.width, d.height) || !Within(sr, s.width, s.height))
        return Result::InvalidCall;
    try {
        // The source is read completely before anything is written, so source and destination may
        // be overlapping parts of one surface.
        std::vector<uint32_t> from(static_cast<size_t>(sr.Width()) * sr.Height());
        if (!source.ReadArgb(sr, from.data(), static_cast<uint32_t>(sr.Width()))) return Result::InvalidCall;
        std::vector<uint32_t> to(static_cast<size_t>(dr.Width()) * dr.Height(), 0);
        ScalePixels(from.data(), static_cast<uint32_t>(sr.Width()), static_cast<uint32_t>(sr.Width()),
                    static_cast<uint32_t>(sr.Height()), to.data(), static_cast<uint32_t>(dr.Width()),
                    static_cast<uint32_t>(dr.Width()), static_cast<uint32_t>(dr.Height()), filter);
        return destination.WriteArgb(dr, to.data(), static_cast<uint32_t>(dr.Width())) ? Result::Ok
                                                                                       : Result::InvalidCall;
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
}

Result SaveSurfaceToPng(const std::string& path, Surface& surface, const Rect* rect) {
    const Rect r = rect ? *rect : Whole(surface.Desc());
    if (!Within(r, surface.Desc().width, surface.Desc().height)) return Result::InvalidCall;
    std::vector<uint32_t> pixels;
    try {
        pixels.resize(static_cast<size_t>(r.Width()) * r.Height());
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    // Pixels are fetched before the file is opened, so a request that fails up to here leaves an
    // existing file of that name alone.
    if (!surface.ReadArgb(r, pixels.data(), static_cast<uint32_t>(r.Width()))) return Result::InvalidCall;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return Result::Fail;
    const bool ok = WritePng(file, static_cast<uint32_t>(r.Width()), static_cast<uint32_t>(r.Height()), pixels);
    // Closing writes out what stdio still buffers, so a full disk may show only here. It is done
    // even when encoding failed, before the file is removed.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        std::remove(path.c_str());
        return Result::Fail;
    }
    return Result::Ok;
}

// Calls the function for every texel of every level, so smaller levels are computed afresh and not
// reduced from the larger one. A failed write ends the work with earlier levels already changed.
Result FillTexture(Texture& texture, const FillFunction& fill) {
    if (BytesPerTexel(texture.GetFormat()) != 4) return Result::NotAvailable;
    for (uint32_t i = 0; i < texture.LevelCount(); ++i) {
        Surface* level = texture.Level(i);
        const SurfaceDesc& d = level->Desc();
        std::vector<uint32_t> pixels(static_cast<size_t>(d.width) * d.height);
        for (uint32_t y = 0; y < d.height; ++y)
            for (uint32_t x = 0; x < d.width; ++x) {
                // Coordinates are texel centres as fractions of the level: at width 4 the first x
                // is 0.5 / 4 = 0.125 and the last 0.875.
                const ColourValue c = fill((x + 0.5f) / d.width, (y + 0.5f) / d.height);
                pixels[static_cast<size_t>(y) * d.width + x] =
                    ToByte(c.a * 255.0) << 24 | ToByte(c.r * 255.0) << 16 | ToByte(c.g * 255.0) << 8 | ToByte(c.b * 255.0);
            }
        if (!level->WriteArgb(Whole(d), pixels.data(), d.width)) return Result::InvalidCall;
    }
    return Result::Ok;
}

// ---- RenderToSurface ----

Ref<RenderToSurface> CreateRenderToSurface(Device& device, uint32_t width, uint32_t height, Format format,
                                           bool depthStencil, Format) {
    // Asking for a depth buffer or a format that is not 4 bytes per texel gives null; the last
    // parameter is ignored.
    if (depthStencil || BytesPerTexel(format) != 4) return nullptr;
    Ref<Surface> target = Surface::Create({format, UsageRenderTarget, Pool::Default, width, height});
    if (!target) return nullptr;
    Ref<RenderToSurface> r = Ref<RenderToSurface>::Adopt(new RenderToSurface(device));
    r->target_ = target;
    return r;
}

Result RenderToSurface::BeginScene(Surface* level, const Viewport* viewport) {
    // A held level_ means a scene is already open, so nesting is refused. The level may be larger
    // than the internal target but not smaller, since EndScene copies the whole target into it.
    if (!level || level_ || level->Desc().width < target_->Desc().width ||
        level->Desc().height < target_->Desc().height || BytesPerTexel(level->Desc().format) != 4)
        return Result::InvalidCall;
    // Saved before anything is changed, as both failure paths below and EndScene restore from
    // these.
    savedTarget_ = device_->GetRenderTarget(0);
    savedViewport_ = device_->GetViewport();
    // The target is set before the viewport, and each restore keeps that order.
    device_->SetRenderTarget(0, target_.Get());
    if (viewport && device_->SetViewport(*viewport) != Result::Ok) {
        device_->SetRenderTarget(0, savedTarget_.Get());
        device_->SetViewport(savedViewport_);
        savedTarget_.Reset();
        return Result::InvalidCall;
    }
    if (device_->BeginScene() != Result::Ok) {
        device_->SetRenderTarget(0, savedTarget_.Get());
        device_->SetViewport(savedViewport_);
        savedTarget_.Reset();
        return Result::InvalidCall;
    }
    // Set last, because a non-null level_ is what tells EndScene that there is something to
    // finish. The reference also keeps the level alive until then.
    level_ = Ref<Surface>::Share(level);
    return Result::Ok;
}

// One level is drawn; there are no further levels for a mip filter to make.
Result RenderToSurface::EndScene(Filter) {
    if (!level_) return Result::InvalidCall;
    // The scene is ended before the target's pixels are read back.
    device_->EndScene();
    // The copy is unscaled and lands in the level's top-left corner; in a larger level, texels
    // outside that area keep their contents.
    const Rect drawn = Whole(target_->Desc());
    const Result r = LoadSurfaceFromSurface(*level_, &drawn, *target_, nullptr, Filter::None);
    // The device state is restored and the level released even if the copy failed; its result is
    // passed on afterwards, and a new BeginScene is possible either way.
    device_->SetRenderTarget(0, savedTarget_.Get());
    device_->SetViewport(savedViewport_);
    savedTarget_.Reset();
    level_.Reset();
    return r;
}

}  // namespace platform::gfx
