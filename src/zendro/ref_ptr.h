// A shared owning pointer to an array: copies share one record {array, use
// count}; the last one to let go frees the array (array delete) and the record.
// Reaching through a pointer that has no record throws "Not initialized pointer".
#pragma once

#include "zendro/exception.h"

#include <atomic>
#include <cstddef>
#include <utility>

namespace Zendro {

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    // Takes ownership of an array made with new[]; null makes an empty pointer.
    explicit RefPtr(T* array) : record_(array ? new Record{array, 1} : nullptr) {}
    RefPtr(const RefPtr& other) : record_(other.record_) {
        if (record_) record_->count.fetch_add(1, std::memory_order_relaxed);
    }
    RefPtr(RefPtr&& other) noexcept : record_(std::exchange(other.record_, nullptr)) {}
    ~RefPtr() { Reset(); }
    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(record_, other.record_);
        return *this;
    }

    // Lets go of the shared array (freeing it when this was the last sharer).
    void Reset() {
        if (Record* record = std::exchange(record_, nullptr)) {
            if (record->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                delete[] record->array;
                delete record;
            }
        }
    }

    T* Get() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    T& operator[](size_t index) const { return Checked()[index]; }
    explicit operator bool() const { return record_ != nullptr; }
    int UseCount() const { return record_ ? record_->count.load(std::memory_order_acquire) : 0; }

private:
    struct Record {
        T* array;
        std::atomic<int> count;
    };

    T* Checked() const {
        if (!record_) ThrowException(0, "Not initialized pointer", "refptr", __LINE__);
        return record_->array;
    }

    Record* record_ = nullptr;
};

}  // namespace Zendro
