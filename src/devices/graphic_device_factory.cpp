#include "devices/graphic_device.h"

// No graphics device is built in yet: the frame loop runs without one.
VGraphicDevice* CreateGraphicDevice() { return nullptr; }
