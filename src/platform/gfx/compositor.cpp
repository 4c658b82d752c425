#include "platform/gfx/compositor.h"

#include "platform/gfx/span_kernels.h"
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
// Queued draws are split over the worker pool when their estimated work
// (pixels times a cost per pixel, about a quarter of a nanosecond a unit on one
// core) reaches this: below it, waking the workers costs more than it saves.
// Each thread the work is split over gets about kWorkPerThread of it, so a
// middling flush wakes only a few workers and a large one all of them.
constexpr double kParallelWork = 400000.0;
constexpr double kWorkPerThread = 200000.0;
constexpr double kCopyCost = 1.0;
constexpr double kScaledCost = 4.0;
constexpr double kTurnedCost = 6.0;
// Bands are at least this many rows, and there are up to this many per thread.
constexpr int32_t kMinBandRows = 16;
constexpr int kBandsPerThread = 3;
// A queue is drawn when it holds this many draws.
constexpr size_t kLongestQueue = 4096;
// Inverse transforms beyond this (a draw shrunk below 1/32768) draw nothing.
constexpr double kLargestInverse = 32767.0;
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

enum class Placement { Copy, Axis, Turned };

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

// A draw worked out once: where it lands and how target pixels map to texels.
struct Prepared {
    Placement placement = Placement::Copy;
    Rect region;  // the pixels it may change, inside the target's clip
    Rect src;     // the source rectangle inside the level
    const uint32_t* pixels = nullptr;
    uint32_t stride = 0;
    uint8_t alpha = 255;
    bool blend = true;
    // Copy: where the source's top-left lands.
    int32_t x = 0, y = 0;
    // Axis: texel u of the pixel centre X + 0.5 is (X + 0.5 - tx) / sx (v the
    // same way along y).
    double tx = 0, ty = 0, inverseX = 1, inverseY = 1;
    // Turned: texel position (u, v) of the pixel centre (X + 0.5, Y + 0.5) is
    // u0 + X dux + Y duy (v the same way), in 16.16; the quad grown by the half
    // texel bilinear sampling reaches beyond it.
    TurnedSource turned;
    int64_t u0 = 0, v0 = 0, dux = 0, duy = 0, dvx = 0, dvy = 0;
    double corners[4][2] = {};
    double work = 0;  // estimated cost
};

bool Prepare(const Target& target, const SpriteQuad& q, Prepared& p) {
    if (q.blend && q.alpha == 0) return false;
    if (!q.pixels || !target.pixels) return false;
    const Rect level{0, 0, static_cast<int32_t>(q.width), static_cast<int32_t>(q.height)};
    p.src = Intersect(q.source, level);
    if (p.src.IsEmpty()) return false;
    for (double v : {q.m00, q.m01, q.m10, q.m11, q.tx, q.ty})
        if (!std::isfinite(v)) return false;
    const double det = q.m00 * q.m11 - q.m10 * q.m01;
    if (det == 0.0 || !std::isfinite(det)) return false;
    const int32_t rw = p.src.Width(), rh = p.src.Height();
    p.pixels = q.pixels;
    p.stride = q.stride;
    p.alpha = q.alpha;
    p.blend = q.blend;

    p.placement = Placement::Turned;
    if (q.m01 == 0.0 && q.m10 == 0.0) {
        p.placement = Placement::Axis;
        if (q.m00 == 1.0 && q.m11 == 1.0 && q.tx == std::floor(q.tx) && q.ty == std::floor(q.ty) &&
            std::abs(q.tx) < kCoordinateLimit && std::abs(q.ty) < kCoordinateLimit)
            p.placement = Placement::Copy;
    }

    if (p.placement == Placement::Copy) {
        p.x = ToInt(q.tx);
        p.y = ToInt(q.ty);
        p.region = {p.x, p.y, p.x + rw, p.y + rh};
    } else if (p.placement == Placement::Axis) {
        // Pixels whose centres lie inside the quad.
        const double x0 = std::min(q.tx, q.tx + rw * q.m00), x1 = std::max(q.tx, q.tx + rw * q.m00);
        const double y0 = std::min(q.ty, q.ty + rh * q.m11), y1 = std::max(q.ty, q.ty + rh * q.m11);
        p.region = {ToInt(std::ceil(x0 - 0.5)), ToInt(std::ceil(y0 - 0.5)), ToInt(std::ceil(x1 - 0.5)),
                    ToInt(std::ceil(y1 - 0.5))};
    } else {
        const double uv[4][2] = {{-0.5, -0.5}, {rw + 0.5, -0.5}, {rw + 0.5, rh + 0.5}, {-0.5, rh + 0.5}};
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        for (int i = 0; i < 4; ++i) {
            p.corners[i][0] = uv[i][0] * q.m00 + uv[i][1] * q.m10 + q.tx;
            p.corners[i][1] = uv[i][0] * q.m01 + uv[i][1] * q.m11 + q.ty;
            if (i == 0 || p.corners[i][0] < xMin) xMin = p.corners[i][0];
            if (i == 0 || p.corners[i][0] > xMax) xMax = p.corners[i][0];
            if (i == 0 || p.corners[i][1] < yMin) yMin = p.corners[i][1];
            if (i == 0 || p.corners[i][1] > yMax) yMax = p.corners[i][1];
        }
        p.region = {ToInt(std::floor(xMin)) - 1, ToInt(std::floor(yMin)) - 1, ToInt(std::ceil(xMax)) + 1,
                    ToInt(std::ceil(yMax)) + 1};
    }
    p.region = Intersect(p.region, target.clip);
    if (p.region.IsEmpty()) return false;

    const double i00 = q.m11 / det, i01 = -q.m10 / det, i10 = -q.m01 / det, i11 = q.m00 / det;
    for (double v : {i00, i01, i10, i11})
        if (!(std::abs(v) < kLargestInverse)) return false;
    if (p.placement == Placement::Axis) {
        p.tx = q.tx;
        p.ty = q.ty;
        p.inverseX = i00;
        p.inverseY = i11;
    }
    if (p.placement == Placement::Turned) {
        const auto fixed = [](double v) { return static_cast<int64_t>(std::llround(v * 65536.0)); };
        p.dux = fixed(i00);
        p.duy = fixed(i01);
        p.dvx = fixed(i10);
        p.dvy = fixed(i11);
        p.u0 = fixed(i00 * (0.5 - q.tx) + i01 * (0.5 - q.ty));
        p.v0 = fixed(i10 * (0.5 - q.tx) + i11 * (0.5 - q.ty));
    }
    p.turned = {q.pixels + static_cast<size_t>(p.src.top) * q.stride + p.src.left, q.stride, rw, rh};
    const double cost = p.placement == Placement::Copy ? kCopyCost : p.placement == Placement::Axis ? kScaledCost : kTurnedCost;
    p.work = static_cast<double>(p.region.Width()) * p.region.Height() * cost;
    return true;
}

// Texel centres sit at +0.5; positions are rounded to 1/256 of a texel (the
// bilinear weights' steps), as the turned loops do.
struct Sample {
    int32_t first, second;  // the two texels, clamped to the source
    uint32_t weight;        // of the second, 0 to 255
};

Sample SampleAt(double texel, int32_t size) {
    const int64_t position = std::llround((texel - 0.5) * 256.0);
    const int64_t index = position >> 8;
    const auto clamp = [&](int64_t i) { return static_cast<int32_t>(std::clamp<int64_t>(i, 0, size - 1)); };
    return {clamp(index), clamp(index + 1), static_cast<uint32_t>(position & 0xFF)};
}

// A scaled draw's sampling, kept by each thread between draws: where every
// column of the region samples the source, and two source rows sampled at
// those columns (the rows of the last destination row, which the next one
// often shares).
struct ScaledScratch {
    std::vector<int32_t> first, second;
    std::vector<uint32_t> weight;
    std::vector<uint32_t> rows[2];
    int32_t rowOf[2] = {-1, -1};

    // The source row j sampled at the columns, computed into the buffer that
    // does not hold row `keep`.
    const uint32_t* Row(const Prepared& p, int32_t j, int32_t keep, int32_t n) {
        for (int b = 0; b < 2; ++b)
            if (rowOf[b] == j) return rows[b].data();
        const int b = rowOf[0] == keep ? 1 : 0;
        SampleRow(rows[b].data(), p.turned.pixels + static_cast<size_t>(j) * p.stride, first.data(), second.data(),
                  weight.data(), n);
        rowOf[b] = j;
        return rows[b].data();
    }
};

// Sampled along x into rows of the source first, then the two rows of every
// destination row blended along y; edges are clamped.
void ExecuteScaled(const Target& target, const Prepared& p, int32_t top, int32_t bottom) {
    thread_local ScaledScratch scratch;
    const Rect& r = p.region;
    const int32_t n = r.Width();
    scratch.first.resize(n);
    scratch.second.resize(n);
    scratch.weight.resize(n);
    for (auto& row : scratch.rows) row.resize(n);
    scratch.rowOf[0] = scratch.rowOf[1] = -1;
    for (int32_t c = 0; c < n; ++c) {
        const Sample s = SampleAt((r.left + c + 0.5 - p.tx) * p.inverseX, p.turned.width);
        scratch.first[c] = s.first;
        scratch.second[c] = s.second;
        scratch.weight[c] = s.weight;
    }
    for (int32_t row = top; row < bottom; ++row) {
        const Sample s = SampleAt((row + 0.5 - p.ty) * p.inverseY, p.turned.height);
        const uint32_t* upper = scratch.Row(p, s.first, s.second, n);
        const uint32_t* lower = scratch.Row(p, s.second, s.first, n);
        BlendRows(target.pixels + static_cast<size_t>(row) * target.stride + r.left, upper, lower, n, s.weight,
                  p.alpha, p.blend);
    }
}

// Runs a prepared draw over the rows [top, bottom) of its region.
void Execute(const Target& target, const Prepared& p, int32_t top, int32_t bottom) {
    top = std::max(top, p.region.top);
    bottom = std::min(bottom, p.region.bottom);
    if (top >= bottom) return;
    const Rect& r = p.region;
    switch (p.placement) {
    case Placement::Copy:
        for (int32_t row = top; row < bottom; ++row) {
            uint32_t* d = target.pixels + static_cast<size_t>(row) * target.stride + r.left;
            const uint32_t* from = p.pixels + static_cast<size_t>(p.src.top + row - p.y) * p.stride + p.src.left + (r.left - p.x);
            if (p.blend)
                OverRow(d, from, r.Width(), p.alpha);
            else
                ReplaceRow(d, from, r.Width(), p.alpha);
        }
        return;
    case Placement::Turned:
        // In slabs of rows, each only as wide as the grown quad is there.
        for (int32_t y = top; y < bottom; y += kSpanBandRows) {
            const int32_t yEnd = std::min(bottom, y + kSpanBandRows);
            double xMin, xMax;
            if (!SlabExtent(p.corners, 4, y, yEnd, xMin, xMax)) continue;
            const int32_t left = std::max(r.left, ToInt(std::floor(xMin - 0.5)) - 1);
            const int32_t right = std::min(r.right, ToInt(std::ceil(xMax - 0.5)) + 2);
            if (left >= right) continue;
            for (int32_t row = y; row < yEnd; ++row)
                TurnedRow(target.pixels + static_cast<size_t>(row) * target.stride + left, right - left, p.turned,
                          p.u0 + left * p.dux + row * p.duy, p.v0 + left * p.dvx + row * p.dvy, p.dux, p.dvx, p.alpha,
                          p.blend);
        }
        return;
    case Placement::Axis: ExecuteScaled(target, p, top, bottom); return;
    }
}

// Runs the draws over the target, split into row bands when the work is worth it.
void Run(const Target& target, const std::vector<Prepared>& draws) {
    if (draws.empty()) return;
    double work = 0;
    int32_t top = draws[0].region.top, bottom = draws[0].region.bottom;
    for (const Prepared& p : draws) {
        work += p.work;
        top = std::min(top, p.region.top);
        bottom = std::max(bottom, p.region.bottom);
    }
    const int32_t rows = bottom - top;
    // The pool is not asked (nor woken) for work the calling thread does sooner alone.
    const int threads = work < kParallelWork || rows < 2 * kMinBandRows ? 1 : DrawThreads();
    if (threads < 2) {
        for (const Prepared& p : draws) Execute(target, p, top, bottom);
        return;
    }
    const int used = static_cast<int>(std::clamp(work / kWorkPerThread, 2.0, static_cast<double>(threads)));
    // More bands than threads, so that a band of heavy draws does not hold the others up.
    const int32_t bands = std::max(1, std::min(rows / kMinBandRows, used * kBandsPerThread));
    std::atomic<int32_t> next{0};
    RunParallel(std::min(used, bands), [&](int) {
        for (int32_t b = next.fetch_add(1); b < bands; b = next.fetch_add(1)) {
            const int32_t bandTop = top + static_cast<int32_t>(static_cast<int64_t>(rows) * b / bands);
            const int32_t bandBottom = top + static_cast<int32_t>(static_cast<int64_t>(rows) * (b + 1) / bands);
            for (const Prepared& p : draws) Execute(target, p, bandTop, bandBottom);
        }
    });
}

}  // namespace

struct DrawQueue::Impl {
    Target target;
    std::vector<Prepared> draws;
};

DrawQueue::DrawQueue() : impl_(std::make_unique<Impl>()) {}
DrawQueue::~DrawQueue() = default;

void DrawQueue::Add(const Target& target, const SpriteQuad& quad) {
    Impl& q = *impl_;
    if (!q.draws.empty() && (q.target.pixels != target.pixels || q.target.stride != target.stride ||
                             q.target.clip.left != target.clip.left || q.target.clip.top != target.clip.top ||
                             q.target.clip.right != target.clip.right || q.target.clip.bottom != target.clip.bottom))
        Flush();
    Prepared p;
    if (!Prepare(target, quad, p)) return;
    q.target = target;
    q.draws.push_back(p);
    // A long queue is drawn before it grows further.
    if (q.draws.size() >= kLongestQueue) Flush();
}

void DrawQueue::Flush() {
    Impl& q = *impl_;
    if (q.draws.empty()) return;
    Run(q.target, q.draws);
    q.draws.clear();
}

void Fill(const Target& target, const Rect& rect, uint32_t argb) {
    const Rect r = Intersect(rect, target.clip);
    if (r.IsEmpty() || !target.pixels) return;
    const int pieces = static_cast<double>(r.Width()) * r.Height() >= 4 * kParallelWork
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
