/*
 * Holds the vector versions of the row loops to the plain ones: the same random rows go through
 * both, switched by UseVectorKernels, and the outputs must be equal bit for bit. The source-over
 * row is also held against pixman, an outside reference that shares no code with either loop. The
 * switch is global, so it has to be set right before the call it is meant for, and the fixture
 * turns the vector loops on again after each test.
 */
#include "platform/gfx/span_kernels.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

namespace detail = platform::gfx::detail;

// Premultiplied pixels of every kind: transparent, opaque, and partly covered.
std::vector<uint32_t> RandomPixels(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> p(n);
    for (uint32_t& v : p) {
        const uint32_t kind = random() % 4;
        const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
        // No channel may exceed the alpha in premultiplied pixels: with alpha 100 each one is
        // drawn from 0 to 100.
        auto channel = [&] { return a == 0 ? 0u : static_cast<uint32_t>(random() % (a + 1)); };
        v = a << 24 | channel() << 16 | channel() << 8 | channel();
    }
    return p;
}

struct KernelsTest : ::testing::Test {
    void TearDown() override { detail::UseVectorKernels(true); }
};

TEST_F(KernelsTest, VectorLoopsGiveTheBytesOfThePlainLoopsAndOfPixman) {
    // 1001 is 125 x 8 + 1, so a loop over eight pixels at a time leaves one for its tail.
    const int32_t n = 1001;  // not a multiple of eight
    const std::vector<uint32_t> src = RandomPixels(n, 1), dst = RandomPixels(n, 2);
    for (uint32_t alpha : {255u, 200u, 1u, 0u}) {
        std::vector<uint32_t> results[2][2];
        for (int vector = 0; vector < 2; ++vector) {
            detail::UseVectorKernels(vector == 1);
            results[vector][0] = dst;
            detail::OverRow(results[vector][0].data(), src.data(), n, alpha);
            results[vector][1] = dst;
            detail::ReplaceRow(results[vector][1].data(), src.data(), n, alpha);
        }
        EXPECT_EQ(results[0][0], results[1][0]) << "over, alpha " << alpha;
        EXPECT_EQ(results[0][1], results[1][1]) << "replace, alpha " << alpha;
        // pixman's source-over through a solid mask.
        std::vector<uint32_t> viaPixman = dst;
        pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, n, 1, const_cast<uint32_t*>(src.data()), n * 4);
        pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, n, 1, viaPixman.data(), n * 4);
        // pixman takes 16 bits per channel; times 257 maps 0 to 255 onto 0 to 65535 exactly, 200
        // becoming 51400. Only the mask's alpha matters here, and at 255 no mask is needed at all.
        const pixman_color_t maskColour{0, 0, 0, static_cast<uint16_t>(alpha * 257)};
        pixman_image_t* mask = alpha == 255 ? nullptr : pixman_image_create_solid_fill(&maskColour);
        pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, 0, 0, n, 1);
        // Each image is given up with its own unref; the pixels stay in the vectors, which must
        // outlive the images.
        if (mask) pixman_image_unref(mask);
        pixman_image_unref(s);
        pixman_image_unref(d);
        EXPECT_EQ(results[1][0], viaPixman) << "alpha " << alpha;
    }
}

TEST_F(KernelsTest, TurnedRowsAreTheSameWithOrWithoutVectorLoops) {
    const std::vector<uint32_t> texels = RandomPixels(40 * 30, 3);
    const detail::TurnedSource source{texels.data(), 40, 40, 30};
    const std::vector<uint32_t> dst = RandomPixels(300, 4);
    // Steps of a turn, a shrink, a stretch and one along a texel edge; starts
    // outside, on and inside the rectangle; a row that never reaches it, and
    // steps too long for eight pixels to fit inside.
    const struct {
        // Positions and steps are fixed point with 16 fraction bits, so 65536 is one texel per
        // pixel and 0x8000 half a texel. The row from -400 gets to -101 after 299 steps and never
        // enters. The last one steps 98304 texels: pixel 0 is at -98304, pixel 1 exactly at 0 and
        // pixel 2 far past the right edge. Such steps need 64 bits.
        int64_t u, v, du, dv;
    } rows[] = {{-5 << 16, 3 << 16, 60000, 20000},
                {0, 0, 65536 / 3, 7000},
                {39 << 16, 29 << 16, -90000, -50000},
                {10 << 16, -2 << 16, 0, 65536},
                {(20 << 16) + 0x8000, (15 << 16) + 0x8000, 131072, 1},
                {-400 << 16, 5 << 16, 65536, 0},
                {1 << 16, 1 << 16, 5 << 16, 3 << 16},
                {int64_t{-3} << 31, 10 << 16, int64_t{3} << 31, 0}};
    for (const auto& r : rows)
        for (uint32_t alpha : {255u, 77u})
            for (bool blend : {true, false}) {
                std::vector<uint32_t> plain = dst, vector = dst;
                detail::UseVectorKernels(false);
                detail::TurnedRow(plain.data(), 300, source, r.u, r.v, r.du, r.dv, alpha, blend);
                detail::UseVectorKernels(true);
                detail::TurnedRow(vector.data(), 300, source, r.u, r.v, r.du, r.dv, alpha, blend);
                EXPECT_EQ(plain, vector) << r.u << " " << r.v << " alpha " << alpha << " blend " << blend;
            }
}

TEST_F(KernelsTest, ScaledRowsAreTheSameWithOrWithoutVectorLoops) {
    const int32_t n = 203;  // not a multiple of eight
    const std::vector<uint32_t> texels = RandomPixels(64, 5), upper = RandomPixels(n, 6), lower = RandomPixels(n, 7);
    const std::vector<uint32_t> dst = RandomPixels(n, 8);
    // Columns of a stretch, a shrink and a mirror, with clamped ends.
    std::mt19937 random(9);
    std::vector<int32_t> first(n), second(n);
    std::vector<uint32_t> weight(n);
    for (int32_t c = 0; c < n; ++c) {
        // The middle columns stop at 62, so the neighbour one to the right exists. At 63 the
        // neighbour is clamped to 63 itself, and both samples are the same texel.
        first[c] = c < 10 ? 0 : c > n - 10 ? 63 : static_cast<int32_t>(random() % 63);
        second[c] = std::min(first[c] + 1, 63);
        weight[c] = random() % 256;
    }
    std::vector<uint32_t> sampled[2];
    for (int vector = 0; vector < 2; ++vector) {
        detail::UseVectorKernels(vector == 1);
        // Both runs start from this filler, so a pixel that only one of the loops writes shows up
        // as a difference.
        sampled[vector].assign(n, 0xDEADBEEFu);
        detail::SampleRow(sampled[vector].data(), texels.data(), first.data(), second.data(), weight.data(), n);
    }
    EXPECT_EQ(sampled[0], sampled[1]);
    for (uint32_t w : {0u, 1u, 128u, 255u})
        for (uint32_t alpha : {255u, 77u, 0u})
            for (bool blend : {true, false}) {
                std::vector<uint32_t> plain = dst, vector = dst;
                detail::UseVectorKernels(false);
                detail::BlendRows(plain.data(), upper.data(), lower.data(), n, w, alpha, blend);
                detail::UseVectorKernels(true);
                detail::BlendRows(vector.data(), upper.data(), lower.data(), n, w, alpha, blend);
                EXPECT_EQ(plain, vector) << "weight " << w << " alpha " << alpha << " blend " << blend;
            }
}

}  // namespace
