/*
 * Reads and waits on the steady clock, or on the innermost manual clock's counter while one lives.
 * Each manual clock restores the one it replaced, so they must end in reverse order of creation.
 */
#include "platform/clock/clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
ManualClock* activeManualClock = nullptr;
}

uint32_t Now() {
    if (ManualClock* manual = activeManualClock) {
        const uint32_t value = manual->now_;
        manual->now_ += manual->stepPerRead_;
        return value;
    }
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits, which wrap after about 49.7 days.
    return static_cast<uint32_t>(ms);
}

void Sleep(uint32_t ms) {
    if (ManualClock* manual = activeManualClock) {
        manual->now_ += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ManualClock::ManualClock(uint32_t start) : now_(start), outer_(activeManualClock) {
    activeManualClock = this;
}

ManualClock::~ManualClock() { activeManualClock = outer_; }

}  // namespace platform
