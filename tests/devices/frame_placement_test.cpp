// The placement of a frame: a texel lands where the closed form puts it, and
// the inverse takes a screen point back to the texel drawn there (the point
// test of the button check relies on that).
#include "devices/frame_placement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace gfx = platform::gfx;

TEST(FramePlacement, TexelsLandByTheClosedFormAndTheInverseFindsThemAgain) {
    struct Case {
        float sx, sy;
        int32_t hx, hy, px, py;
        float degrees, x, y;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 0, 0, 0, 10, 20},       {2, 3, 2, 3, 5, 7, 30, 100, 50},
        {0.5f, 2, -4, 6, 9, -1, -135, 7, -3}, {1, 1, 2, 3, 2, 3, 90, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << " x " << c.sy << ", turned " << c.degrees);
        const gfx::Matrix m = FramePlacement(c.sx, c.sy, c.hx, c.hy, c.px, c.py, c.degrees, c.x, c.y);
        gfx::Matrix inverse;
        ASSERT_TRUE(gfx::Inverse(m, inverse));
        const double r = c.degrees * kRadiansPerDegree;
        for (const gfx::Vector3 texel : {gfx::Vector3{0, 0, 0}, gfx::Vector3{7, 0, 0}, gfx::Vector3{3, 5, 0}}) {
            const double dx = c.sx * (texel.x + c.hx - c.px), dy = c.sy * (texel.y + c.hy - c.py);
            const gfx::Vector3 screen = gfx::TransformCoord(texel, m);
            EXPECT_NEAR(screen.x, c.x + dx * std::cos(r) - dy * std::sin(r), 1e-3);
            EXPECT_NEAR(screen.y, c.y + dx * std::sin(r) + dy * std::cos(r), 1e-3);
            const gfx::Vector3 back = gfx::TransformCoord(screen, inverse);
            EXPECT_NEAR(back.x, texel.x, 1e-3);
            EXPECT_NEAR(back.y, texel.y, 1e-3);
        }
        // The pivot, in source texels pivot - hotspot, lands at the position.
        const gfx::Vector3 pivot = gfx::TransformCoord(
            {static_cast<float>(c.px - c.hx), static_cast<float>(c.py - c.hy), 0}, m);
        EXPECT_NEAR(pivot.x, c.x, 1e-4);
        EXPECT_NEAR(pivot.y, c.y, 1e-4);
    }
}

}  // namespace
