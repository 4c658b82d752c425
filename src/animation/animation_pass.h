// The per-frame update of one animation by the animation pass
// (CGame::ProcessAnimations): its movement and its frames.
#pragma once

#include <cstdint>

class CAnimation;

// Moves the animation along its path at `now` (ms); true when its last
// movement run has ended and it is to be destroyed.
bool UpdateAniMovement(CAnimation& animation, uint32_t now);

// Advances its frames by the time since its run began; true when the last
// run of an animation that does not move has ended and it is to be destroyed.
bool UpdateAniFrames(CAnimation& animation, uint32_t now);
