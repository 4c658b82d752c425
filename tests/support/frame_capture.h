// One draw pass of a started game read back through the graphics device's
// capture, as top-down A8R8G8B8 pixels.
#pragma once

#include "core/game.h"

#include <cstdint>
#include <vector>

namespace testing_support {

class FrameCapture {
public:
    FrameCapture(int32_t width, int32_t height) : width_(width), height_(height) {}

    // Draws the game's frame into the capture; false when nothing came back.
    bool Take(CGame& game);
    uint32_t At(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

private:
    int32_t width_;
    int32_t height_;
    std::vector<uint32_t> pixels_;
};

}  // namespace testing_support
