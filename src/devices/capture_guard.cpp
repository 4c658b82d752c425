#include "devices/capture_guard.h"

#include "devices/d3d_graphic_device.h"

CaptureGuard::~CaptureGuard() {
    // Only the engine's own device keeps a capture; other devices have nothing to close.
    if (auto* device = dynamic_cast<CD3DGraphicDevice*>(device_)) device->AbandonCapture();
}
