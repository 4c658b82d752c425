/*
 * Short holds of state_ guard the tickets, owner and depth, while waiting threads sleep on turn_
 * until serving_ reaches their ticket.
 */
#include "zendro/mutex.h"

namespace Zendro {

void Mutex::Lock() {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(state_);
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return;
    }
    // When free, nextTicket_ equals serving_, so the wait passes at once.
    const uint64_t ticket = nextTicket_++;
    turn_.wait(lock, [&] { return serving_ == ticket; });
    owner_ = self;
    depth_ = 1;
}

bool Mutex::Unlock() {
    std::unique_lock lock(state_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--depth_ > 0) return true;
    owner_ = std::thread::id();
    ++serving_;
    lock.unlock();
    // Waking one thread could pick a ticket not yet served, leaving the next owner asleep.
    turn_.notify_all();
    return true;
}

bool Mutex::HeldByCaller() const {
    std::lock_guard lock(state_);
    return depth_ > 0 && owner_ == std::this_thread::get_id();
}

}  // namespace Zendro
