/*
 * Draws triangle lists and one-pixel lines in software, straight into the pixels of a target.
 * DrawTriangles drops triangles that are culled or cannot be drawn, turns the rest to one winding,
 * and fills them or walks their edges or corners. For each pixel found inside the clip rectangle,
 * Weights and Interpolate give its colour and texture coordinates, and Shader runs the texture
 * stages, alpha test, blend and write mask. DrawLinePixels shares the line walk with wireframe
 * fill but bypasses Shader and the device states. Colours are straight floats while shading,
 * whereas textures hold premultiplied bytes.
 */
#include "platform/gfx/rasterizer.h"

#include "platform/gfx/pixel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::gfx::detail {

namespace {

struct Colour {
    // The defaults make opaque white, which Sample relies on when it returns an empty Colour for a
    // stage without a texture.
    float r = 1, g = 1, b = 1, a = 1;  // straight, 0 to 1
};

Colour FromArgb(uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            (argb >> 24) / 255.0f};
}

// The remainder in C++ takes the sign of i, so a negative one is moved up by n: for n = 4, -1
// gives -1 and then 3. n must not be 0.
int32_t Wrap(int32_t i, uint32_t n) {
    const int32_t m = static_cast<int32_t>(n);
    const int32_t r = i % m;
    return r < 0 ? r + m : r;
}

// Keeps references to the target, states and textures, so all three must outlive it; it holds no
// state of its own between pixels.
class Shader {
public:
    Shader(const Target& target, const DeviceStates& states, const RasterTextures& textures)
        : target_(target), states_(states), textures_(textures) {}

    // Shades and writes the pixel (x, y) from interpolated attributes.
    void Pixel(int32_t x, int32_t y, const Colour& diffuse, double u, double v) const {
        // Each stage reads the result of the one before through this value, and stage 0 starts
        // from the diffuse colour.
        Colour current = diffuse;
        for (uint32_t s = 0; s < kStages; ++s) {
            const auto& st = states_.stage[s];
            const auto colourOp = static_cast<TextureOp>(st[static_cast<size_t>(StageState::ColorOp)]);
            if (colourOp == TextureOp::Disable) break;
            // A stage that reads its texture first but has none bound acts as a
            // disabled one: the colour so far (the diffuse colour at stage 0)
            // goes on unchanged, whether the stage selects or modulates.
            const auto arg1 = static_cast<TextureArg>(st[static_cast<size_t>(StageState::ColorArg1)]);
            if (arg1 == TextureArg::Texture && !textures_.pixels[s]) break;
            const auto alphaOp = static_cast<TextureOp>(st[static_cast<size_t>(StageState::AlphaOp)]);
            // The vertices carry a single pair of texture coordinates, so every stage samples at
            // the same u and v.
            const Colour texel = Sample(s, u, v);
            auto arg = [&](StageState which) {
                switch (static_cast<TextureArg>(st[static_cast<size_t>(which)])) {
                case TextureArg::Texture: return texel;
                case TextureArg::Diffuse: return diffuse;
                // Any other argument reads the running colour, which at stage 0 is still the
                // diffuse one.
                default: return current;
                }
            };
            const Colour c1 = arg(StageState::ColorArg1), c2 = arg(StageState::ColorArg2);
            const Colour a1 = arg(StageState::AlphaArg1), a2 = arg(StageState::AlphaArg2);
            // Starting from a copy means that an operation not listed below leaves its part,
            // colour or alpha, as the previous stage made it. Colour and alpha are chosen
            // separately, so a stage can modulate one and select the other.
            Colour next = current;
            switch (colourOp) {
            case TextureOp::SelectArg1: next.r = c1.r, next.g = c1.g, next.b = c1.b; break;
            case TextureOp::SelectArg2: next.r = c2.r, next.g = c2.g, next.b = c2.b; break;
            case TextureOp::Modulate: next.r = c1.r * c2.r, next.g = c1.g * c2.g, next.b = c1.b * c2.b; break;
            default: break;
            }
            switch (alphaOp) {
            case TextureOp::SelectArg1: next.a = a1.a; break;
            case TextureOp::SelectArg2: next.a = a2.a; break;
            case TextureOp::Modulate: next.a = a1.a * a2.a; break;
            default: break;
            }
            current = next;
        }
        Write(x, y, current);
    }

private:
    uint32_t Render(RenderState s) const { return states_.render[static_cast<size_t>(s)]; }

    // A texel of stage s at (u, v), wrapped; a stage without texture (read as
    // its second argument) is opaque white.
    Colour Sample(uint32_t s, double u, double v) const {
        const uint32_t* pixels = textures_.pixels[s];
        if (!pixels) return {};
        const uint32_t w = textures_.width[s], h = textures_.height[s], stride = textures_.stride[s];
        auto fetch = [&](int32_t x, int32_t y) {
            return pixels[static_cast<size_t>(Wrap(y, h)) * stride + Wrap(x, w)];
        };
        // One filter setting serves all stages, and it applies whether the texture is being
        // enlarged or shrunk.
        const auto filter = static_cast<TextureFilter>(states_.sampler[static_cast<size_t>(SamplerState::MagFilter)]);
        float r, g, b, a;
        const double fu = u * w, fv = v * h;
        if (filter == TextureFilter::Linear) {
            // Texel centres lie at +0.5, hence the shift. At fu = 2.5, x is 2.0 and texel 2 counts
            // alone; at fu = 3.0, x is 2.5 and texels 2 and 3 count half each.
            const double x = fu - 0.5, y = fv - 0.5;
            const double x0 = std::floor(x), y0 = std::floor(y);
            const float wx = static_cast<float>(x - x0), wy = static_cast<float>(y - y0);
            // Converting a double beyond the int32_t range is undefined, so the value is limited
            // first; 1e9 also leaves room for the + 1 below.
            const int32_t ix = static_cast<int32_t>(std::clamp(x0, -1e9, 1e9));
            const int32_t iy = static_cast<int32_t>(std::clamp(y0, -1e9, 1e9));
            const uint32_t p[4] = {fetch(ix, iy), fetch(ix + 1, iy), fetch(ix, iy + 1), fetch(ix + 1, iy + 1)};
            const float k[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
            // The four weights add up to 1. The average is taken on premultiplied texels, so a
            // transparent neighbour adds no colour of its own.
            r = g = b = a = 0;
            for (int i = 0; i < 4; ++i) {
                r += k[i] * ((p[i] >> 16) & 0xFF);
                g += k[i] * ((p[i] >> 8) & 0xFF);
                b += k[i] * (p[i] & 0xFF);
                a += k[i] * (p[i] >> 24);
            }
        } else {
            const uint32_t p = fetch(static_cast<int32_t>(std::clamp(std::floor(fu), -1e9, 1e9)),
                                     static_cast<int32_t>(std::clamp(std::floor(fv), -1e9, 1e9)));
            r = static_cast<float>((p >> 16) & 0xFF);
            g = static_cast<float>((p >> 8) & 0xFF);
            b = static_cast<float>(p & 0xFF);
            a = static_cast<float>(p >> 24);
        }
        // The drawable copy is premultiplied: back to straight colour.
        if (a <= 0.0f) return {0, 0, 0, 0};
        // Colour and alpha are both still on the 0 to 255 scale, so their quotient is already 0 to
        // 1: red 64 with alpha 128 gives 0.5. Alpha 0 had to leave earlier, as it would divide by
        // zero.
        return {r / a, g / a, b / a, a / 255.0f};
    }

    bool PassesAlphaTest(uint32_t alpha) const {
        if (!Render(RenderState::AlphaTestEnable)) return true;
        // The comparison is between bytes, so just the low eight bits of the reference count.
        const uint32_t ref = Render(RenderState::AlphaRef) & 0xFF;
        switch (static_cast<CompareFunc>(Render(RenderState::AlphaFunc))) {
        case CompareFunc::Never: return false;
        case CompareFunc::Less: return alpha < ref;
        case CompareFunc::Equal: return alpha == ref;
        case CompareFunc::LessEqual: return alpha <= ref;
        case CompareFunc::Greater: return alpha > ref;
        case CompareFunc::NotEqual: return alpha != ref;
        case CompareFunc::GreaterEqual: return alpha >= ref;
        default: return true;
        }
    }

    static float Factor(Blend blend, float srcAlpha) {
        switch (blend) {
        case Blend::Zero: return 0.0f;
        case Blend::One: return 1.0f;
        case Blend::SrcAlpha: return srcAlpha;
        case Blend::InvSrcAlpha: return 1.0f - srcAlpha;
        }
        // A blend value without a case above weighs its side fully.
        return 1.0f;
    }

    void Write(int32_t x, int32_t y, const Colour& c) const {
        // A pixel that fails the test leaves the target untouched, alpha included.
        if (!PassesAlphaTest(ToByte(c.a * 255.0f))) return;
        uint32_t& pixel = target_.pixels[static_cast<size_t>(y) * target_.stride + x];
        Colour out = c;
        if (Render(RenderState::AlphaBlendEnable)) {
            const Colour d = FromArgb(pixel);
            const auto srcBlend = static_cast<Blend>(Render(RenderState::SrcBlend));
            const auto dstBlend = static_cast<Blend>(Render(RenderState::DestBlend));
            // Both factors derive from the source alpha. The source-over case below needs its own
            // alpha formula: with source and destination alpha 0.5 it gives 0.5 + 0.25 = 0.75,
            // where the general one would give 0.25 + 0.25 = 0.5.
            const float sf = Factor(srcBlend, c.a), df = Factor(dstBlend, c.a);
            out.r = c.r * sf + d.r * df;
            out.g = c.g * sf + d.g * df;
            out.b = c.b * sf + d.b * df;
            // Source-over keeps coverage in alpha, as the sprite compositor does.
            if (srcBlend == Blend::SrcAlpha && dstBlend == Blend::InvSrcAlpha)
                out.a = c.a + d.a * (1.0f - c.a);
            else
                out.a = c.a * sf + d.a * df;
        }
        const uint32_t mask = Render(RenderState::ColorWriteEnable);
        const uint32_t value = ToByte(out.a * 255.0f) << 24 | ToByte(out.r * 255.0f) << 16 |
                               ToByte(out.g * 255.0f) << 8 | ToByte(out.b * 255.0f);
        // Mask bits 1, 2, 4 and 8 allow writing red, green, blue and alpha. A mask of 7 leaves
        // keep at 0xFF000000, so the old alpha survives.
        uint32_t keep = 0;
        if (!(mask & 1)) keep |= 0x00FF0000u;
        if (!(mask & 2)) keep |= 0x0000FF00u;
        if (!(mask & 4)) keep |= 0x000000FFu;
        if (!(mask & 8)) keep |= 0xFF000000u;
        pixel = (pixel & keep) | (value & ~keep);
    }

    const Target& target_;
    const DeviceStates& states_;
    const RasterTextures& textures_;
};

// The right and bottom borders of the clip rectangle are outside it.
bool Inside(const Target& t, int32_t x, int32_t y) {
    return x >= t.clip.left && x < t.clip.right && y >= t.clip.top && y < t.clip.bottom;
}

// Calls pixel(x, y) for the pixels of the line, clipped to the target.
template <class F>
void WalkLine(const Target& t, double x1, double y1, double x2, double y2, F pixel) {
    // A NaN or infinite end would make the conversions to int32_t below undefined.
    for (double v : {x1, y1, x2, y2})
        if (!std::isfinite(v)) return;
    // Liang-Barsky against the clip rectangle (pixel X covers [X, X + 1)).
    const double xMin = t.clip.left, xMax = t.clip.right - 1e-6, yMin = t.clip.top, yMax = t.clip.bottom - 1e-6;
    // The part of the line still visible, as fractions of the way from the first end to the
    // second; each border can only shrink it.
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    // A point at fraction t is within border i when p[i] * t <= q[i], in the order left, right,
    // top, bottom.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - xMin, xMax - x1, y1 - yMin, yMax - y1};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this border, so it is wholly on one side: outside there is
        // nothing to draw, inside there is no limit.
        if (p[i] == 0) {
            if (q[i] < 0) return;
        } else {
            // A negative p means the line enters across this border, a positive one that it
            // leaves. From x = -10 to 10 with the left border at 0, p is -20 and q is -10, so the
            // line starts at t0 = 0.5, where x is 0.
            const double r = q[i] / p[i];
            if (p[i] < 0) t0 = std::max(t0, r);
            else t1 = std::min(t1, r);
        }
    }
    if (t0 > t1) return;
    int32_t ax = static_cast<int32_t>(std::floor(x1 + t0 * dx)), ay = static_cast<int32_t>(std::floor(y1 + t0 * dy));
    const int32_t bx = static_cast<int32_t>(std::floor(x1 + t1 * dx)), by = static_cast<int32_t>(std::floor(y1 + t1 * dy));
    const int32_t sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    // Bresenham's line with one error term for all directions; ey is negative on purpose. From (0,
    // 0) to (4, 2) the error starts at 4 - 2 = 2 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2)
    // and (4, 2).
    const int32_t ex = std::abs(bx - ax), ey = -std::abs(by - ay);
    int32_t err = ex + ey;
    for (;;) {
        // Rounding in the clipped ends could still put a pixel just over the border, so each one
        // is tested before the callback writes to memory.
        if (Inside(t, ax, ay)) pixel(ax, ay);
        if (ax == bx && ay == by) break;
        // Taken once before either step, so that both tests see the same error; when both hold,
        // the step is diagonal.
        const int32_t e2 = 2 * err;
        if (e2 >= ey) {
            err += ey;
            ax += sx;
        }
        if (e2 <= ex) {
            err += ex;
            ay += sy;
        }
    }
}

// Borrows three of the caller's vertices. area2 is twice the area, and DrawTriangles orders the
// vertices so that it is positive, as the edge tests and weights expect.
struct Triangle {
    const RasterVertex* v[3];
    double area2;
};

// Interpolates the attributes at a point with barycentric weights l (perspective-correct).
void Interpolate(const Triangle& tri, const double l[3], Colour& colour, double& u, double& v) {
    // Each weight is scaled by rhw and the sums are divided by the total. Halfway between u = 0
    // with rhw 1 and u = 1 with rhw 0.5, the scaled weights are 0.5 and 0.25, so u is 0.25 / 0.75,
    // a third. An rhw that is not positive counts as 1.
    double w = 0, cu = 0, cv = 0, cr = 0, cg = 0, cb = 0, ca = 0;
    for (int i = 0; i < 3; ++i) {
        const RasterVertex& p = *tri.v[i];
        const double k = l[i] * (p.rhw > 0 ? p.rhw : 1.0);
        const Colour c = FromArgb(p.argb);
        w += k;
        cu += k * p.u;
        cv += k * p.v;
        cr += k * c.r;
        cg += k * c.g;
        cb += k * c.b;
        ca += k * c.a;
    }
    if (w == 0) w = 1;
    u = cu / w;
    v = cv / w;
    colour = {static_cast<float>(cr / w), static_cast<float>(cg / w), static_cast<float>(cb / w),
              static_cast<float>(ca / w)};
}

// Twice the signed area of a, b and the point; positive on the inner side of an edge once the
// triangle has its positive winding. For a = (0, 0), b = (4, 0) and the point (1, 1) it is 4.
double Edge(const RasterVertex& a, const RasterVertex& b, double px, double py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// The weight of a vertex is the share of the area facing it, from the opposite edge: 1 at the
// vertex, 0 on that edge. The three add up to 1, and one is negative for a point outside.
void Weights(const Triangle& tri, double px, double py, double l[3]) {
    l[0] = Edge(*tri.v[1], *tri.v[2], px, py) / tri.area2;
    l[1] = Edge(*tri.v[2], *tri.v[0], px, py) / tri.area2;
    l[2] = Edge(*tri.v[0], *tri.v[1], px, py) / tri.area2;
}

void FillSolid(const Target& t, const Shader& shader, const Triangle& tri) {
    double xMin = tri.v[0]->x, xMax = xMin, yMin = tri.v[0]->y, yMax = yMin;
    for (int i = 1; i < 3; ++i) {
        xMin = std::min(xMin, tri.v[i]->x);
        xMax = std::max(xMax, tri.v[i]->x);
        yMin = std::min(yMin, tri.v[i]->y);
        yMax = std::max(yMax, tri.v[i]->y);
    }
    // A centre at x + 0.5 can reach xMin from x = xMin - 0.5 on. The box may be a pixel too wide,
    // which the edge tests below sort out.
    const int32_t x0 = std::max<int32_t>(t.clip.left, static_cast<int32_t>(std::max(std::floor(xMin - 0.5), -1e9)));
    const int32_t x1 = std::min<int32_t>(t.clip.right - 1, static_cast<int32_t>(std::min(std::ceil(xMax), 1e9)));
    const int32_t y0 = std::max<int32_t>(t.clip.top, static_cast<int32_t>(std::max(std::floor(yMin - 0.5), -1e9)));
    const int32_t y1 = std::min<int32_t>(t.clip.bottom - 1, static_cast<int32_t>(std::min(std::ceil(yMax), 1e9)));
    // Top-left rule: a pixel centre on an edge belongs to the triangle when the
    // edge is a top edge (horizontal, interior below) or a left edge.
    bool owns[3];
    for (int i = 0; i < 3; ++i) {
        const RasterVertex& a = *tri.v[i];
        const RasterVertex& b = *tri.v[(i + 1) % 3];
        const double dx = b.x - a.x, dy = b.y - a.y;
        // With this winding, left edges run upwards and top edges to the right. Two triangles on
        // either side of a shared edge run along it in opposite directions, so just one owns it
        // and a blended pixel there is not drawn twice.
        owns[i] = dy < 0 || (dy == 0 && dx > 0);
    }
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i) {
                const double e = Edge(*tri.v[i], *tri.v[(i + 1) % 3], px, py);
                inside = e > 0 || (e == 0 && owns[i]);
            }
            if (!inside) continue;
            double l[3];
            Weights(tri, px, py, l);
            Colour c;
            double u, v;
            Interpolate(tri, l, c, u, v);
            shader.Pixel(x, y, c, u, v);
        }
    }
}

// Shades a pixel of an edge or corner, whose centre may lie outside the triangle. Negative weights
// are cut to 0 and the rest scaled back to a sum of 1, so 0.7, 0.5, -0.2 becomes about 0.58, 0.42,
// 0 and colours stay within those of the vertices.
void ShadeAt(const Shader& shader, const Triangle& tri, int32_t x, int32_t y) {
    double l[3];
    Weights(tri, x + 0.5, y + 0.5, l);
    for (double& w : l) w = std::clamp(w, 0.0, 1.0);
    const double sum = l[0] + l[1] + l[2];
    if (sum > 0)
        for (double& w : l) w /= sum;
    Colour c;
    double u, v;
    Interpolate(tri, l, c, u, v);
    shader.Pixel(x, y, c, u, v);
}

}  // namespace

// Takes three consecutive vertices for each triangle, with none shared, so the array must hold 3 *
// triangles of them.
void DrawTriangles(const Target& target, const DeviceStates& states, const RasterTextures& textures,
                   const RasterVertex* vertices, uint32_t triangles) {
    if (!target.pixels || target.clip.IsEmpty()) return;
    const Shader shader(target, states, textures);
    const auto cull = static_cast<Cull>(states.render[static_cast<size_t>(RenderState::CullMode)]);
    const auto fill = static_cast<FillMode>(states.render[static_cast<size_t>(RenderState::FillMode)]);
    for (uint32_t i = 0; i < triangles; ++i) {
        const RasterVertex* v = vertices + 3 * i;
        bool finite = true;
        for (int k = 0; k < 3; ++k)
            finite = finite && std::isfinite(v[k].x) && std::isfinite(v[k].y) && std::abs(v[k].x) < 1e7 &&
                     std::abs(v[k].y) < 1e7;
        // Skips just this triangle. The limit on coordinates also keeps the unclamped conversions
        // of the point fill below within int32_t.
        if (!finite) continue;
        // Positive: clockwise on a screen whose y grows downwards.
        const double area2 = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
        // Weights divides by this area, so a flat triangle is dropped in every fill mode,
        // wireframe too.
        if (area2 == 0) continue;
        if (cull == Cull::CounterClockwise && area2 < 0) continue;
        if (cull == Cull::Clockwise && area2 > 0) continue;
        Triangle tri{{&v[0], &v[1], &v[2]}, area2};
        // Culling needed the original sign, so the winding is changed only now. The attributes
        // move along with the vertex pointers.
        if (area2 < 0) {
            std::swap(tri.v[1], tri.v[2]);
            tri.area2 = -area2;
        }
        if (fill == FillMode::Solid) {
            FillSolid(target, shader, tri);
        } else if (fill == FillMode::Wireframe) {
            for (int e = 0; e < 3; ++e) {
                const RasterVertex& a = *tri.v[e];
                const RasterVertex& b = *tri.v[(e + 1) % 3];
                WalkLine(target, a.x, a.y, b.x, b.y, [&](int32_t x, int32_t y) { ShadeAt(shader, tri, x, y); });
            }
        } else {
            // Any other fill mode draws the pixels under the three corners.
            for (int k = 0; k < 3; ++k) {
                const int32_t x = static_cast<int32_t>(std::floor(tri.v[k]->x));
                const int32_t y = static_cast<int32_t>(std::floor(tri.v[k]->y));
                if (Inside(target, x, y)) ShadeAt(shader, tri, x, y);
            }
        }
    }
}

void DrawLinePixels(const Target& target, double x1, double y1, double x2, double y2, uint32_t argb) {
    if (!target.pixels || target.clip.IsEmpty()) return;
    const uint32_t a = argb >> 24;
    if (a == 0) return;
    // Over works on premultiplied pixels, and the colour is the same along the line, so it is
    // converted once.
    const uint32_t premultiplied = Premultiply(argb);
    WalkLine(target, x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        uint32_t& p = target.pixels[static_cast<size_t>(y) * target.stride + x];
        p = Over(p, premultiplied);
    });
}

}  // namespace platform::gfx::detail
