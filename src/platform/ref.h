// Reference counting of the platform layer's objects (graphics and audio).
// RefCounted: an object starts with the one reference its creator holds;
// AddRef and Release answer the count they leave (the sound library tells idle
// buffers by it), and the last Release frees it. Ref<T> holds one reference:
// Adopt takes over a creator's reference, Share adds one, and the holder drops
// its reference when it goes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform {

class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    // Virtual: an object may count on another's behalf (a texture level counts
    // on its texture).
    virtual uint32_t AddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    virtual uint32_t Release() {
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
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes over a reference the caller already holds (a creator's).
    static Ref Adopt(T* object) {
        Ref ref;
        ref.object_ = object;
        return ref;
    }
    // Adds a reference of its own.
    static Ref Share(T* object) {
        if (object) object->AddRef();
        return Adopt(object);
    }

    Ref(const Ref& other) : object_(other.object_) {
        if (object_) object_->AddRef();
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~Ref() { Reset(); }
    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    // Drops the reference (if any); the pointer becomes null.
    void Reset() {
        if (T* object = std::exchange(object_, nullptr)) object->Release();
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const Ref& other) const { return object_ == other.object_; }

private:
    T* object_ = nullptr;
};

}  // namespace platform
