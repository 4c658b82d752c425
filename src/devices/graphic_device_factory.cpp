#include "devices/d3d_graphic_device.h"

// The graphics device CGame::Init creates; it opens when setGraphics calls Init.
VGraphicDevice* CreateGraphicDevice() { return new CD3DGraphicDevice(); }
