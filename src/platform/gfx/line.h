// The line drawer: one-pixel lines between points in a colour, inside a scene.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/matrix.h"
#include "platform/gfx/ref.h"

namespace platform::gfx {

class Line : public RefCounted {
public:
    // Draws the polyline through `count` points in the straight A R G B colour.
    Result Draw(const Vector2* points, uint32_t count, uint32_t argb);
    Result OnLostDevice();
    Result OnResetDevice();
    uint32_t LostDeviceCalls() const { return lostCalls_; }
    uint32_t ResetDeviceCalls() const { return resetCalls_; }

protected:
    ~Line() override = default;

private:
    friend Ref<Line> CreateLine(Device& device);
    explicit Line(Device& device) : device_(Ref<Device>::Share(&device)) {}
    Ref<Device> device_;
    uint32_t lostCalls_ = 0;
    uint32_t resetCalls_ = 0;
};

Ref<Line> CreateLine(Device& device);

}  // namespace platform::gfx
