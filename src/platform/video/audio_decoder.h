// The sound stream's decoder (libavcodec) and resampler (libswresample): every
// decoded block becomes interleaved 16-bit stereo at the sound track's rate,
// placed by its time stamp, and goes into the movie's AudioTrack.
#pragma once

#include "platform/video/audio_track.h"
#include "platform/video/types.h"

#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;

namespace platform::video {

class AudioDecoder {
public:
    // `originUs`: the movie's start in the sound stream's terms (the video
    // stream's first time stamp), so that both tracks count from one point.
    // NoInterface when the sound cannot be decoded.
    static Result Open(AVStream* stream, int64_t originUs, std::shared_ptr<AudioTrack> track,
                       std::unique_ptr<AudioDecoder>& out);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Decodes a packet of the stream (null: the stream ended, give out what
    // is held) into the track.
    void Decode(const AVPacket* packet);
    // Drops what the decoder and resampler hold and empties the track (after
    // the file was moved in).
    void Flush();
    // Where the sound decoded so far ends, in sample frames of the track from
    // the movie's start; -1 before the first block since the start or a move.
    int64_t DecodedEnd() const { return nextPosition_; }

private:
    AudioDecoder() = default;
    bool Configure(const AVFrame* frame);
    void Convert(const AVFrame* frame);

    AVCodecContext* codec_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVStream* stream_ = nullptr;
    std::shared_ptr<AudioTrack> track_;
    AVFrame* frame_ = nullptr;
    int64_t originUs_ = 0;
    // The source format the resampler is set up for.
    int inFormat_ = -1;
    int inRate_ = 0;
    int inChannels_ = 0;
    uint64_t inLayoutMask_ = 0;
    // Where the next block starts; unknown (-1) until a block with a time stamp.
    int64_t nextPosition_ = -1;
};

}  // namespace platform::video
