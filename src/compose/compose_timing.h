// How long a composition's frame lasts, shared by Play and the composition
// pass: the fixed frame time when there is one, else the frame's own time.
#pragma once

#include <cstdint>

class CCompose;

namespace compose_timing {

// In ms, never below 0: a negative time (-100 stands for a missing field in
// text files) would give the pass time back instead of using it up. A frame
// the composition does not have lasts 0.
int32_t FrameDuration(const CCompose& compose, int32_t frame);

}  // namespace compose_timing
