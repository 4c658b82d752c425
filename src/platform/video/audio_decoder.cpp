/*
 * Decodes one audio stream and passes it to a track as blocks of interleaved 16-bit stereo at
 * kTrackRate. Each decoded frame goes through Configure, which keeps a resampler fitting the
 * frame's format, and then Convert, which resamples it and pushes the block with its position in
 * track frames. The first block takes its position from the stream's timestamps, and later ones
 * continue by counting the frames produced. Flush drops decoder and resampler state so that
 * positions are taken from timestamps again.
 */
#include "platform/video/audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <utility>
#include <vector>

namespace platform::video {

namespace {

constexpr int kMaxChannels = 64;
constexpr int kMaxRate = 1000000;
// A block longer than this is damaged data: it is not played.
constexpr int kMaxBlockFrames = 10 * static_cast<int>(kTrackRate);

// Layouts not in native order have no usable mask and compare as 0.
uint64_t MaskOf(const AVChannelLayout& layout) {
    return layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
}

}  // namespace

Result AudioDecoder::Open(AVStream* stream, int64_t originUs, std::shared_ptr<AudioTrack> track,
                          std::unique_ptr<AudioDecoder>& out) {
    // Cleared first, so a failed open leaves the caller with null; the half-built decoder frees
    // its own parts.
    out.reset();
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return Result::NoInterface;
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder());
    decoder->codec_ = avcodec_alloc_context3(codec);
    decoder->frame_ = av_frame_alloc();
    if (!decoder->codec_ || !decoder->frame_) return Result::OutOfMemory;
    if (avcodec_parameters_to_context(decoder->codec_, stream->codecpar) < 0) return Result::NoInterface;
    decoder->codec_->thread_count = 1;
    // Lets the decoder interpret the packets' timestamps, which count in the stream's time base.
    decoder->codec_->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder->codec_, codec, nullptr) < 0) return Result::NoInterface;
    // The stream is borrowed: Convert reads its time base, so it must outlive this decoder.
    decoder->stream_ = stream;
    decoder->originUs_ = originUs;
    decoder->track_ = std::move(track);
    out = std::move(decoder);
    return Result::Ok;
}

AudioDecoder::~AudioDecoder() {
    swr_free(&resampler_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
}

bool AudioDecoder::Configure(const AVFrame* frame) {
    const int channels = frame->ch_layout.nb_channels;
    if (channels < 1 || channels > kMaxChannels || frame->sample_rate < 1 || frame->sample_rate > kMaxRate ||
        frame->format < 0 || frame->format >= AV_SAMPLE_FMT_NB)
        return false;
    // An unchanged format keeps the resampler, and with it the samples it holds between frames.
    if (resampler_ && frame->format == inFormat_ && frame->sample_rate == inRate_ && channels == inChannels_ &&
        MaskOf(frame->ch_layout) == inLayoutMask_)
        return true;
    swr_free(&resampler_);
    // Marks the remembered format as void until a new resampler is ready.
    inFormat_ = -1;
    AVChannelLayout in{};
    // A stream may state only a channel count or an invalid layout; the usual layout for that
    // count is then assumed.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || !av_channel_layout_check(&frame->ch_layout))
        av_channel_layout_default(&in, channels);
    else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0)
        return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    bool made = swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, static_cast<int>(kTrackRate), &in,
                                    static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) >= 0;
    // A mono track sounds at its own level from both sides, as mono sounds
    // play everywhere else (the library would lower it by 3 dB).
    static const double kMonoToBothSides[kTrackChannels] = {1.0, 1.0};
    // A custom matrix has to be set before swr_init, which would otherwise build its own.
    if (made && channels == 1) made = swr_set_matrix(resampler_, kMonoToBothSides, 1) >= 0;
    made = made && swr_init(resampler_) >= 0;
    av_channel_layout_uninit(&in);
    if (!made) {
        swr_free(&resampler_);
        return false;
    }
    inFormat_ = frame->format;
    inRate_ = frame->sample_rate;
    inChannels_ = channels;
    inLayoutMask_ = MaskOf(frame->ch_layout);
    return true;
}

void AudioDecoder::Convert(const AVFrame* frame) {
    // A negative position means the place on the track is not known yet. A stamp of 2 s with an
    // origin of 500000 us gives 1.5 * kTrackRate; a frame without a stamp starts at 0.
    if (nextPosition_ < 0) {
        int64_t stamp = frame ? frame->best_effort_timestamp : AV_NOPTS_VALUE;
        int64_t position = 0;
        if (stamp != AV_NOPTS_VALUE)
            position = av_rescale_q(stamp, stream_->time_base, AVRational{1, static_cast<int>(kTrackRate)}) -
                       av_rescale(originUs_, kTrackRate, 1000000);
        nextPosition_ = position;
    }
    const int inFrames = frame ? frame->nb_samples : 0;
    // An upper bound that includes samples still held from earlier frames; the block is cut to the
    // true count after conversion.
    const int capacity = swr_get_out_samples(resampler_, inFrames);
    if (capacity <= 0 || capacity > kMaxBlockFrames) return;
    PcmBlock block;
    block.position = nextPosition_;
    block.samples.resize(static_cast<size_t>(capacity) * kTrackChannels);
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(block.samples.data())};
    // A null input makes the resampler give out what it still holds.
    const int got = swr_convert(resampler_, outPlanes, capacity,
                                frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inFrames);
    if (got <= 0) return;
    block.samples.resize(static_cast<size_t>(got) * kTrackChannels);
    // Counting output frames joins the blocks without gaps or overlaps from timestamp rounding.
    nextPosition_ += got;
    track_->Push(std::move(block));
}

void AudioDecoder::Decode(const AVPacket* packet) {
    // A null packet tells the decoder that the stream has ended, and the loop then collects its
    // delayed frames. After that it takes no more packets until Flush.
    avcodec_send_packet(codec_, packet);
    while (avcodec_receive_frame(codec_, frame_) == 0) {
        if (Configure(frame_)) Convert(frame_);
        av_frame_unref(frame_);
    }
    // At the end, what the resampler still holds.
    if (!packet && resampler_) Convert(nullptr);
}

void AudioDecoder::Flush() {
    avcodec_flush_buffers(codec_);
    if (resampler_) {
        // Closing and initialising again discards held samples but keeps the configuration. If
        // that fails, the resampler is freed and the next frame makes Configure build a new one.
        swr_close(resampler_);
        if (swr_init(resampler_) < 0) {
            swr_free(&resampler_);
            inFormat_ = -1;
        }
    }
    // The next frame is placed by its own timestamp instead of following the last block.
    nextPosition_ = -1;
    track_->Restart();
}

}  // namespace platform::video
