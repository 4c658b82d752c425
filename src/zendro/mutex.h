// A recursive mutex that hands itself to waiting threads in the order they
// came: a thread that lets it go and asks again at once queues behind the
// threads already waiting. The audio thread does exactly that between two of
// its passes, and the main thread must get in between them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Zendro {

class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Waits with no time limit; the owner may take it again.
    void Lock();
    // As often as it was taken; false (and nothing changes) when the calling
    // thread does not own it.
    bool Unlock();
    // Whether the calling thread owns it.
    bool HeldByCaller() const;

private:
    mutable std::mutex state_;
    std::condition_variable turn_;
    uint64_t nextTicket_ = 0;
    uint64_t serving_ = 0;  // the ticket that owns the mutex, or the next to get it
    std::thread::id owner_;
    uint32_t depth_ = 0;
};

}  // namespace Zendro
