// The fade settings a sound template gives its samples and a sample keeps
// pending until its time comes, and the value that stands for the template's.
#pragma once

#include <cstdint>

// Given to a sample for its volume (as 9999999.0) or one of its fade settings:
// the template's value.
constexpr int32_t kTemplateValue = 9999999;
constexpr float kTemplateVolume = 9999999.0f;

struct SoundFade {
    int32_t kind = 0;      // 1 or -1: a pending fade (both fade alike); anything else: none
    int32_t delay = 0;     // ms from the sample's start after which it begins
    int32_t ms = 0;        // its length
    float volume = 0.0f;   // its target
    int32_t stop = 0;      // above 0: the sound stops at the fade's end and the sample ends
};
