// Gives each object of a host class its own mutex and a scoped lock on it,
// released when the scope ends, also when an exception leaves it. Hosts derive
// from it non-publicly.
#pragma once

#include "zendro/mutex.h"

namespace Zendro {

template <class Host, class MutexPolicy = Mutex>
class ObjectLevelLockable {
public:
    class Lock {
    public:
        explicit Lock(const ObjectLevelLockable& host) : host_(host) { host_.mutex_.Lock(); }
        ~Lock() { host_.mutex_.Unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        const ObjectLevelLockable& host_;
    };

protected:
    ObjectLevelLockable() = default;
    // A copy of a host has a mutex of its own.
    ObjectLevelLockable(const ObjectLevelLockable&) {}
    ObjectLevelLockable& operator=(const ObjectLevelLockable&) { return *this; }
    ~ObjectLevelLockable() = default;

private:
    mutable MutexPolicy mutex_;
};

}  // namespace Zendro
