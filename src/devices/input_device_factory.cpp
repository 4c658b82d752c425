/*
 * Supplies a new DInputDevice, which holds no devices until Init runs.
 */
#include "devices/dinput_device.h"

VInputDevice* CreateInputDevice() { return new DInputDevice(); }
