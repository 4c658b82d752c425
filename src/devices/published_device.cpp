/*
 * Holds one process-wide device pointer, not owned, null until first published.
 */
#include "devices/published_device.h"

namespace {

platform::gfx::Device* publishedDevice = nullptr;

}  // namespace

platform::gfx::Device* PublishedDevice() { return publishedDevice; }

void PublishDevice(platform::gfx::Device* device) { publishedDevice = device; }
