/*
 * Hands decoded blocks from a pushing thread to a pulling one under one mutex, which keeps the
 * queue, its frame count and the pending restart mark in step.
 */
#include "platform/video/audio_track.h"

#include <utility>

namespace platform::video {

bool AudioTrack::Pull(PcmBlock& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (blocks_.empty()) return false;
    out = std::move(blocks_.front());
    blocks_.pop_front();
    queuedFrames_ -= out.Frames();
    return true;
}

uint32_t AudioTrack::QueuedFrames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queuedFrames_;
}

void AudioTrack::Push(PcmBlock block) {
    // An empty block leaves before it can use up the pending restart mark.
    if (block.samples.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    block.restart = block.restart || nextRestarts_;
    nextRestarts_ = false;
    queuedFrames_ += block.Frames();
    blocks_.push_back(std::move(block));
    // No one is pulling (or not fast enough): keep the newest few seconds.
    bool dropped = false;
    // The limit is 176400 frames: 176000 queued plus a block of 1024 makes 177024, so the oldest
    // go. A lone block stays, however long.
    while (queuedFrames_ > kMaxQueuedFrames && blocks_.size() > 1) {
        queuedFrames_ -= blocks_.front().Frames();
        blocks_.pop_front();
        dropped = true;
    }
    if (dropped) blocks_.front().restart = true;
}

void AudioTrack::Restart() {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.clear();
    queuedFrames_ = 0;
    nextRestarts_ = true;
}

}  // namespace platform::video
