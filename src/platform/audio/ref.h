// Reference counting of the audio objects: an object starts with the one
// reference its creator holds; AddRef and Release answer the count they leave
// (the sound library tells idle buffers by it), and the last Release frees it.
// Ref<T> (platform/ref.h) holds one reference.
#pragma once

#include "platform/ref.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform::audio {

class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    uint32_t AddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() {
        const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }
    // For inspection only: the count may change at once on another thread.
    uint32_t RefCount() const { return refs_.load(std::memory_order_acquire); }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    std::atomic<uint32_t> refs_{1};
};

template <class T>
using Ref = platform::Ref<T>;

}  // namespace platform::audio
