// Linear volumes against hundredths of a decibel, both ways.
#include "audio/volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the conversion between linear volumes and hundredths of a decibel with tables of fixed
// values, then checks that a volume sent through both conversions comes back nearly unchanged.
TEST(SndVolume, ToHundredthsOfDecibelTruncatesAndStaysInRange) {
    const std::pair<double, int> cases[] = {
        {0.0, -10000}, {1.0, 0},      {0.5, -602},       {0.25, -1204}, {0.1, -2000},
        {0.01, -4000}, {0.000001, -10000}, {0.00001, -10000}, {1.5, 0},    {-0.5, -10000},
        {std::numeric_limits<double>::quiet_NaN(), -10000},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(Snd::Volume(value).ToDirectSound(), expected) << value;
    }
}

TEST(SndVolume, FromHundredthsOfDecibelAndRoundTrip) {
    const std::pair<int, double> cases[] = {
        {-10000, 0.0}, {-20000, 0.0}, {0, 1.0}, {150, 1.0}, {-2000, 0.1}, {-602, 0.50003}, {-4000, 0.01},
    };
    for (const auto& [level, expected] : cases) {
        // Starts from a value that no case expects, so a conversion that left the volume alone
        // would fail.
        Snd::Volume volume(0.7);
        volume.FromDirectSound(level);
        EXPECT_NEAR(volume.value, expected, 1e-5) << level;
    }
    // A volume set and read back passes through whole hundredths of a decibel.
    for (double value : {0.5, 0.25, 0.8, 0.033}) {
        // Truncation loses less than one hundredth of a decibel, a factor of 10^(1/2000) or about
        // 1.00115, which the relative tolerance of 0.0012 just covers.
        Snd::Volume back;
        back.FromDirectSound(Snd::Volume(value).ToDirectSound());
        EXPECT_NEAR(back.value, value, value * 0.0012) << value;
    }
}

}  // namespace
