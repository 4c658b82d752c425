#include "platform/gfx/span_kernels.h"

#include "platform/gfx/pixel.h"

#include <immintrin.h>

#include <cstdlib>

namespace platform::gfx::detail {

namespace {

// x * a / 255 rounded, for the four bytes of a pixel.
inline uint32_t MulPixel(uint32_t p, uint32_t a) {
    return MulByte(p >> 24, a) << 24 | MulByte((p >> 16) & 0xFF, a) << 16 | MulByte((p >> 8) & 0xFF, a) << 8 |
           MulByte(p & 0xFF, a);
}

void OverRowPlain(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t alpha) {
    for (int32_t i = 0; i < n; ++i) {
        uint32_t s = src[i];
        if (alpha != 255) s = MulPixel(s, alpha);
        const uint32_t sa = s >> 24;
        if (sa == 255)
            dst[i] = s;
        else if (s != 0)
            dst[i] = Over(dst[i], s);
    }
}

void ReplaceRowPlain(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t alpha) {
    for (int32_t i = 0; i < n; ++i) dst[i] = alpha == 255 ? src[i] : MulPixel(src[i], alpha);
}

// ---- AVX2: eight pixels at a time, as 16-bit channels ----

[[gnu::target("avx2")]] inline __m256i MulChannels(__m256i x16, __m256i a16) {
    // (x * a + 0x80) * 257 >> 16 equals (t + (t >> 8)) >> 8 for t = x * a + 0x80.
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x16, a16), _mm256_set1_epi16(0x80));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x101));
}

[[gnu::target("avx2")]] inline __m256i AlphaOf(__m256i p16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p16, 0xFF), 0xFF);
}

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
        if (_mm256_testz_si256(s, s)) continue;
        if (_mm256_testc_si256(s, alphaBits)) {  // every alpha is 255
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i sLo = _mm256_unpacklo_epi8(s, zero), sHi = _mm256_unpackhi_epi8(s, zero);
        const __m256i invLo = _mm256_sub_epi16(ff16, AlphaOf(sLo)), invHi = _mm256_sub_epi16(ff16, AlphaOf(sHi));
        const __m256i dLo = MulChannels(_mm256_unpacklo_epi8(d, zero), invLo);
        const __m256i dHi = MulChannels(_mm256_unpackhi_epi8(d, zero), invHi);
        const __m256i out = _mm256_adds_epu8(s, _mm256_packus_epi16(dLo, dHi));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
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

bool Avx2Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

bool useVector = true;

// ---- Bilinear sampling ----

// (a x (256 - w) + b x w + 128) / 256 for each byte: one step of the bilinear
// filter, first along x, then along y.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0xFF00FFu) * iw + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((a >> 8) & 0xFF00FFu) * iw + ((b >> 8) & 0xFF00FFu) * w + 0x800080u) & 0xFF00FF00u;
    return rb | ag;
}

inline uint32_t TexelAt(const TurnedSource& s, int64_t i, int64_t j) {
    if (i < 0 || j < 0 || i >= s.width || j >= s.height) return 0;
    return s.pixels[static_cast<size_t>(j) * s.stride + static_cast<size_t>(i)];
}

// Texel centres sit at +0.5; positions are rounded to 1/256 of a texel first,
// so a position a hair short of a centre still lands on it.
constexpr int64_t kSampleShift = 0x80 - 0x8000;

// One pixel of a turned row.
inline void TurnedPixel(uint32_t* dst, const TurnedSource& s, int64_t u, int64_t v, uint32_t alpha, bool blend) {
    const int64_t us = u + kSampleShift, vs = v + kSampleShift;
    const int64_t i = us >> 16, j = vs >> 16;
    if (i < -1 || j < -1 || i >= s.width || j >= s.height) {
        if (!blend) *dst = 0;
        return;
    }
    const uint32_t wx = static_cast<uint32_t>(us >> 8) & 0xFF, wy = static_cast<uint32_t>(vs >> 8) & 0xFF;
    uint32_t tl, tr, bl, br;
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
    const __m256i twice = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
    lo = _mm256_unpacklo_epi32(twice, twice);
    hi = _mm256_unpackhi_epi32(twice, twice);
}

[[gnu::target("avx2")]] inline __m256i Lerp16(__m256i a, __m256i b, __m256i w) {
    const __m256i iw = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, iw), _mm256_mullo_epi16(b, w)),
                                         _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(sum, 8);
}

// Eight pixels at a time where all their texels lie inside the source; the
// others, and the rest of the row, one by one.
[[gnu::target("avx2")]] void TurnedRowAvx2(uint32_t* dst, int32_t n, const TurnedSource& s, int64_t u, int64_t v,
                                           int64_t du, int64_t dv, uint32_t alpha, bool blend) {
    int32_t k = 0;
    const int64_t limit = int64_t{1} << 30;
    // 32-bit lanes hold the positions when the whole row stays in range.
    const int64_t uEnd = u + du * n, vEnd = v + dv * n;
    const bool narrow = std::abs(u) < limit && std::abs(v) < limit && std::abs(uEnd) < limit && std::abs(vEnd) < limit &&
                        std::abs(du) < (limit >> 3) && std::abs(dv) < (limit >> 3);
    if (narrow && s.width >= 2 && s.height >= 2) {
        const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i du8 = _mm256_set1_epi32(static_cast<int32_t>(du)), dv8 = _mm256_set1_epi32(static_cast<int32_t>(dv));
        const __m256i maxI = _mm256_set1_epi32(s.width - 2), maxJ = _mm256_set1_epi32(s.height - 2);
        const __m256i ff = _mm256_set1_epi32(0xFF);
        const __m256i stride = _mm256_set1_epi32(static_cast<int32_t>(s.stride));
        const __m256i zero = _mm256_setzero_si256();  // also: i and j must not fall below it
        const __m256i alphaBits = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
        const __m256i ff16 = _mm256_set1_epi16(0xFF);
        const __m256i mask16 = _mm256_set1_epi16(static_cast<int16_t>(alpha));
        const uint32_t* base = s.pixels;
        // Pixels 0, 1, 4, 5 go to the first pair gathers and 2, 3, 6, 7 to the
        // second, so that the shuffles below give them back in order.
        const __m256i pairOrder = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
        for (; k + 8 <= n; k += 8) {
            const __m256i us = _mm256_add_epi32(
                _mm256_set1_epi32(static_cast<int32_t>(u + du * k + kSampleShift)), _mm256_mullo_epi32(steps, du8));
            const __m256i vs = _mm256_add_epi32(
                _mm256_set1_epi32(static_cast<int32_t>(v + dv * k + kSampleShift)), _mm256_mullo_epi32(steps, dv8));
            const __m256i i = _mm256_srai_epi32(us, 16), j = _mm256_srai_epi32(vs, 16);
            const __m256i outside = _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpgt_epi32(i, maxI), _mm256_cmpgt_epi32(zero, i)),
                _mm256_or_si256(_mm256_cmpgt_epi32(j, maxJ), _mm256_cmpgt_epi32(zero, j)));
            if (!_mm256_testz_si256(outside, outside)) {
                for (int32_t e = 0; e < 8; ++e)
                    TurnedPixel(dst + k + e, s, u + du * (k + e), v + dv * (k + e), alpha, blend);
                continue;
            }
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
            ChannelWeights(_mm256_and_si256(_mm256_srli_epi32(us, 8), ff), wxLo, wxHi);
            ChannelWeights(_mm256_and_si256(_mm256_srli_epi32(vs, 8), ff), wyLo, wyHi);
            const __m256i topLo = Lerp16(_mm256_unpacklo_epi8(tl, zero), _mm256_unpacklo_epi8(tr, zero), wxLo);
            const __m256i topHi = Lerp16(_mm256_unpackhi_epi8(tl, zero), _mm256_unpackhi_epi8(tr, zero), wxHi);
            const __m256i botLo = Lerp16(_mm256_unpacklo_epi8(bl, zero), _mm256_unpacklo_epi8(br, zero), wxLo);
            const __m256i botHi = Lerp16(_mm256_unpackhi_epi8(bl, zero), _mm256_unpackhi_epi8(br, zero), wxHi);
            __m256i pLo = Lerp16(topLo, botLo, wyLo), pHi = Lerp16(topHi, botHi, wyHi);
            if (alpha != 255) {
                pLo = MulChannels(pLo, mask16);
                pHi = MulChannels(pHi, mask16);
            }
            const __m256i p = _mm256_packus_epi16(pLo, pHi);
            if (!blend || _mm256_testc_si256(p, alphaBits)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), p);
                continue;
            }
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + k));
            const __m256i invLo = _mm256_sub_epi16(ff16, AlphaOf(pLo)), invHi = _mm256_sub_epi16(ff16, AlphaOf(pHi));
            const __m256i dLo = MulChannels(_mm256_unpacklo_epi8(d, zero), invLo);
            const __m256i dHi = MulChannels(_mm256_unpackhi_epi8(d, zero), invHi);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k),
                                _mm256_adds_epu8(p, _mm256_packus_epi16(dLo, dHi)));
        }
    }
    TurnedRowPlain(dst + k, n - k, s, u + du * k, v + dv * k, du, dv, alpha, blend);
}

}  // namespace

void UseVectorKernels(bool use) { useVector = use; }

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
