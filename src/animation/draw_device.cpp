// TEMPORARY: the graphics device's texture draws are not there yet.
#include "animation/draw_device.h"

namespace draw_device {

void DrawTexture(const TextureHolder&, const TextureRect&, const Placement&) {}
void DrawTextureEx(const TextureHolder&, const TextureRect&, const Placement&) {}
void DrawImageRotated(VImage&, const Placement&) {}
void DrawImageEx(VImage&, const Placement&) {}

}  // namespace draw_device
