/*
 * Checks that 32-bit millisecond times compare correctly across their wrap, and that a manual
 * clock replaces the time read by Now while it lives.
 */
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, IsAfterHoldsAcrossTheWrap) {
    struct Case {
        uint32_t a, b;
        bool after;
    };
    const Case cases[] = {
        {10, 9, true},          {9, 10, false},         {5, 5, false},
        {3, 0xFFFFFFF0u, true},  // 3 lies 19 ms after the wrap point
        {0xFFFFFFF0u, 3, false}, {0x80000000u, 0, false},  // half the range is "before"
        {0x7FFFFFFFu, 0, true},
    };
    // The distance a - b modulo 2^32 explains each case: 1 to 0x7FFFFFFF counts as after, 0 and
    // 0x80000000 do not.
    for (const Case& c : cases) EXPECT_EQ(platform::IsAfter(c.a, c.b), c.after) << c.a << " " << c.b;
}

TEST(Clock, ManualClocksNestAndStepPerRead) {
    platform::ManualClock outer(100);
    EXPECT_EQ(platform::Now(), 100u);
    {
        platform::ManualClock inner(0xFFFFFFFEu);
        // A read returns the time first and steps afterwards, so the third read has wrapped to 0.
        inner.SetStepPerRead(1);
        EXPECT_EQ(platform::Now(), 0xFFFFFFFEu);
        EXPECT_EQ(platform::Now(), 0xFFFFFFFFu);
        EXPECT_EQ(platform::Now(), 0u);
    }
    // The inner clock's end brings back the outer one, untouched by the inner reads.
    outer.Advance(5);
    EXPECT_EQ(platform::Now(), 105u);
}

TEST(Clock, SleepAdvancesTheManualClockInstead) {
    platform::ManualClock clock(1000);
    platform::Sleep(500);
    EXPECT_EQ(platform::Now(), 1500u);
}

}  // namespace
