/*
 * Redirects one draw pass of a game into the device's capture and copies the returned bitmap into
 * a top-down pixel vector.
 */
#include "support/frame_capture.h"

#include "devices/graphic_device.h"

#include <cstring>

namespace testing_support {

bool FrameCapture::Take(CGame& game) {
    VGraphicDevice* device = game.graphicDevice;
    // Sized and zeroed before the device check, so after a failed Take the accessors read zeros
    // instead of the previous frame.
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    if (!device) return false;
    device->BeginCapture();
    game.Draw();
    CaptureBitmap bitmap;
    device->EndCaptureToBitmap(0, 0, width_, height_, bitmap);
    if (!bitmap.bits) return false;
    // The bitmap's rows run bottom-up.
    for (int32_t row = 0; row < height_; ++row)
        std::memcpy(&pixels_[static_cast<size_t>(height_ - 1 - row) * width_],
                    bitmap.bits.get() + static_cast<size_t>(row) * width_ * 4, static_cast<size_t>(width_) * 4);
    return true;
}

}  // namespace testing_support
