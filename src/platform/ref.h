// One reference held on a reference-counted object of the platform layer
// (graphics and audio objects): Adopt takes over a creator's reference, Share
// adds one, and the holder drops its reference when it goes.
#pragma once

#include <cstddef>
#include <utility>

namespace platform {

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
