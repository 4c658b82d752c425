// The hit tests of the button check (CGame::CheckButtons), which runs every
// animation's mouse state machine once a frame against the mouse cursor.
#pragma once

#include <cstdint>
#include <vector>

class CAnimation;

namespace button_check {

// The frames an animation's current frame shows, as indices into its
// container's frames: its currentFrame without a sheet, else the index of
// every sheet column, left to right; only indices of frames the file has are
// kept. An animation with both kinds of sheet shows none.
std::vector<int32_t> ShownFrames(const CAnimation& animation);

// Whether the mouse pixel (mouseX, mouseY) lies in the collision shape of
// frame `frame`, placed where the draw pass draws that frame: the centre of
// the pixel, where the renderer decides what the pixel shows, is taken back
// through the composition's placement and the frame's own into the frame's
// texels. A placement that cannot be taken back (a scale of 0, or none at
// all) is never hit.
bool PointHitsFrame(const CAnimation& animation, int32_t frame, int32_t mouseX, int32_t mouseY);

}  // namespace button_check
