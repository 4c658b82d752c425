/*
 * Blends, copies and bilinearly samples rows of premultiplied 32-bit pixels. Each public kernel
 * picks an AVX2 or a plain version at every call, by the useVector switch and what the processor
 * supports. The AVX2 versions take eight pixels at a time and leave the remainder to their plain
 * counterparts, so both must round alike or a seam would show within a row. An overall alpha of
 * 255 means no masking. Where a kernel has a blend flag, false means that the row is overwritten,
 * including with transparent pixels.
 */
#include "platform/gfx/span_kernels.h"

#include "platform/gfx/pixel.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>

namespace platform::gfx::detail {

namespace {

// x * a / 255 rounded, for the four bytes of a pixel.
inline uint32_t MulPixel(uint32_t p, uint32_t a) {
    return MulByte(p >> 24, a) << 24 | MulByte((p >> 16) & 0xFF, a) << 16 | MulByte((p >> 8) & 0xFF, a) << 8 |
           MulByte(p & 0xFF, a);
}

// The alpha mask comes before the tests, so an opaque pixel under a mask is blended and not
// copied.
void OverRowPlain(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t alpha) {
    for (int32_t i = 0; i < n; ++i) {
        uint32_t s = src[i];
        if (alpha != 255) s = MulPixel(s, alpha);
        // Opaque pixels replace and zero pixels leave dst alone. The second test looks at the
        // whole pixel and not its alpha, so one with colour but no alpha still goes through Over.
        const uint32_t sa = s >> 24;
        if (sa == 255)
            dst[i] = s;
        else if (s != 0)
            dst[i] = Over(dst[i], s);
    }
}

// Transparent source pixels are written too, and alpha scales the copied pixel without mixing in
// what dst held.
void ReplaceRowPlain(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t alpha) {
    for (int32_t i = 0; i < n; ++i) dst[i] = alpha == 255 ? src[i] : MulPixel(src[i], alpha);
}

// ---- AVX2: eight pixels at a time, as 16-bit channels ----

[[gnu::target("avx2")]] inline __m256i MulChannels(__m256i x16, __m256i a16) {
    // (x * a + 0x80) * 257 >> 16 equals (t + (t >> 8)) >> 8 for t = x * a + 0x80.
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x16, a16), _mm256_set1_epi16(0x80));
    // The largest t is 255 * 255 + 128 = 65153, which fits 16 bits only when unsigned, hence the
    // unsigned multiply. For x = 200 and a = 128, t is 25728 and the result 100.
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x101));
}

// Copies channel 3, the alpha of an unpacked pixel, over all four channels of that pixel, ready to
// multiply them together.
[[gnu::target("avx2")]] inline __m256i AlphaOf(__m256i p16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p16, 0xFF), 0xFF);
}

// Unpacking and packing both work within the 128-bit halves, so the pixels come back in their
// original order without a permute.
[[gnu::target("avx2")]] inline __m256i MaskPixels(__m256i s, __m256i mask16) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = MulChannels(_mm256_unpacklo_epi8(s, zero), mask16);
    const __m256i hi = MulChannels(_mm256_unpackhi_epi8(s, zero), mask16);
    return _mm256_packus_epi16(lo, hi);
}

[[gnu::target("avx2")]] void OverRowAvx2(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t alpha) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m256i ff16 = _mm256_set1_epi16(0xFF);
    const __m256i mask16 = _mm256_set1_epi16(static_cast<int16_t>(alpha));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (alpha != 255) s = MaskPixels(s, mask16);
        // All eight pixels are zero: dst stays as it is and is not even read.
        if (_mm256_testz_si256(s, s)) continue;
        if (_mm256_testc_si256(s, alphaBits)) {  // every alpha is 255
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i sLo = _mm256_unpacklo_epi8(s, zero), sHi = _mm256_unpackhi_epi8(s, zero);
        // What shows through of the destination is 255 minus the source alpha, per pixel.
        const __m256i invLo = _mm256_sub_epi16(ff16, AlphaOf(sLo)), invHi = _mm256_sub_epi16(ff16, AlphaOf(sHi));
        const __m256i dLo = MulChannels(_mm256_unpacklo_epi8(d, zero), invLo);
        const __m256i dHi = MulChannels(_mm256_unpackhi_epi8(d, zero), invHi);
        // While no colour exceeds its alpha the sum stays within 255; the saturating add keeps any
        // other pixel from wrapping round to a dark value.
        const __m256i out = _mm256_adds_epu8(s, _mm256_packus_epi16(dLo, dHi));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    // The last zero to seven pixels, or the whole row when n is below 8.
    OverRowPlain(dst + i, src + i, n - i, alpha);
}

[[gnu::target("avx2")]] void ReplaceRowAvx2(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t alpha) {
    const __m256i mask16 = _mm256_set1_epi16(static_cast<int16_t>(alpha));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (alpha != 255) s = MaskPixels(s, mask16);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
    }
    ReplaceRowPlain(dst + i, src + i, n - i, alpha);
}

// The processor is asked once, at the first call, and the answer is kept.
bool Avx2Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// Read by every public kernel without synchronisation, so it must not be changed while another
// thread may be inside one.
bool useVector = true;

// ---- Bilinear sampling ----

// (a x (256 - w) + b x w + 128) / 256 for each byte: one step of the bilinear
// filter, first along x, then along y.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    // Works on two channels at once, each with eight spare bits above it. A channel reaches at
    // most 255 * 256 + 128 = 65408, so nothing carries into its neighbour. With a = 100, b = 200
    // and w = 64 the sum is 32128, which gives 125; w = 0 returns a unchanged.
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0xFF00FFu) * iw + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    // Alpha and green were shifted down before the multiply, so their results already sit in the
    // right bytes and need no shift after it.
    const uint32_t ag = (((a >> 8) & 0xFF00FFu) * iw + ((b >> 8) & 0xFF00FFu) * w + 0x800080u) & 0xFF00FF00u;
    return rb | ag;
}

// Texels outside the source read as transparent, which is what makes the edges of a turned image
// fade out.
inline uint32_t TexelAt(const TurnedSource& s, int64_t i, int64_t j) {
    if (i < 0 || j < 0 || i >= s.width || j >= s.height) return 0;
    return s.pixels[static_cast<size_t>(j) * s.stride + static_cast<size_t>(i)];
}

// Texel centres sit at +0.5; positions are rounded to 1/256 of a texel first,
// so a position a hair short of a centre still lands on it.
constexpr int64_t kSampleShift = 0x80 - 0x8000;

// One pixel of a turned row.
inline void TurnedPixel(uint32_t* dst, const TurnedSource& s, int64_t u, int64_t v, uint32_t alpha, bool blend) {
    // Positions have 16 fraction bits. At u = 2.5 texels, 163840, the shift gives 131200: texel 2
    // with weight 0, so it counts alone. At u = 3.0 it gives texel 2 with weight 128, an even mix
    // with texel 3.
    const int64_t us = u + kSampleShift, vs = v + kSampleShift;
    const int64_t i = us >> 16, j = vs >> 16;
    // At -1 or at the last texel some of the four neighbours are still inside; beyond that none
    // is. Without blending the pixel has to be cleared, or old contents would remain.
    if (i < -1 || j < -1 || i >= s.width || j >= s.height) {
        if (!blend) *dst = 0;
        return;
    }
    const uint32_t wx = static_cast<uint32_t>(us >> 8) & 0xFF, wy = static_cast<uint32_t>(vs >> 8) & 0xFF;
    uint32_t tl, tr, bl, br;
    // With all four texels inside, they are read directly and the bounds checks of TexelAt are
    // saved.
    if (i >= 0 && j >= 0 && i + 1 < s.width && j + 1 < s.height) {
        const uint32_t* p = s.pixels + static_cast<size_t>(j) * s.stride + static_cast<size_t>(i);
        tl = p[0];
        tr = p[1];
        bl = p[s.stride];
        br = p[s.stride + 1];
    } else {
        tl = TexelAt(s, i, j);
        tr = TexelAt(s, i + 1, j);
        bl = TexelAt(s, i, j + 1);
        br = TexelAt(s, i + 1, j + 1);
    }
    if ((tl | tr | bl | br) == 0) {
        if (!blend) *dst = 0;
        return;
    }
    // Filters along x in both rows, then along y between them, and only then applies the mask; the
    // AVX2 path keeps this order so that its rounding matches.
    uint32_t p = Lerp(Lerp(tl, tr, wx), Lerp(bl, br, wx), wy);
    if (alpha != 255) p = MulPixel(p, alpha);
    if (!blend || (p >> 24) == 255)
        *dst = p;
    else if (p != 0)
        *dst = Over(*dst, p);
}

void TurnedRowPlain(uint32_t* dst, int32_t n, const TurnedSource& s, int64_t u, int64_t v, int64_t du, int64_t dv,
                    uint32_t alpha, bool blend) {
    for (int32_t k = 0; k < n; ++k, u += du, v += dv) TurnedPixel(dst + k, s, u, v, alpha, blend);
}

// Per-pixel 8-bit weights (in 32-bit lanes) as 16-bit channel weights laid out
// like the channels of unpacked pixels.
[[gnu::target("avx2")]] inline void ChannelWeights(__m256i w32, __m256i& lo, __m256i& hi) {
    // The weight is copied into both halves of its lane, and unpacking the lanes with themselves
    // doubles that again, so each of a pixel's four channels gets the same weight.
    const __m256i twice = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
    lo = _mm256_unpacklo_epi32(twice, twice);
    hi = _mm256_unpackhi_epi32(twice, twice);
}

// The same formula as Lerp on separate 16-bit channels. Sums go up to 65408, so the shift must be
// the logical one: an arithmetic shift would take the large ones for negative.
[[gnu::target("avx2")]] inline __m256i Lerp16(__m256i a, __m256i b, __m256i w) {
    const __m256i iw = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, iw), _mm256_mullo_epi16(b, w)),
                                         _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(sum, 8);
}

// The eight pixels of p (as 16-bit channels, pixels 0, 1, 4, 5 in lo and 2, 3,
// 6, 7 in hi, as unpacking gives them) masked by alpha and written over (or
// into) dst.
[[gnu::target("avx2")]] inline void StorePixels(uint32_t* dst, __m256i pLo, __m256i pHi, uint32_t alpha, bool blend) {
    // The mask is applied while the channels are still 16 bits wide, which saves packing and
    // unpacking them once more.
    if (alpha != 255) {
        const __m256i mask16 = _mm256_set1_epi16(static_cast<int16_t>(alpha));
        pLo = MulChannels(pLo, mask16);
        pHi = MulChannels(pHi, mask16);
    }
    const __m256i p = _mm256_packus_epi16(pLo, pHi);
    // Eight opaque pixels need no destination, so it is not read, the same as when blending is
    // off.
    if (!blend || _mm256_testc_si256(p, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)))) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), p);
        return;
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ff16 = _mm256_set1_epi16(0xFF);
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    const __m256i invLo = _mm256_sub_epi16(ff16, AlphaOf(pLo)), invHi = _mm256_sub_epi16(ff16, AlphaOf(pHi));
    const __m256i dLo = MulChannels(_mm256_unpacklo_epi8(d, zero), invLo);
    const __m256i dHi = MulChannels(_mm256_unpackhi_epi8(d, zero), invHi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_adds_epu8(p, _mm256_packus_epi16(dLo, dHi)));
}

// Division in C++ rounds towards zero, which is one too high for a negative inexact quotient: -7 /
// 2 gives -3 and is corrected to -4. y must not be 0.
int64_t FloorDiv(int64_t x, int64_t y) {
    int64_t q = x / y;
    if (x % y != 0 && ((x < 0) != (y < 0))) --q;
    return q;
}

// Narrows [first, last) to the pixels k for which lo <= a + k d <= hi (an
// interval: along a row the position moves in one direction).
void KeepWithin(int64_t a, int64_t d, int64_t lo, int64_t hi, int32_t& first, int32_t& last) {
    int64_t from = first, to = last;  // to: one past the last
    // The position does not move along the row, so either every pixel qualifies or none does.
    if (d == 0) {
        if (a < lo || a > hi) to = from;
    } else if (d > 0) {
        // With a = -10, d = 4, lo = 0 and hi = 20, from is 3 (position 2) and to is 8, as pixel 7
        // is at 18 and pixel 8 would be at 22.
        from = std::max(from, -FloorDiv(a - lo, d));  // ceil((lo - a) / d)
        to = std::min(to, FloorDiv(hi - a, d) + 1);
    } else {
        // Moving backwards, the row comes into the interval at hi and leaves it at lo, so the two
        // bounds swap roles.
        from = std::max(from, -FloorDiv(a - hi, d));
        to = std::min(to, FloorDiv(lo - a, d) + 1);
    }
    // Compared in 64 bits, before narrowing. Past this point both values lie between the old first
    // and last, so they fit int32_t.
    if (from >= to) {
        last = first;  // none
        return;
    }
    first = static_cast<int32_t>(from);
    last = static_cast<int32_t>(to);
}

// Pixels whose four texels all lie inside the source go eight at a time; the
// pixels that reach it only with their outer texels (its fading edge) one by
// one; pixels beyond that are not sampled at all.
[[gnu::target("avx2")]] void TurnedRowAvx2(uint32_t* dst, int32_t n, const TurnedSource& s, int64_t u, int64_t v,
                                           int64_t du, int64_t dv, uint32_t alpha, bool blend) {
    constexpr int64_t one = 65536;
    // Sampled at all: -1 <= i <= width - 1 (and j the same way).
    int32_t touchFirst = 0, touchLast = n;
    // The second call narrows the result of the first, leaving the pixels for which both
    // coordinates are in range.
    KeepWithin(u + kSampleShift, du, -one, s.width * one - 1, touchFirst, touchLast);
    KeepWithin(v + kSampleShift, dv, -one, s.height * one - 1, touchFirst, touchLast);
    // All four texels inside: 0 <= i <= width - 2.
    int32_t innerFirst = touchFirst, innerLast = touchLast;
    // In a source one texel wide or high the upper bound falls below 0, so no pixel counts as
    // inner and the plain code does the whole row.
    KeepWithin(u + kSampleShift, du, 0, (s.width - 1) * one - 1, innerFirst, innerLast);
    KeepWithin(v + kSampleShift, dv, 0, (s.height - 1) * one - 1, innerFirst, innerLast);
    // With no inner pixels the range is placed at touchFirst: the first plain call then does
    // nothing and the last one covers all touched pixels once.
    if (innerFirst >= innerLast) innerFirst = innerLast = touchFirst;
    // Pixels that miss the source are skipped when blending but must become transparent when
    // overwriting.
    if (!blend) {
        std::fill(dst, dst + touchFirst, 0u);
        std::fill(dst + touchLast, dst + n, 0u);
    }
    TurnedRowPlain(dst + touchFirst, innerFirst - touchFirst, s, u + du * touchFirst, v + dv * touchFirst, du, dv,
                   alpha, blend);
    int32_t k = innerFirst;
    // Shorter runs are left to the plain call at the end, which starts at k.
    if (innerLast - innerFirst >= 8) {
        // Inside the source every position fits 32-bit lanes, and so do eight steps.
        const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i du8 = _mm256_set1_epi32(static_cast<int32_t>(du)), dv8 = _mm256_set1_epi32(static_cast<int32_t>(dv));
        const __m256i ff = _mm256_set1_epi32(0xFF);
        const __m256i stride = _mm256_set1_epi32(static_cast<int32_t>(s.stride));
        const __m256i zero = _mm256_setzero_si256();
        const uint32_t* base = s.pixels;
        // Pixels 0, 1, 4, 5 go to the first pair gathers and 2, 3, 6, 7 to the
        // second, so that the shuffles below give them back in order.
        const __m256i pairOrder = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
        for (; k + 8 <= innerLast; k += 8) {
            const __m256i us = _mm256_add_epi32(
                _mm256_set1_epi32(static_cast<int32_t>(u + du * k + kSampleShift)), _mm256_mullo_epi32(steps, du8));
            const __m256i vs = _mm256_add_epi32(
                _mm256_set1_epi32(static_cast<int32_t>(v + dv * k + kSampleShift)), _mm256_mullo_epi32(steps, dv8));
            const __m256i i = _mm256_srai_epi32(us, 16), j = _mm256_srai_epi32(vs, 16);
            // Neighbouring texels come in pairs: four 64-bit gathers fetch the
            // eight pixels' texel pairs of both rows.
            const __m256i index = _mm256_permutevar8x32_epi32(_mm256_add_epi32(_mm256_mullo_epi32(j, stride), i), pairOrder);
            const __m128i indexA = _mm256_castsi256_si128(index), indexB = _mm256_extracti128_si256(index, 1);
            const auto* pairs = reinterpret_cast<const long long*>(base);
            const auto* pairsBelow = reinterpret_cast<const long long*>(base + s.stride);
            const __m256 topA = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, indexA, 4));
            const __m256 topB = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, indexB, 4));
            const __m256 botA = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairsBelow, indexA, 4));
            const __m256 botB = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairsBelow, indexB, 4));
            // Even 32-bit elements are the left texels of the pairs and odd ones the right;
            // picking them from both gathers puts pixels 0 to 7 back in order.
            const __m256i tl = _mm256_castps_si256(_mm256_shuffle_ps(topA, topB, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m256i tr = _mm256_castps_si256(_mm256_shuffle_ps(topA, topB, _MM_SHUFFLE(3, 1, 3, 1)));
            const __m256i bl = _mm256_castps_si256(_mm256_shuffle_ps(botA, botB, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m256i br = _mm256_castps_si256(_mm256_shuffle_ps(botA, botB, _MM_SHUFFLE(3, 1, 3, 1)));
            const __m256i any = _mm256_or_si256(_mm256_or_si256(tl, tr), _mm256_or_si256(bl, br));
            if (_mm256_testz_si256(any, any)) {
                if (!blend) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), zero);
                continue;
            }
            __m256i wxLo, wxHi, wyLo, wyHi;
            // Bits 8 to 15 of the position are the weight, the same bits that TurnedPixel takes.
            ChannelWeights(_mm256_and_si256(_mm256_srli_epi32(us, 8), ff), wxLo, wxHi);
            ChannelWeights(_mm256_and_si256(_mm256_srli_epi32(vs, 8), ff), wyLo, wyHi);
            const __m256i topLo = Lerp16(_mm256_unpacklo_epi8(tl, zero), _mm256_unpacklo_epi8(tr, zero), wxLo);
            const __m256i topHi = Lerp16(_mm256_unpackhi_epi8(tl, zero), _mm256_unpackhi_epi8(tr, zero), wxHi);
            const __m256i botLo = Lerp16(_mm256_unpacklo_epi8(bl, zero), _mm256_unpacklo_epi8(br, zero), wxLo);
            const __m256i botHi = Lerp16(_mm256_unpackhi_epi8(bl, zero), _mm256_unpackhi_epi8(br, zero), wxHi);
            StorePixels(dst + k, Lerp16(topLo, botLo, wyLo), Lerp16(topHi, botHi, wyHi), alpha, blend);
        }
    }
    // Covers the inner pixels left over from the groups of eight as well as the fading edge after
    // them.
    TurnedRowPlain(dst + k, touchLast - k, s, u + du * k, v + dv * k, du, dv, alpha, blend);
}

// ---- Scaled sampling ----

void SampleRowPlain(uint32_t* out, const uint32_t* row, const int32_t* first, const int32_t* second,
                    const uint32_t* weight, int32_t n) {
    // Output pixel c mixes the texels at first[c] and second[c] of the row. The tables come from
    // the caller and are not checked here, so each index must lie within the row.
    for (int32_t c = 0; c < n; ++c) out[c] = Lerp(row[first[c]], row[second[c]], weight[c]);
}

// The step along y: one weight for the entire row, where 0 gives the upper row and 256 the lower,
// followed by the mask and the write.
void BlendRowsPlain(uint32_t* dst, const uint32_t* upper, const uint32_t* lower, int32_t n, uint32_t weight,
                    uint32_t alpha, bool blend) {
    for (int32_t c = 0; c < n; ++c) {
        uint32_t p = Lerp(upper[c], lower[c], weight);
        if (alpha != 255) p = MulPixel(p, alpha);
        if (!blend || (p >> 24) == 255)
            dst[c] = p;
        else if (p != 0)
            dst[c] = Over(dst[c], p);
    }
}

[[gnu::target("avx2")]] void SampleRowAvx2(uint32_t* out, const uint32_t* row, const int32_t* first,
                                           const int32_t* second, const uint32_t* weight, int32_t n) {
    const __m256i zero = _mm256_setzero_si256();
    const auto* texels = reinterpret_cast<const int*>(row);
    int32_t c = 0;
    for (; c + 8 <= n; c += 8) {
        // The two columns come from separate tables and need not be neighbours, so each has a
        // gather of its own.
        const __m256i a = _mm256_i32gather_epi32(texels, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + c)), 4);
        const __m256i b = _mm256_i32gather_epi32(texels, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + c)), 4);
        __m256i wLo, wHi;
        ChannelWeights(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + c)), wLo, wHi);
        const __m256i lo = Lerp16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), wLo);
        const __m256i hi = Lerp16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), wHi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c), _mm256_packus_epi16(lo, hi));
    }
    // row is not advanced, because the entries of first and second count from its start; the
    // tables and out move on by c.
    SampleRowPlain(out + c, row, first + c, second + c, weight + c, n - c);
}

[[gnu::target("avx2")]] void BlendRowsAvx2(uint32_t* dst, const uint32_t* upper, const uint32_t* lower, int32_t n,
                                           uint32_t weight, uint32_t alpha, bool blend) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i w16 = _mm256_set1_epi16(static_cast<int16_t>(weight));
    int32_t c = 0;
    for (; c + 8 <= n; c += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + c));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + c));
        const __m256i any = _mm256_or_si256(a, b);
        // Two transparent rows give transparent pixels: nothing to do when blending, zeros to
        // write when not.
        if (_mm256_testz_si256(any, any)) {
            if (!blend) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + c), zero);
            continue;
        }
        StorePixels(dst + c, Lerp16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), w16),
                    Lerp16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), w16), alpha, blend);
    }
    BlendRowsPlain(dst + c, upper + c, lower + c, n - c, weight, alpha, blend);
}

}  // namespace

// False forces the plain versions; true still leaves the choice to the processor check.
void UseVectorKernels(bool use) { useVector = use; }

void SampleRow(uint32_t* out, const uint32_t* row, const int32_t* first, const int32_t* second,
               const uint32_t* weight, int32_t n) {
    // The AVX2 functions are compiled for that instruction set one by one, so they may be entered
    // only after this check; on a processor without it they would fail on an illegal instruction.
    if (useVector && Avx2Available())
        SampleRowAvx2(out, row, first, second, weight, n);
    else
        SampleRowPlain(out, row, first, second, weight, n);
}

void BlendRows(uint32_t* dst, const uint32_t* upper, const uint32_t* lower, int32_t n, uint32_t weight,
               uint32_t alpha, bool blend) {
    if (useVector && Avx2Available())
        BlendRowsAvx2(dst, upper, lower, n, weight, alpha, blend);
    else
        BlendRowsPlain(dst, upper, lower, n, weight, alpha, blend);
}

void OverRow(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t alpha) {
    if (useVector && Avx2Available())
        OverRowAvx2(dst, src, n, alpha);
    else
        OverRowPlain(dst, src, n, alpha);
}

void ReplaceRow(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t alpha) {
    if (useVector && Avx2Available())
        ReplaceRowAvx2(dst, src, n, alpha);
    else
        ReplaceRowPlain(dst, src, n, alpha);
}

void TurnedRow(uint32_t* dst, int32_t n, const TurnedSource& s, int64_t u, int64_t v, int64_t du, int64_t dv,
               uint32_t alpha, bool blend) {
    if (useVector && Avx2Available())
        TurnedRowAvx2(dst, n, s, u, v, du, dv, alpha, blend);
    else
        TurnedRowPlain(dst, n, s, u, v, du, dv, alpha, blend);
}

}  // namespace platform::gfx::detail
