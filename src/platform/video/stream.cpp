#include "platform/video/stream.h"

#include "platform/clock/clock.h"
#include "platform/video/manual_streaming.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <new>

namespace platform::video {

namespace {

// A picture more than this after the one before it has a damaged time stamp:
// it shows one picture's time after that one instead of stalling the movie.
constexpr int64_t kLongestGapUs = 5000000;
// Time stamps beyond this are damaged data: they are treated as missing.
constexpr int64_t kLargestStamp = int64_t{1} << 60;
// Room on both sides of the converted picture: the converter's vector code
// may touch a few bytes beyond a row.
constexpr size_t kPictureSlack = 64;
// With a sound output, the sound is decoded this far beyond the next picture,
// so that it reaches the ring well before it is due...
constexpr int64_t kSoundAheadUs = 200000;
// ...reading at most this much of the video ahead of its decoder for it.
constexpr size_t kMostKeptPackets = 256;
constexpr size_t kMostKeptBytes = size_t{32} << 20;
// On the real clock the sound output is fed at least this often.
constexpr auto kFeedPeriod = std::chrono::milliseconds(10);

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

}  // namespace

Stream::Stream(Parts parts) : parts_(std::move(parts)), videoStart_(parts_.file->VideoStart()) {
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        throw std::bad_alloc();
    }
    picture_.assign(static_cast<size_t>(parts_.video->Pitch()) * static_cast<size_t>(parts_.video->Height()) +
                        2 * kPictureSlack,
                    0);
    lastPictureUs_ = -parts_.video->FrameDurationUs();
    latestPictureUs_ = lastPictureUs_;
    manual_ = ManualStreaming::Register(this);
    try {
        thread_ = std::thread(&Stream::Main, this);
    } catch (...) {
        ManualStreaming::Unregister(this);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        throw;
    }
}

Stream::~Stream() {
    ManualStreaming::Unregister(this);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    done_.notify_all();
    thread_.join();
    DropKeptPackets();
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

// ---- The owner's calls ----

int64_t Stream::StreamTimeUs() const {
    if (!running_) return positionUs_;
    if (manual_) {
        const int32_t elapsedMs = static_cast<int32_t>(manualNow_ - runAtManual_);
        return SaturatingAdd(positionUs_, std::max<int64_t>(elapsedMs, 0) * 1000);
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - runAtReal_);
    return SaturatingAdd(positionUs_, elapsed.count());
}

void Stream::Run() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) return;
    running_ = true;
    if (manual_)
        runAtManual_ = platform::Now();
    else
        runAtReal_ = Clock::now();
    if (sound_) sound_->Start();
    wake_.notify_all();
}

void Stream::Pause() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (running_) {
        positionUs_ = StreamTimeUs();
        running_ = false;
        if (sound_) sound_->Hold();
        wake_.notify_all();
    }
    done_.wait(lock, [this] { return !rendering_; });
}

void Stream::Stop() { Pause(); }

void Stream::SetPosition(int64_t timeUs) {
    std::lock_guard<std::mutex> lock(mutex_);
    positionUs_ = timeUs;
    if (manual_)
        runAtManual_ = platform::Now();
    else
        runAtReal_ = Clock::now();
    moveRequested_ = true;
    moveToUs_ = timeUs;
    if (sound_) sound_->Locate();
    wake_.notify_all();
}

void Stream::SetSound(std::unique_ptr<SoundRenderer> sound) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::swap(sound_, sound);
    if (sound_ && running_) sound_->Start();
    wake_.notify_all();
    lock.unlock();
    // The one replaced goes here: the thread feeds only under the lock.
    sound.reset();
}

Result Stream::GetEvent(EventCode& code, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (events_.empty() && timeoutMs > 0)
        done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !events_.empty(); });
    if (events_.empty()) return Result::Timeout;
    code = events_.front();
    events_.pop_front();
    return Result::Ok;
}

void Stream::Command(std::unique_lock<std::mutex>& lock, uint32_t now, bool step) {
    if (!manual_) return;
    manualNow_ = now;
    stepPending_ = step;
    ++commandSeq_;
    wake_.notify_all();
    done_.wait(lock, [this] { return idleSeq_ == commandSeq_ || quit_ || !manual_; });
}

void Stream::Settle(uint32_t now) {
    std::unique_lock<std::mutex> lock(mutex_);
    Command(lock, now, false);
}

void Stream::Step(uint32_t now) {
    std::unique_lock<std::mutex> lock(mutex_);
    Command(lock, now, true);
}

void Stream::Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!manual_) return;
    if (running_) {
        positionUs_ = StreamTimeUs();
        runAtReal_ = Clock::now();
    }
    manual_ = false;
    wake_.notify_all();
    done_.notify_all();
}

// ---- The thread ----

void Stream::Idle(std::unique_lock<std::mutex>& lock) {
    if (manual_) {
        idleSeq_ = commandSeq_;
        stepPending_ = false;
        done_.notify_all();
    }
    wake_.wait(lock);
}

void Stream::WaitUntil(std::unique_lock<std::mutex>& lock, int64_t dueUs) {
    if (manual_) {
        Idle(lock);
        return;
    }
    // At most a second at a time (or until the next feed): the time left is
    // measured again after each wait.
    const int64_t mostUs = sound_ ? std::chrono::microseconds(kFeedPeriod).count() : 1000000;
    const int64_t leftUs = std::clamp<int64_t>(SaturatingAdd(dueUs, -StreamTimeUs()), 0, mostUs);
    wake_.wait_for(lock, std::chrono::microseconds(leftUs));
}

void Stream::Rest(std::unique_lock<std::mutex>& lock) {
    if (!manual_ && running_ && sound_)
        wake_.wait_for(lock, kFeedPeriod);
    else
        Idle(lock);
}

void Stream::Main() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        // Driven by hand: nothing happens between the commands.
        if (manual_ && idleSeq_ == commandSeq_) {
            wake_.wait(lock);
            continue;
        }
        if (moveRequested_) {
            moveRequested_ = false;
            pictureReady_ = false;
            ended_ = false;
            completePosted_ = false;
            const int64_t to = moveToUs_;
            lock.unlock();
            MoveTo(to);
            lock.lock();
            continue;
        }
        if (!running_) {
            Idle(lock);
            continue;
        }
        // No move is waiting here, so the track holds no sound of an old place.
        if (sound_) sound_->Feed(StreamTimeUs());
        if (!pictureReady_ && !ended_) {
            const bool soundAhead = sound_ != nullptr;
            lock.unlock();
            const bool got = DecodeNextPicture(soundAhead);
            lock.lock();
            // A picture decoded before the stream was moved is dropped with the move.
            if (got) {
                pictureReady_ = true;
                pictureUs_ = decodedUs_;
            } else {
                ended_ = true;
                endUs_ = SaturatingAdd(latestPictureUs_, parts_.video->FrameDurationUs());
            }
            continue;
        }
        if (!pictureReady_ && completePosted_) {
            Rest(lock);
            continue;
        }
        const int64_t dueUs = pictureReady_ ? pictureUs_ : endUs_;
        if (!(manual_ && stepPending_) && StreamTimeUs() < dueUs) {
            WaitUntil(lock, dueUs);
            continue;
        }
        stepPending_ = false;
        if (pictureReady_) {
            rendering_ = true;
            const int64_t timeUs = pictureUs_;
            lock.unlock();
            Present(timeUs);
            lock.lock();
            rendering_ = false;
            pictureReady_ = false;
        } else {
            events_.push_back(EventCode::Complete);
            completePosted_ = true;
        }
        done_.notify_all();
    }
}

int64_t Stream::PictureTimeUs(const AVFrame* frame) const {
    const int64_t stamp = frame->best_effort_timestamp;
    const int64_t frameUs = parts_.video->FrameDurationUs();
    const int64_t next = SaturatingAdd(lastPictureUs_, frameUs);
    if (stamp == AV_NOPTS_VALUE || stamp > kLargestStamp || stamp < -kLargestStamp || videoStart_ > kLargestStamp ||
        videoStart_ < -kLargestStamp)
        return next;
    const int64_t us = av_rescale_q(stamp - videoStart_, parts_.file->VideoStream()->time_base, AVRational{1, 1000000});
    if (us == INT64_MIN) return next;
    return us > SaturatingAdd(lastPictureUs_, kLongestGapUs) ? next : us;
}

bool Stream::DecodeNextPicture(bool soundAhead) {
    VideoDecoder& video = *parts_.video;
    for (;;) {
        switch (video.Receive(frame_)) {
        case VideoDecoder::Output::Frame: {
            const int64_t us = PictureTimeUs(frame_);
            // Pictures before the place the stream moved to are decoded, not shown.
            if (SaturatingAdd(us, video.FrameDurationUs()) <= skipBeforeUs_) continue;
            lastPictureUs_ = us;
            latestPictureUs_ = std::max(latestPictureUs_, us);
            decodedUs_ = us;
            if (soundAhead) ReadSoundAhead(us);
            return true;
        }
        case VideoDecoder::Output::Ended: return false;
        case VideoDecoder::Output::NeedPacket:
            if (videoFlushed_) return false;
            break;
        }
        if (!keptPackets_.empty()) {
            AVPacket* kept = keptPackets_.front();
            keptPackets_.pop_front();
            keptBytes_ -= static_cast<size_t>(kept->size);
            video.Send(kept);
            av_packet_free(&kept);
            continue;
        }
        if (fileEnded_) {
            video.Send(nullptr);
            videoFlushed_ = true;
            continue;
        }
        ReadPacket(false);
    }
}

void Stream::ReadPacket(bool keepPictures) {
    if (!parts_.file->ReadPacket(packet_)) {
        fileEnded_ = true;
        // At the end, what the sound decoder still holds.
        if (parts_.audio) parts_.audio->Decode(nullptr);
        return;
    }
    if (packet_->stream_index != parts_.file->VideoStream()->index) {
        if (parts_.audio) parts_.audio->Decode(packet_);
    } else if (keepPictures || !keptPackets_.empty()) {
        // Kept in order for the video decoder, which takes them when it needs them.
        AVPacket* kept = av_packet_alloc();
        if (kept) {
            av_packet_move_ref(kept, packet_);
            keptBytes_ += static_cast<size_t>(kept->size);
            keptPackets_.push_back(kept);
        }
    } else {
        parts_.video->Send(packet_);
    }
    av_packet_unref(packet_);
}

void Stream::ReadSoundAhead(int64_t pictureUs) {
    if (!parts_.audio) return;
    const int64_t wanted = av_rescale(SaturatingAdd(pictureUs, kSoundAheadUs), kTrackRate, 1000000);
    while (!fileEnded_ && parts_.audio->DecodedEnd() < wanted && keptPackets_.size() < kMostKeptPackets &&
           keptBytes_ < kMostKeptBytes)
        ReadPacket(true);
}

void Stream::DropKeptPackets() {
    for (AVPacket* kept : keptPackets_) av_packet_free(&kept);
    keptPackets_.clear();
    keptBytes_ = 0;
}

void Stream::MoveTo(int64_t timeUs) {
    DropKeptPackets();
    const bool moved = parts_.file->Seek(timeUs);
    parts_.video->Flush();
    if (parts_.audio) parts_.audio->Flush();
    // A file that cannot be moved in ends here.
    fileEnded_ = !moved;
    videoFlushed_ = false;
    skipBeforeUs_ = timeUs;
    lastPictureUs_ = SaturatingAdd(timeUs, -parts_.video->FrameDurationUs());
    latestPictureUs_ = lastPictureUs_;
}

void Stream::Present(int64_t timeUs) {
    uint8_t* picture = picture_.data() + kPictureSlack;
    if (!parts_.video->Convert(frame_, picture)) return;
    const uint32_t bytes = parts_.video->Pitch() * static_cast<uint32_t>(parts_.video->Height());
    MediaSample sample(picture, bytes, timeUs);
    parts_.renderer->DoRenderSample(&sample);
}

}  // namespace platform::video
