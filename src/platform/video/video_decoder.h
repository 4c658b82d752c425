// The video stream's decoder (libavcodec, on the calling thread only) and the
// conversion of its pictures (libswscale) to what the renderer takes: rows of
// blue, green and red bytes, bottom row first, each row padded to 4 bytes.
#pragma once

#include "platform/video/types.h"

#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace platform::video {

// The largest side a picture may have.
constexpr int32_t kMaxPictureSide = 8192;

class VideoDecoder {
public:
    // NoVideo when the stream's codec cannot be decoded, BadSize when the
    // picture has no area or a side beyond kMaxPictureSide.
    static Result Open(AVStream* stream, std::unique_ptr<VideoDecoder>& out);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Bytes of one converted row.
    uint32_t Pitch() const { return (static_cast<uint32_t>(width_) * 3 + 3) & ~3u; }
    // How long one picture shows when the stream does not say (microseconds).
    int64_t FrameDurationUs() const { return frameDurationUs_; }

    // A packet of the stream (null: the stream ended, give out what is held).
    // Damaged packets are dropped.
    void Send(const AVPacket* packet);
    enum class Output { Frame, NeedPacket, Ended };
    Output Receive(AVFrame* frame);
    // Drops everything held (after the file was moved in).
    void Flush();

    // Writes the picture, scaled to Width() x Height() when its own size
    // differs, as Height() rows of Pitch() bytes. False when it cannot be converted.
    bool Convert(const AVFrame* frame, uint8_t* out);

private:
    VideoDecoder() = default;

    AVCodecContext* codec_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int64_t frameDurationUs_ = 40000;
};

}  // namespace platform::video
