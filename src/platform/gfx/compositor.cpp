#include "platform/gfx/compositor.h"

#include "platform/gfx/worker_pool.h"

#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace platform::gfx::detail {

namespace {

// Turned quads are composited in bands of this many rows, each only as wide as
// the quad is within it.
constexpr int32_t kSpanBandRows = 8;
// A draw is split over the worker pool when its estimated work (pixels times a
// cost per pixel) reaches this.
constexpr double kParallelWork = 160000.0;
constexpr double kCopyCost = 1.0;
constexpr double kScaledCost = 3.0;
constexpr double kTurnedCost = 12.0;
// Coordinates are clamped to this before they become integers.
constexpr double kCoordinateLimit = 1 << 28;

Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

int32_t ToInt(double v) { return static_cast<int32_t>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); }

class PixmanImage {
public:
    explicit PixmanImage(pixman_image_t* image = nullptr) : image_(image) {}
    ~PixmanImage() {
        if (image_) pixman_image_unref(image_);
    }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    pixman_image_t* Get() const { return image_; }

private:
    pixman_image_t* image_;
};

pixman_image_t* WrapTarget(const Target& t, int32_t height) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(t.stride), height, t.pixels,
                                    static_cast<int>(t.stride * 4));
}

pixman_image_t* SolidAlpha(uint8_t alpha) {
    const pixman_color_t colour{0, 0, 0, static_cast<uint16_t>(alpha * 257)};
    return pixman_image_create_solid_fill(&colour);
}

enum class Placement { Copy, Axis, Turned };

struct Band {
    Rect rect;
};

// The x-extent of a convex polygon inside the slab y0 <= y <= y1 (false when it
// does not reach the slab).
bool SlabExtent(const double (*poly)[2], int n, double y0, double y1, double& xMin, double& xMax) {
    bool any = false;
    xMin = 0;
    xMax = 0;
    auto take = [&](double x) {
        if (!any) {
            xMin = xMax = x;
            any = true;
        } else {
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
        }
    };
    for (int i = 0; i < n; ++i) {
        const double* p = poly[i];
        const double* q = poly[(i + 1) % n];
        if (p[1] >= y0 && p[1] <= y1) take(p[0]);
        // Where the edge crosses either slab border.
        for (double y : {y0, y1}) {
            if ((p[1] < y && q[1] > y) || (p[1] > y && q[1] < y)) {
                const double t = (y - p[1]) / (q[1] - p[1]);
                take(p[0] + t * (q[0] - p[0]));
            }
        }
    }
    return any;
}

}  // namespace

void DrawSprite(const Target& target, const SpriteQuad& q) {
    if (q.blend && q.alpha == 0) return;
    if (!q.pixels || !target.pixels) return;
    const Rect level{0, 0, static_cast<int32_t>(q.width), static_cast<int32_t>(q.height)};
    const Rect src = Intersect(q.source, level);
    if (src.IsEmpty()) return;
    for (double v : {q.m00, q.m01, q.m10, q.m11, q.tx, q.ty})
        if (!std::isfinite(v)) return;
    const double det = q.m00 * q.m11 - q.m10 * q.m01;
    if (det == 0.0 || !std::isfinite(det)) return;
    const int32_t rw = src.Width(), rh = src.Height();

    Placement placement = Placement::Turned;
    if (q.m01 == 0.0 && q.m10 == 0.0) {
        placement = Placement::Axis;
        if (q.m00 == 1.0 && q.m11 == 1.0 && q.tx == std::floor(q.tx) && q.ty == std::floor(q.ty) &&
            std::abs(q.tx) < kCoordinateLimit && std::abs(q.ty) < kCoordinateLimit)
            placement = Placement::Copy;
    }

    // The pixels the draw may change.
    Rect region;
    double corners[4][2];
    if (placement == Placement::Copy) {
        const int32_t x = ToInt(q.tx), y = ToInt(q.ty);
        region = {x, y, x + rw, y + rh};
    } else if (placement == Placement::Axis) {
        // Pixels whose centres lie inside the quad.
        const double x0 = std::min(q.tx, q.tx + rw * q.m00), x1 = std::max(q.tx, q.tx + rw * q.m00);
        const double y0 = std::min(q.ty, q.ty + rh * q.m11), y1 = std::max(q.ty, q.ty + rh * q.m11);
        region = {ToInt(std::ceil(x0 - 0.5)), ToInt(std::ceil(y0 - 0.5)), ToInt(std::ceil(x1 - 0.5)),
                  ToInt(std::ceil(y1 - 0.5))};
    } else {
        // Bilinear sampling reaches half a texel beyond the source rectangle.
        const double uv[4][2] = {{-0.5, -0.5}, {rw + 0.5, -0.5}, {rw + 0.5, rh + 0.5}, {-0.5, rh + 0.5}};
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        for (int i = 0; i < 4; ++i) {
            corners[i][0] = uv[i][0] * q.m00 + uv[i][1] * q.m10 + q.tx;
            corners[i][1] = uv[i][0] * q.m01 + uv[i][1] * q.m11 + q.ty;
            if (i == 0 || corners[i][0] < xMin) xMin = corners[i][0];
            if (i == 0 || corners[i][0] > xMax) xMax = corners[i][0];
            if (i == 0 || corners[i][1] < yMin) yMin = corners[i][1];
            if (i == 0 || corners[i][1] > yMax) yMax = corners[i][1];
        }
        region = {ToInt(std::floor(xMin)) - 1, ToInt(std::floor(yMin)) - 1, ToInt(std::ceil(xMax)) + 1,
                  ToInt(std::ceil(yMax)) + 1};
    }
    region = Intersect(region, target.clip);
    if (region.IsEmpty()) return;

    // Destination pixels map back to source coordinates relative to the region's
    // top-left corner, so every band of the draw uses the same transform.
    pixman_transform_t transform;
    if (placement != Placement::Copy) {
        const double i00 = q.m11 / det, i01 = -q.m10 / det, i10 = -q.m01 / det, i11 = q.m00 / det;
        const double ox = region.left - q.tx, oy = region.top - q.ty;
        pixman_f_transform_t f;
        f.m[0][0] = i00;
        f.m[0][1] = i01;
        f.m[0][2] = i00 * ox + i01 * oy;
        f.m[1][0] = i10;
        f.m[1][1] = i11;
        f.m[1][2] = i10 * ox + i11 * oy;
        f.m[2][0] = 0;
        f.m[2][1] = 0;
        f.m[2][2] = 1;
        if (!pixman_transform_from_pixman_f_transform(&transform, &f)) return;
    }

    // Bands: spans of the turned quad, or plain row ranges.
    std::vector<Band> bands;
    double work = 0;
    if (placement == Placement::Turned) {
        for (int32_t y = region.top; y < region.bottom; y += kSpanBandRows) {
            const int32_t yEnd = std::min(region.bottom, y + kSpanBandRows);
            double xMin, xMax;
            if (!SlabExtent(corners, 4, y, yEnd, xMin, xMax)) continue;
            Rect band{std::max(region.left, ToInt(std::floor(xMin - 0.5)) - 1), y,
                      std::min(region.right, ToInt(std::ceil(xMax - 0.5)) + 2), yEnd};
            if (band.IsEmpty()) continue;
            bands.push_back({band});
            work += static_cast<double>(band.Width()) * band.Height() * kTurnedCost;
        }
    } else {
        work = static_cast<double>(region.Width()) * region.Height() *
               (placement == Placement::Copy ? kCopyCost : kScaledCost);
        int pieces = 1;
        if (work >= kParallelWork && DrawThreads() > 1)
            pieces = std::min(region.Height(), DrawThreads() * 4);
        for (int i = 0; i < pieces; ++i) {
            const int32_t top = region.top + static_cast<int32_t>(static_cast<int64_t>(region.Height()) * i / pieces);
            const int32_t bottom =
                region.top + static_cast<int32_t>(static_cast<int64_t>(region.Height()) * (i + 1) / pieces);
            if (bottom > top) bands.push_back({{region.left, top, region.right, bottom}});
        }
    }
    if (bands.empty()) return;

    const int tasks = work >= kParallelWork ? std::min<int>(DrawThreads(), static_cast<int>(bands.size())) : 1;
    const int32_t targetHeight = target.clip.bottom;
    std::atomic<size_t> next{0};
    const pixman_op_t op = q.blend ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;

    RunParallel(tasks, [&](int) {
        // Each task has pixman images of its own; only the pixels are shared.
        PixmanImage dst(WrapTarget(target, targetHeight));
        PixmanImage mask(q.alpha < 255 ? SolidAlpha(q.alpha) : nullptr);
        uint32_t* first = const_cast<uint32_t*>(q.pixels);
        PixmanImage source(placement == Placement::Copy
                               ? pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(q.width),
                                                          static_cast<int>(q.height), first,
                                                          static_cast<int>(q.stride * 4))
                               : pixman_image_create_bits(PIXMAN_a8r8g8b8, rw, rh,
                                                          first + static_cast<size_t>(src.top) * q.stride + src.left,
                                                          static_cast<int>(q.stride * 4)));
        if (!dst.Get() || !source.Get() || (q.alpha < 255 && !mask.Get())) return;
        if (placement != Placement::Copy) {
            pixman_image_set_transform(source.Get(), &transform);
            pixman_image_set_filter(source.Get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_set_repeat(source.Get(),
                                    placement == Placement::Axis ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
        }
        for (size_t i = next.fetch_add(1); i < bands.size(); i = next.fetch_add(1)) {
            const Rect& b = bands[i].rect;
            int32_t sx, sy;
            if (placement == Placement::Copy) {
                sx = src.left + (b.left - ToInt(q.tx));
                sy = src.top + (b.top - ToInt(q.ty));
            } else {
                sx = b.left - region.left;
                sy = b.top - region.top;
            }
            pixman_image_composite32(op, source.Get(), mask.Get(), dst.Get(), sx, sy, 0, 0, b.left, b.top,
                                     b.Width(), b.Height());
        }
    });
}

void Fill(const Target& target, const Rect& rect, uint32_t argb) {
    const Rect r = Intersect(rect, target.clip);
    if (r.IsEmpty() || !target.pixels) return;
    const int pieces = (static_cast<double>(r.Width()) * r.Height() >= 4 * kParallelWork && DrawThreads() > 1)
                           ? std::min(r.Height(), DrawThreads())
                           : 1;
    RunParallel(pieces, [&](int i) {
        const int32_t top = r.top + static_cast<int32_t>(static_cast<int64_t>(r.Height()) * i / pieces);
        const int32_t bottom = r.top + static_cast<int32_t>(static_cast<int64_t>(r.Height()) * (i + 1) / pieces);
        pixman_fill(target.pixels, static_cast<int>(target.stride), 32, r.left, top, r.Width(), bottom - top, argb);
    });
}

void DrawCoverage(const Target& target, int32_t x, int32_t y, const uint8_t* mask, uint32_t width,
                  uint32_t height, uint32_t maskStride, uint32_t colour) {
    if (!target.pixels || width == 0 || height == 0) return;
    const Rect r = Intersect({x, y, x + static_cast<int32_t>(width), y + static_cast<int32_t>(height)}, target.clip);
    if (r.IsEmpty()) return;
    const pixman_color_t c{static_cast<uint16_t>(((colour >> 16) & 0xFF) * 257),
                           static_cast<uint16_t>(((colour >> 8) & 0xFF) * 257),
                           static_cast<uint16_t>((colour & 0xFF) * 257),
                           static_cast<uint16_t>((colour >> 24) * 257)};
    PixmanImage solid(pixman_image_create_solid_fill(&c));
    PixmanImage coverage(pixman_image_create_bits(PIXMAN_a8, static_cast<int>(width), static_cast<int>(height),
                                                  reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(mask)),
                                                  static_cast<int>(maskStride)));
    PixmanImage dst(WrapTarget(target, target.clip.bottom));
    if (!solid.Get() || !coverage.Get() || !dst.Get()) return;
    pixman_image_composite32(PIXMAN_OP_OVER, solid.Get(), coverage.Get(), dst.Get(), 0, 0, r.left - x, r.top - y,
                             r.left, r.top, r.Width(), r.Height());
}

}  // namespace platform::gfx::detail
