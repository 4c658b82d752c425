// RandomGenerator: the engine's MT19937 generator, a plain record with free
// functions. Every function accepts a null generator.
#pragma once

#include <cstdint>

struct RandomGenerator {
    uint32_t state[624];
    int32_t index;  // next word to temper; 624 means regenerate first
};

// A new generator seeded with the calendar time in seconds.
RandomGenerator* RandomCreate();
// Seeds the state (a seed of 0 stands for 0x6B842128).
void RandomSeed(RandomGenerator* generator, uint32_t seed);
// The next tempered output; 0 for a null generator.
uint32_t RandomNext(RandomGenerator* generator);
// A double in [0, 1) built from two outputs.
double RandomReal(RandomGenerator* generator);
// An int32 in [lo, hi); lo when hi is not above lo or the generator is null.
int32_t RandomRange(RandomGenerator* generator, int32_t lo, int32_t hi);
void RandomFree(RandomGenerator* generator);
