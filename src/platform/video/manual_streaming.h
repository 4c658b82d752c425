// Test hook: while a ManualStreaming lives, the streams of graphs rendered in
// that time do nothing on their own. Their threads run only at its commands,
// which return once the work is done: so a test knows exactly which pictures
// have reached the renderer, on the manual clock's time. Scopes do not nest.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace platform::video {

class Stream;

class ManualStreaming {
public:
    ManualStreaming();
    // Streams still alive go on by the real clock.
    ~ManualStreaming();
    ManualStreaming(const ManualStreaming&) = delete;
    ManualStreaming& operator=(const ManualStreaming&) = delete;

    // Every stream presents what is due at platform::Now() (and posts its end
    // when that is due).
    void Settle();
    // Every running stream presents its next picture, or posts its end,
    // whatever the time.
    void Step();
    size_t StreamCount() const;

    // ---- For the streams ----
    // True when a scope is active; the stream is then driven by it.
    static bool Register(Stream* stream);
    static void Unregister(Stream* stream);

private:
    mutable std::mutex mutex_;
    std::vector<Stream*> streams_;
};

}  // namespace platform::video
