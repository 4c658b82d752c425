// The MT19937 generator against outputs computed independently from its definition.
#include "core/game.h"
#include "core/random_generator.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Seeds a fresh generator on each call, so a result depends only on the arguments and no case
// disturbs the next.
std::vector<int32_t> Draw(uint32_t seed, int count, int32_t lo, int32_t hi) {
    RandomGenerator g;
    RandomSeed(&g, seed);
    std::vector<int32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(RandomRange(&g, lo, hi));
    return out;
}

TEST(RandomGenerator, ReferenceOutputs) {
    RandomGenerator zero, tagged;
    RandomSeed(&zero, 0);
    RandomSeed(&tagged, 0x6B842128u);
    const uint32_t expected[] = {0xa69c2bd3u, 0x825b029bu, 0x1c2814a5u, 0xdac5970fu, 0x2218b485u};
    // Both generators advance in step, because seeds 0 and 0x6B842128 must give the same stream.
    for (uint32_t e : expected) {
        EXPECT_EQ(RandomNext(&zero), e);
        EXPECT_EQ(RandomNext(&tagged), e);
    }
    // Across the regeneration of the state after 624 outputs.
    RandomGenerator g;
    RandomSeed(&g, 12345);
    std::vector<uint32_t> outputs;
    // Indices 0 to 623 use up the first state block; 624 and 625 come from the next.
    for (int i = 0; i < 626; ++i) outputs.push_back(RandomNext(&g));
    EXPECT_EQ(outputs[0], 0x9552f4dcu);
    EXPECT_EQ(outputs[623], 0x6a8b35f4u);
    EXPECT_EQ(outputs[624], 0x3b40120bu);
    EXPECT_EQ(outputs[625], 0xa2f4e906u);
}

TEST(RandomGenerator, RangesSmallAndLarge) {
    EXPECT_EQ(Draw(1, 12, 1, 7), (std::vector<int32_t>{6, 6, 4, 6, 5, 6, 6, 3, 5, 6, 4, 4}));
    EXPECT_EQ(Draw(1, 5, -1000000, 1000000),
              (std::vector<int32_t>{947642, 773881, 886509, -24673, 754276}));
    EXPECT_EQ(Draw(1, 1, 5, 5), (std::vector<int32_t>{5}));
    // The upper bound is exclusive, so 5 to 5 is already empty; empty and reversed ranges both
    // give the low bound.
    EXPECT_EQ(Draw(1, 1, 5, 4), (std::vector<int32_t>{5}));
    // Without a generator, a range gives its low bound and the other two calls give zero.
    EXPECT_EQ(RandomRange(nullptr, 3, 9), 3);
    EXPECT_EQ(RandomNext(nullptr), 0u);
    EXPECT_EQ(RandomReal(nullptr), 0.0);
    // The widest span stays inside its bounds (its sum wraps in 32 bits).
    for (int32_t v : Draw(7, 200, INT32_MIN, INT32_MAX)) EXPECT_LT(v, INT32_MAX);
}

TEST(RandomGenerator, GameRandomIsInclusiveAndWrapsAtTheTop) {
    testing_support::EngineFixture engine;
    CGame& game = engine.Game();
    RandomSeed(game.randomGenerator, 1);
    bool sawSix = false;
    for (int i = 0; i < 500; ++i) {
        const int32_t v = game.Random(1, 6);
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 6);
        // The bound checks alone would still pass if the top value were never drawn.
        sawSix = sawSix || v == 6;
    }
    EXPECT_TRUE(sawSix);
    // One past 2147483647 wraps to the lowest negative value, below -5, so the range is empty and
    // gives -5.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(game.Random(-5, 2147483647), -5);
    EXPECT_EQ(game.Random(5, 5), 5);
}

}  // namespace
