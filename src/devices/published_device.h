// The graphics device the images create their textures on: the graphics
// device publishes it once open and withdraws it when it shuts down.
#pragma once

namespace platform::gfx {
class Device;
}

platform::gfx::Device* PublishedDevice();
void PublishDevice(platform::gfx::Device* device);
