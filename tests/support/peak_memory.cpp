/*
 * Keeps a running total of live heap bytes and its highest value, fed by each counted allocation
 * and release in the process. The feed is either a pair of sanitizer hooks or replacements for
 * malloc and its relatives that forward to glibc. Grow and Shrink update the two shared atomics,
 * and PeakMemory reads the peak relative to the total at its construction. Counting code must not
 * allocate, since that would re-enter it.
 */
#include "support/peak_memory.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PANTOMIME_SANITIZER_HEAP 1
// The sanitizers' allocator interface (their runtime exports it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#else
#include <malloc.h>
#endif

namespace {

// Constant-initialised, so allocations made before main can already be counted.
std::atomic<long long> heapBytes{0};
std::atomic<long long> heapPeak{0};

void Grow(long long bytes) {
    const long long now = heapBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = heapPeak.load(std::memory_order_relaxed);
    // Raises the peak unless another thread has already raised it further; a failed exchange
    // reloads peak and the test repeats. With 100 live and a peak of 120, growing by 50 sets the
    // peak to 150.
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void Shrink(long long bytes) { heapBytes.fetch_sub(bytes, std::memory_order_relaxed); }

}  // namespace

#ifdef PANTOMIME_SANITIZER_HEAP

namespace {

void OnMalloc(const volatile void*, size_t size) { Grow(static_cast<long long>(size)); }
void OnFree(const volatile void* p) {
    // The size is asked for while the block still exists.
    if (p) Shrink(static_cast<long long>(__sanitizer_get_allocated_size(p)));
}

// Installed before main, so every block freed later was counted when made.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);

}  // namespace

#else

// glibc's own allocator under its exported names; the replacements below
// count each block at its usable size, made and freed alike.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    if (p) Grow(static_cast<long long>(malloc_usable_size(p)));
    return p;
}

void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    // An overflowing count * size makes the underlying call return null, and nothing is counted.
    if (p) Grow(static_cast<long long>(malloc_usable_size(p)));
    return p;
}

void* realloc(void* old, size_t size) {
    // Read before the call, since the old block may be gone afterwards.
    const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, size);
    if (p) {
        // Shrinking first keeps old and new sizes from being added together: growing a block from
        // 1000 to 2000 bytes raises the total by 1000 and never shows 3000.
        Shrink(before);
        Grow(static_cast<long long>(malloc_usable_size(p)));
    } else if (size == 0 && old) {
        // With any other null result the old block is still allocated, so its count stays.
        Shrink(before);  // freed
    }
    return p;
}

void free(void* p) {
    if (!p) return;
    Shrink(static_cast<long long>(malloc_usable_size(p)));
    __libc_free(p);
}

// The other aligned allocators here go through this one, so each block is counted once.
void* memalign(size_t alignment, size_t size) {
    void* p = __libc_memalign(alignment, size);
    if (p) Grow(static_cast<long long>(malloc_usable_size(p)));
    return p;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    // A power of two no smaller than a pointer is also a multiple of its size. 24 fails, as 24 &
    // 23 is 16. Errors are returned as codes, and *out is then left untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size) { return memalign(4096, size); }
// Rounds the size up to whole 4096-byte pages: 5000 becomes 8192.
void* pvalloc(size_t size) { return memalign(4096, (size + 4095) & ~size_t{4095}); }
}

#endif

namespace testing_support {

// The peak is shared, so constructing another PeakMemory restarts it for those already alive.
PeakMemory::PeakMemory() : base_(heapBytes.load()) { heapPeak.store(base_); }

size_t PeakMemory::PeakBytes() const {
    const long long peak = heapPeak.load() - base_;
    // A later object may have reset the peak below this one's base; that reads as 0 instead of
    // wrapping to a huge size.
    return peak > 0 ? static_cast<size_t>(peak) : 0;
}

}  // namespace testing_support
