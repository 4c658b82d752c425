#include "devices/graphic_device.h"
#include "devices/input_device.h"

// No device is built in yet: the frame loop runs without them.
VGraphicDevice* CreateGraphicDevice() { return nullptr; }
VInputDevice* CreateInputDevice() { return nullptr; }
