/*
 * Produces random numbers from a block of 624 words. RandomSeed fills the block and marks it used
 * up, so the next RandomNext regenerates it before tempering a word. Reals and ranges draw through
 * RandomNext, so every draw advances the same sequence.
 */
#include "core/random_generator.h"

#include "core/game.h"

#include <cmath>
#include <ctime>

namespace {

constexpr int32_t kStateWords = 624;
constexpr int32_t kShift = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kZeroSeed = 0x6B842128u;
constexpr uint32_t kSeedMultiplier = 69069u;
constexpr double kTwoTo32 = 4294967296.0;
constexpr uint32_t kSmallSpan = 0x10000u;

// Works in place: from i = 227 on, (i + 397) % 624 lands on words this pass has already replaced.
void Regenerate(RandomGenerator* g) {
    for (int32_t i = 0; i < kStateWords; ++i) {
        const uint32_t next = g->state[(i + 1) % kStateWords];
        const uint32_t y = (g->state[i] & 0x80000000u) | (next & 0x7FFFFFFFu);
        g->state[i] = g->state[(i + kShift) % kStateWords] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
    g->index = 0;
}

}  // namespace

RandomGenerator* RandomCreate() {
    auto* generator = new RandomGenerator();
    RandomSeed(generator, static_cast<uint32_t>(std::time(nullptr)));
    return generator;
}

void RandomSeed(RandomGenerator* g, uint32_t seed) {
    if (!g) return;
    // Each word is a multiple of the one before, so a zero here would make every output zero.
    g->state[0] = seed ? seed : kZeroSeed;
    for (int32_t i = 1; i < kStateWords; ++i) g->state[i] = g->state[i - 1] * kSeedMultiplier;
    g->index = kStateWords;
}

uint32_t RandomNext(RandomGenerator* g) {
    if (!g) return 0;
    if (g->index >= kStateWords || g->index < 0) Regenerate(g);
    uint32_t y = g->state[g->index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

double RandomReal(RandomGenerator* g) {
    for (;;) {
        const double a = RandomNext(g);
        const double b = RandomNext(g);
        // Rounds up to 1.0 when both outputs are near their maximum; such a pair is drawn again.
        const double r = (a / kTwoTo32 + b) / kTwoTo32;
        if (r < 1.0) return r;
    }
}

int32_t RandomRange(RandomGenerator* g, int32_t lo, int32_t hi) {
    if (!g || hi <= lo) return lo;
    const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
    uint32_t offset;
    // Small spans use one output, larger ones two: span 6 with output 0x80000000 gives offset 3.
    if (span <= kSmallSpan)
        offset = static_cast<uint32_t>((static_cast<uint64_t>(RandomNext(g)) * span) >> 32);
    else
        offset = static_cast<uint32_t>(std::floor(RandomReal(g) * span));
    return static_cast<int32_t>(static_cast<uint32_t>(lo) + offset);
}

void RandomFree(RandomGenerator* g) { delete g; }

int32_t CGame::Random(int32_t lo, int32_t hi) {
    // Makes hi inclusive: Random(1, 6) draws from [1, 7).
    const int32_t end = static_cast<int32_t>(static_cast<uint32_t>(hi) + 1u);
    return RandomRange(randomGenerator, lo, end);
}
