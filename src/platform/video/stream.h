// The streaming thread of a rendered graph: it reads the file, decodes and
// converts the pictures and hands each to the renderer at its presentation
// time; the sound track goes to the AudioTrack as it is decoded. The graph's
// control, position and event calls come here from the owner's thread.
//
// Stream time runs while the stream runs: Run starts it at the current
// position, Pause and Stop hold it there (Stop also waits until no picture is
// being handed over), SetPosition moves it. Times are read from the real clock,
// or, while the stream is driven by ManualStreaming, from the manual clock at
// the test's commands only: the thread then does nothing between them.
#pragma once

#include "platform/video/audio_decoder.h"
#include "platform/video/media_file.h"
#include "platform/video/renderer.h"
#include "platform/video/sound_renderer.h"
#include "platform/video/video_decoder.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVFrame;
struct AVPacket;

namespace platform::video {

class Stream {
public:
    struct Parts {
        std::unique_ptr<MediaFile> file;
        std::unique_ptr<VideoDecoder> video;
        std::unique_ptr<AudioDecoder> audio;  // may be null
        std::shared_ptr<BaseVideoRenderer> renderer;
    };
    // Starts the thread, stopped at the start of the movie. Throws
    // std::bad_alloc or std::system_error when it cannot be made.
    explicit Stream(Parts parts);
    // Ends the thread: after this the renderer is never called again.
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void Run();
    void Pause();
    void Stop();
    void SetPosition(int64_t timeUs);
    Result GetEvent(EventCode& code, uint32_t timeoutMs);
    // Plays the sound track through `sound` from now on; null: no more. The
    // one it replaces is stopped and gone when this returns, and the thread
    // never calls it again.
    void SetSound(std::unique_ptr<SoundRenderer> sound);

    // ---- ManualStreaming's commands (on the owner's thread) ----
    // Does everything due at the manual clock's `now` and returns once the thread waits again.
    void Settle(uint32_t now);
    // Presents the next picture (or reaches the end) whatever the clock.
    void Step(uint32_t now);
    // Goes on by the real clock from here.
    void Detach();

private:
    using Clock = std::chrono::steady_clock;

    void Main();
    // With the lock held: where the stream stands now.
    int64_t StreamTimeUs() const;
    // Waits for anything to change (manual: for the next command).
    void Idle(std::unique_lock<std::mutex>& lock);
    // Waits until stream time `dueUs`, or anything changes.
    void WaitUntil(std::unique_lock<std::mutex>& lock, int64_t dueUs);
    // Waits for anything to change; on the real clock, while the sound is
    // fed, no longer than until the next feed.
    void Rest(std::unique_lock<std::mutex>& lock);
    void Command(std::unique_lock<std::mutex>& lock, uint32_t now, bool step);
    // On the thread, without the lock. With `soundAhead`, packets are read on
    // (the pictures' kept for later) until the sound is decoded a little
    // beyond the picture, so that it is in the ring before it is due.
    bool DecodeNextPicture(bool soundAhead);
    void ReadPacket(bool keepPictures);
    void ReadSoundAhead(int64_t pictureUs);
    void DropKeptPackets();
    void MoveTo(int64_t timeUs);
    int64_t PictureTimeUs(const AVFrame* frame) const;
    void Present(int64_t timeUs);

    Parts parts_;
    const int64_t videoStart_;   // in the video stream's time base
    AVFrame* frame_ = nullptr;   // the next picture, once decoded
    AVPacket* packet_ = nullptr;
    std::vector<uint8_t> picture_;  // the converted picture, with room around it
    // The thread's own decoding state.
    bool fileEnded_ = false;
    bool videoFlushed_ = false;
    int64_t lastPictureUs_ = 0;    // the time of the picture before
    int64_t latestPictureUs_ = 0;  // the latest time of a picture since the last move
    int64_t decodedUs_ = 0;        // the time of the picture just decoded
    int64_t skipBeforeUs_ = 0;     // pictures that end before this are not shown
    std::deque<AVPacket*> keptPackets_;  // the video's, read ahead for the sound
    size_t keptBytes_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;   // to the thread
    std::condition_variable done_;   // to the owner
    bool quit_ = false;
    bool running_ = false;
    bool rendering_ = false;
    int64_t positionUs_ = 0;         // stream time when it last started or stopped
    Clock::time_point runAtReal_;
    uint32_t runAtManual_ = 0;
    bool moveRequested_ = false;
    int64_t moveToUs_ = 0;
    bool pictureReady_ = false;
    int64_t pictureUs_ = 0;
    bool ended_ = false;             // nothing more to present
    int64_t endUs_ = 0;              // when the last picture's time is over
    bool completePosted_ = false;
    std::deque<EventCode> events_;
    std::unique_ptr<SoundRenderer> sound_;  // the sound track's output, or null
    // Manual driving.
    bool manual_ = false;
    uint32_t manualNow_ = 0;
    uint64_t commandSeq_ = 0;
    uint64_t idleSeq_ = 0;
    bool stepPending_ = false;

    std::thread thread_;
};

}  // namespace platform::video
