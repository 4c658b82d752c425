// The engine's millisecond clock: a 32-bit count that wraps at 2^32, like the
// multimedia timer the engine was designed around. Tests replace it with a
// manual clock that only moves when told to.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock (or of the manual clock while one is active).
uint32_t Now();

// Waits `ms` milliseconds. While a manual clock is active it advances that
// clock instead and returns at once, so waits of the engine cost tests nothing.
void Sleep(uint32_t ms);

// True when `a` lies after `b`: their 32-bit difference, read as signed, is positive.
inline bool IsAfter(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) > 0;
}

// While a ManualClock lives, Now() returns its value instead of real time.
// Scopes nest; the innermost one is in force.
class ManualClock {
public:
    explicit ManualClock(uint32_t start = 0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Set(uint32_t now) { now_ = now; }
    void Advance(uint32_t ms) { now_ += ms; }
    // Every read of Now() adds this many milliseconds after returning the value,
    // so code that reads the clock several times sees it move.
    void SetStepPerRead(uint32_t ms) { stepPerRead_ = ms; }
    uint32_t Value() const { return now_; }

private:
    friend uint32_t Now();
    friend void Sleep(uint32_t ms);
    uint32_t now_;
    uint32_t stepPerRead_ = 0;
    ManualClock* outer_;
};

}  // namespace platform
