// Reference counting of the graphics objects: an object starts with the one
// reference its creator holds; Release drops one and frees the object at zero.
// Ref<T> holds one reference and drops it when it goes.
#pragma once

#include "platform/ref.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform::gfx {

class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    virtual void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference and returns how many are left.
    virtual uint32_t Release() {
        const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    std::atomic<uint32_t> refs_{1};
};

template <class T>
using Ref = platform::Ref<T>;

}  // namespace platform::gfx
