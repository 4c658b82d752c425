#include "audio/volume.h"

#include <cmath>

namespace Snd {

namespace {
constexpr int kSilent = -10000;
// Below this the formula gives less than kSilent.
constexpr double kQuietest = 0.00001;
}  // namespace

Volume::~Volume() = default;

int Volume::ToDirectSound() const {
    if (value == 0.0) return kSilent;
    if (value == 1.0) return 0;
    // Also keeps negative and NaN values (which callers never pass) out of the formula.
    if (!(value >= kQuietest)) return kSilent;
    const double level = -2000.0 * std::log10(1.0 / value);
    if (level >= 0.0) return 0;
    const int truncated = static_cast<int>(level);
    return truncated < kSilent ? kSilent : truncated;
}

void Volume::FromDirectSound(int hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= kSilent) {
        value = 0.0;
    } else if (hundredthsOfDecibel >= 0) {
        value = 1.0;
    } else {
        value = std::pow(10.0, (hundredthsOfDecibel + 2000) / 2000.0) / 10.0;
    }
}

}  // namespace Snd
