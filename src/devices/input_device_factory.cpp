#include "devices/input_device.h"

// No input device is built in yet: the frame loop runs without one.
VInputDevice* CreateInputDevice() { return nullptr; }
