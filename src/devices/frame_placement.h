// Where a frame lands on the screen: the one placement that every sprite draw
// of a frame uses, that the compositions build on, and that the button
// check's point test inverts, so that a hit is always where the pixel is drawn.
#pragma once

#include "platform/gfx/matrix.h"

#include <cstdint>

// Angles come in degrees from scripts and files; the matrices take radians.
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// FramePlacement computes the matrix (row-vector convention: a point times
// the matrix) that takes a point of a frame's source rectangle, in texels from
// its top-left, to the screen. The frame's own coordinates are the source's
// plus its offset (hotspotX, hotspotY); in them the pivot (pivotX, pivotY)
// lands at (x, y), and the frame is scaled by (scaleX, scaleY) and turned by
// `degrees` (clockwise on a screen whose y grows downward) about it:
//   screen = (x, y) + R(degrees) (scaleX (u + hotspotX - pivotX), scaleY (v + hotspotY - pivotY)).
// Built as S x T(s(h - p)) x R x T(s(p - h)) x T((x, y) + s(h - p)); the
// differences of the int32 values are taken exactly before they become floats.
platform::gfx::Matrix FramePlacement(float scaleX, float scaleY, int32_t hotspotX, int32_t hotspotY,
                                     int32_t pivotX, int32_t pivotY, float degrees, float x, float y);
