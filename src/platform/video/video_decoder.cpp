/*
 * Turns the packets of one video stream into bottom-up BGR pictures of a fixed size. Open prepares
 * the codec context and settles the output size and picture duration; after that packets go in
 * through Send, frames come out through Receive, and Convert scales each frame. Receive should be
 * called until it gives NeedPacket before the next Send, because libavcodec refuses packets while
 * its output is full and Send reports no refusal.
 */
#include "platform/video/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace platform::video {

namespace {

constexpr int64_t kDefaultFrameUs = 40000;
constexpr int64_t kLongestFrameUs = 10000000;

// Inverts a frame rate into microseconds; 0 means the rate is unset or its result lies outside 1
// to kLongestFrameUs. 30000/1001 gives 1000000 * 1001 / 30000, rounded to 33367.
int64_t DurationOf(AVRational rate) {
    if (rate.num <= 0 || rate.den <= 0) return 0;
    const int64_t us = av_rescale(1000000, rate.den, rate.num);
    return us > 0 && us <= kLongestFrameUs ? us : 0;
}

bool SideFits(int32_t side) { return side > 0 && side <= kMaxPictureSide; }

}  // namespace

Result VideoDecoder::Open(AVStream* stream, std::unique_ptr<VideoDecoder>& out) {
    out.reset();
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return Result::NoVideo;
    // Owned from here on, so each early return frees the context through the destructor, and out
    // stays null until every check has passed.
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder());
    decoder->codec_ = avcodec_alloc_context3(codec);
    if (!decoder->codec_) return Result::OutOfMemory;
    if (avcodec_parameters_to_context(decoder->codec_, stream->codecpar) < 0) return Result::NoVideo;
    // One thread: the streaming thread is the decoder's, and its cost is one core.
    decoder->codec_->thread_count = 1;
    decoder->codec_->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder->codec_, codec, nullptr) < 0) return Result::NoVideo;
    decoder->width_ = decoder->codec_->width;
    decoder->height_ = decoder->codec_->height;
    if (!SideFits(decoder->width_) || !SideFits(decoder->height_)) return Result::BadSize;
    int64_t duration = DurationOf(stream->avg_frame_rate);
    if (!duration) duration = DurationOf(stream->r_frame_rate);
    decoder->frameDurationUs_ = duration ? duration : kDefaultFrameUs;
    out = std::move(decoder);
    return Result::Ok;
}

VideoDecoder::~VideoDecoder() {
    sws_freeContext(scaler_);
    avcodec_free_context(&codec_);
}

void VideoDecoder::Send(const AVPacket* packet) {
    // A packet the decoder refuses (damaged data) is simply not shown.
    avcodec_send_packet(codec_, packet);
}

VideoDecoder::Output VideoDecoder::Receive(AVFrame* frame) {
    const int result = avcodec_receive_frame(codec_, frame);
    if (result == 0) return Output::Frame;
    if (result == AVERROR_EOF) return Output::Ended;
    return Output::NeedPacket;
}

void VideoDecoder::Flush() { avcodec_flush_buffers(codec_); }

bool VideoDecoder::Convert(const AVFrame* frame, uint8_t* out) {
    if (!SideFits(frame->width) || !SideFits(frame->height) || frame->format < 0) return false;
    // Keeps the scaler while the frame's size and format stay the same; otherwise the old one is
    // freed, so the result must replace scaler_.
    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   width_, height_, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    // The last row first: a negative stride turns the picture bottom-up.
    const int pitch = static_cast<int>(Pitch());
    // With 3 rows of 8 bytes, writing starts at byte 16 and the stride of -8 leads to bytes 8 and
    // 0.
    uint8_t* planes[4] = {out + static_cast<size_t>(height_ - 1) * Pitch(), nullptr, nullptr, nullptr};
    const int strides[4] = {-pitch, 0, 0, 0};
    return sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides) == height_;
}

}  // namespace platform::video
