/*
 * Draws a polyline straight into the device's current view target, and counts the lost and reset
 * notifications.
 */
#include "platform/gfx/line.h"

#include "platform/gfx/rasterizer.h"

namespace platform::gfx {

Ref<Line> CreateLine(Device& device) { return Ref<Line>::Adopt(new Line(device)); }

Result Line::Draw(const Vector2* points, uint32_t count, uint32_t argb) {
    if (!points || count < 2 || !device_->InScene()) return Result::InvalidCall;
    // Flushed before the target is taken, because the lines below bypass the device's own draws.
    device_->FlushDraws();
    const detail::Target t = device_->ViewTarget();
    // Three points give two segments; the last is not joined to the first.
    for (uint32_t i = 0; i + 1 < count; ++i)
        detail::DrawLinePixels(t, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, argb);
    return Result::Ok;
}

Result Line::OnLostDevice() {
    ++lostCalls_;
    return Result::Ok;
}

Result Line::OnResetDevice() {
    ++resetCalls_;
    return Result::Ok;
}

}  // namespace platform::gfx
