/*
 * Composes five matrices left to right, so with row vectors the scaling acts first and the screen
 * position last.
 */
#include "devices/frame_placement.h"

namespace gfx = platform::gfx;

gfx::Matrix FramePlacement(float scaleX, float scaleY, int32_t hotspotX, int32_t hotspotY, int32_t pivotX,
                           int32_t pivotY, float degrees, float x, float y) {
    // Differences of script values are taken in 64 bits: they cannot wrap.
    const float bx = scaleX * static_cast<float>(int64_t{hotspotX} - pivotX);
    const float by = scaleY * static_cast<float>(int64_t{hotspotY} - pivotY);
    const gfx::Matrix back = gfx::Translation(bx, by, 0.0f);
    const gfx::Matrix turn = gfx::RotationZ(static_cast<float>(degrees * kRadiansPerDegree));
    const gfx::Matrix forth = gfx::Translation(scaleX * static_cast<float>(int64_t{pivotX} - hotspotX),
                                               scaleY * static_cast<float>(int64_t{pivotY} - hotspotY), 0.0f);
    // Adding bx again cancels forth at the pivot: with scaleX 2, hotspotX 2, pivotX 10 and x 100,
    // bx is -16, and the pivot's u = 8 goes to 16, 0, 0 (turned), 16, then 100.
    const gfx::Matrix place = gfx::Translation(x + bx, y + by, 0.0f);
    gfx::Matrix m = gfx::Multiply(gfx::Scaling(scaleX, scaleY, 1.0f), back);
    m = gfx::Multiply(m, turn);
    m = gfx::Multiply(m, forth);
    return gfx::Multiply(m, place);
}
