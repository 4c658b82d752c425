// CCompose: a composition, a timeline that drives several animations and sounds
// together. Its animations carry its name (CAnimation::ownerComposeName).
//
// So far the record holds only what the button check reads and writes; the
// composition files, playback and passes complete it.
#pragma once

#include <string>

class CCompose {
public:
    std::string name;
    // Cleared for every composition at the start of each button check; set
    // once one of its animations had a mouse event in it, so that only one of
    // them starts handlers in a frame.
    bool mouseEventThisFrame = false;
};
