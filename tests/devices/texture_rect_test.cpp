/*
 * One table of rectangles is run through `ClipTexelRect`, which cuts a rectangle to the texture,
 * and `TexelRectInside`, which accepts only one that needs no cutting. Both take a corner and a
 * size but give edges, so (4, 2, 6, 3) becomes (4, 2, 10, 5).
 */
#include "devices/texture_rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

namespace gfx = platform::gfx;

// Together these put corner plus size at the limits of int32: kMin + 2 + kMax is 1, leaving one
// column, while kMin + kMax is -1, wholly left of the texture.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Rectangles (x, y, w, h) of a 16 x 8 texture: cut to it, and whether they lie inside.
TEST(TextureRect, SumsThatWouldWrapAreCutOrRefusedLikeAnyRectangleBeyondTheTexture) {
    const struct {
        const char* name;
        int32_t x, y, w, h;
        // All zero when nothing is left, for an empty or negative size as well.
        gfx::Rect clipped;
        bool inside;
    } cases[] = {
        {"inside", 4, 2, 6, 3, {4, 2, 10, 5}, true},
        {"whole", 0, 0, 16, 8, {0, 0, 16, 8}, true},
        {"past_the_right", 10, 0, 10, 8, {10, 0, 16, 8}, false},
        {"left_of_it", -4, 0, 8, 8, {0, 0, 4, 8}, false},
        {"empty", 3, 3, 0, 2, {}, false},
        {"negative_size", 8, 4, -3, 2, {}, false},
        {"beyond", 20, 0, 4, 4, {}, false},
        // x + w is past int32: in 32 bits it wrapped to a negative right side.
        {"width_wraps", 4, 2, kMax, 3, {4, 2, 16, 5}, false},
        {"height_wraps", 4, 2, 3, kMax, {4, 2, 7, 8}, false},
        {"corner_far_right", kMax - 2, 0, 8, 8, {}, false},
        {"corner_far_left", kMin, 0, kMax, 8, {}, false},
        {"from_far_left_into_it", kMin + 2, 0, kMax, 8, {0, 0, 1, 8}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const gfx::Rect r = ClipTexelRect(c.x, c.y, c.w, c.h, 16, 8);
        EXPECT_EQ(r.left, c.clipped.left);
        EXPECT_EQ(r.top, c.clipped.top);
        EXPECT_EQ(r.right, c.clipped.right);
        EXPECT_EQ(r.bottom, c.clipped.bottom);
        // No valid result has these edges, so a refusal that wrote to the output would show.
        gfx::Rect inside{-1, -1, -1, -1};
        EXPECT_EQ(TexelRectInside(c.x, c.y, c.w, c.h, 16, 8, inside), c.inside);
        if (c.inside) {
            EXPECT_EQ(inside.right, c.clipped.right);
            EXPECT_EQ(inside.bottom, c.clipped.bottom);
        } else {
            EXPECT_EQ(inside.left, -1);  // untouched
        }
    }
}

}  // namespace
