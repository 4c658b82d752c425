/*
 * Drives registered streams at the caller's command, through one active scope found by an atomic
 * pointer and a stream list guarded by that scope's mutex.
 */
#include "platform/video/manual_streaming.h"

#include "platform/clock/clock.h"
#include "platform/video/stream.h"

#include <algorithm>
#include <atomic>

namespace platform::video {

namespace {
std::atomic<ManualStreaming*> activeScope{nullptr};
}

ManualStreaming::ManualStreaming() { activeScope.store(this); }

ManualStreaming::~ManualStreaming() {
    // Cleared first, so streams created from here on no longer register and Unregister returns
    // early; those already listed are then detached.
    activeScope.store(nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Stream* stream : streams_) stream->Detach();
    streams_.clear();
}

void ManualStreaming::Settle() {
    // Read once, so every stream is measured against the same time.
    const uint32_t now = platform::Now();
    std::lock_guard<std::mutex> lock(mutex_);
    for (Stream* stream : streams_) stream->Settle(now);
}

void ManualStreaming::Step() {
    const uint32_t now = platform::Now();
    std::lock_guard<std::mutex> lock(mutex_);
    for (Stream* stream : streams_) stream->Step(now);
}

size_t ManualStreaming::StreamCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return streams_.size();
}

bool ManualStreaming::Register(Stream* stream) {
    ManualStreaming* scope = activeScope.load();
    if (!scope) return false;
    std::lock_guard<std::mutex> lock(scope->mutex_);
    scope->streams_.push_back(stream);
    return true;
}

void ManualStreaming::Unregister(Stream* stream) {
    ManualStreaming* scope = activeScope.load();
    if (!scope) return;
    std::lock_guard<std::mutex> lock(scope->mutex_);
    auto& list = scope->streams_;
    // Erases nothing when the stream is not listed.
    list.erase(std::remove(list.begin(), list.end(), stream), list.end());
}

}  // namespace platform::video
