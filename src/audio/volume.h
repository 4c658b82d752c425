// A linear volume (1.0 full, 0.0 silent) and its conversion to and from the
// audio service's scale, hundredths of a decibel from 0 (full) down to -10000.
#pragma once

namespace Snd {

class Volume {
public:
    Volume(double value = 1.0) : value(value) {}
    virtual ~Volume();

    // Truncated toward zero and limited to -10000 .. 0.
    int ToDirectSound() const;
    void FromDirectSound(int hundredthsOfDecibel);

    double value;
};

}  // namespace Snd
