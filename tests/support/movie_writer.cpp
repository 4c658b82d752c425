/*
 * Encodes pictures and optional mono sound, computed by callbacks, into a container file with the
 * FFmpeg libraries, and defines the colour and tone patterns the tests compare against. WriteMovie
 * runs a temporary Writer, which opens the muxer and encoders, writes the header, sends one
 * picture and one block of sound per index, flushes the encoders and writes the trailer. Both
 * encoders feed Drain, which passes their packets to the one muxer through one shared packet. The
 * first failing step stores its reason and ends the work with false.
 */
#include "support/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace testing_support {

namespace {

// The library's free functions take the address of the pointer to null it; here that clears only
// the deleter's own copy, which is enough because unique_ptr drops its pointer itself.
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct OutputFree {
    void operator()(AVFormatContext* f) const {
        // Freeing the context does not close its file, so the file is closed first, while pb can
        // still be reached.
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// The encoder's pixel format nearest to the pictures (lossless where it can be).
AVPixelFormat PickFormat(const AVCodec* codec) {
    // In order of preference: RGB layouts first, then full-resolution chroma, then 4:2:0, which
    // shares one chroma sample among four pixels.
    const AVPixelFormat preferred[] = {AV_PIX_FMT_BGR0, AV_PIX_FMT_BGRA, AV_PIX_FMT_RGB24, AV_PIX_FMT_YUV444P,
                                       AV_PIX_FMT_YUV420P};
    if (!codec->pix_fmts) return AV_PIX_FMT_YUV420P;
    // The wanted formats form the outer loop so that this order decides, not the encoder's. The
    // encoder's own list ends with AV_PIX_FMT_NONE.
    for (AVPixelFormat want : preferred)
        for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
            if (*f == want) return want;
    return codec->pix_fmts[0];
}

// Good for one Write: the streams, encoders and packet stay in the members until destruction,
// which also closes the file.
class Writer {
public:
    Writer(const MovieSpec& spec, std::string* why) : spec_(spec), why_(why) {}

    // The order matters: streams must exist before the header is written, and both encoders must
    // be flushed before the trailer. A failure after the file is created leaves a partial file
    // behind.
    bool Write(const std::string& path) {
        AVFormatContext* raw = nullptr;
        if (avformat_alloc_output_context2(&raw, nullptr, spec_.container.c_str(), path.c_str()) < 0 || !raw)
            return Fail("no muxer " + spec_.container);
        output_.reset(raw);
        if (spec_.video && !OpenVideo()) return false;
        if (spec_.soundRate > 0 && !OpenSound()) return false;
        // Created only after the encoders have opened, so an unknown codec name leaves no file.
        if (avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail("cannot create " + path);
        if (avformat_write_header(output_.get(), nullptr) < 0) return Fail("header");
        packet_.reset(av_packet_alloc());
        // Alternating picture and sound keeps their timestamps close together, so the interleaving
        // muxer has little to hold back.
        for (int32_t i = 0; i < spec_.frames; ++i) {
            if (spec_.video && !EncodePicture(i)) return false;
            if (sound_ && !EncodeSound(i)) return false;
        }
        // A null frame tells the encoder that its input has ended and brings out the packets it
        // still holds.
        if (video_ && !Drain(video_.get(), videoStream_, nullptr)) return false;
        if (sound_ && !Drain(sound_.get(), soundStream_, nullptr)) return false;
        if (av_write_trailer(output_.get()) < 0) return Fail("trailer");
        return true;
    }

private:
    // Returns false so that callers can record the reason and leave in one statement; a null why_
    // discards the reason.
    bool Fail(const std::string& reason) {
        if (why_) *why_ = reason;
        return false;
    }

    bool Open(AVCodecContext* context, const AVCodec* codec, AVStream*& stream) {
        // Must be set before avcodec_open2, because the encoder decides on opening whether its
        // headers go into extradata or into the packets. The parameters are copied after opening
        // so that they include that extradata.
        if (output_->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(context, codec, nullptr) < 0) return Fail(std::string("cannot open ") + codec->name);
        stream = avformat_new_stream(output_.get(), nullptr);
        if (!stream || avcodec_parameters_from_context(stream->codecpar, context) < 0) return Fail("stream");
        // Only a request: avformat_write_header may choose another time base, which is why Drain
        // converts every packet.
        stream->time_base = context->time_base;
        return true;
    }

    bool OpenVideo() {
        const AVCodec* codec = avcodec_find_encoder_by_name(spec_.codec.c_str());
        if (!codec) return Fail("no encoder " + spec_.codec);
        video_.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = video_.get();
        c->width = spec_.width;
        c->height = spec_.height;
        // One tick is one picture, so pts is simply the picture's index: at 10 a second, index 3
        // is shown at 0.3 s.
        c->time_base = AVRational{1, spec_.framesPerSecond};
        c->framerate = AVRational{spec_.framesPerSecond, 1};
        c->pix_fmt = PickFormat(codec);
        c->gop_size = 12;
        // Without B-frames, packets leave the encoder in display order.
        c->max_b_frames = 0;
        c->thread_count = 1;
        // Fine quantising: solid colours come back within a few steps.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // Quality is given in lambda units, so the quantiser 2 is multiplied by FF_QP2LAMBDA.
        c->global_quality = FF_QP2LAMBDA * 2;
        if (!Open(c, codec, videoStream_)) return false;
        picture_.reset(av_frame_alloc());
        picture_->format = c->pix_fmt;
        picture_->width = c->width;
        picture_->height = c->height;
        // Format and size must be set before this call, which works out the planes from them; 0
        // lets the library choose the alignment.
        if (av_frame_get_buffer(picture_.get(), 0) < 0) return Fail("picture");
        // Source and target sizes are equal, so this converts the pixel format without resizing.
        scaler_.reset(sws_getContext(c->width, c->height, AV_PIX_FMT_BGRA, c->width, c->height, c->pix_fmt,
                                     SWS_POINT, nullptr, nullptr, nullptr));
        if (!scaler_) return Fail("converter");
        return true;
    }

    bool OpenSound() {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (!codec) return Fail("no PCM encoder");
        sound_.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = sound_.get();
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        c->sample_rate = spec_.soundRate;
        av_channel_layout_default(&c->ch_layout, 1);
        // One tick is one sample, which lets EncodeSound use sample numbers as timestamps.
        c->time_base = AVRational{1, spec_.soundRate};
        return Open(c, codec, soundStream_);
    }

    bool EncodePicture(int32_t index) {
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame its own copy in that case, so that drawing does not alter it.
        if (av_frame_make_writable(picture_.get()) < 0) return Fail("picture");
        std::vector<uint32_t> bgra(static_cast<size_t>(spec_.width) * spec_.height);
        for (int32_t y = 0; y < spec_.height; ++y)
            for (int32_t x = 0; x < spec_.width; ++x)
                bgra[static_cast<size_t>(y) * spec_.width + x] = spec_.pixel ? spec_.pixel(index, x, y) : 0xFF000000u;
        // An A8R8G8B8 value lies in little-endian memory as B, G, R, A, which is the scaler's
        // source format.
        const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(bgra.data())};
        const int strides[1] = {spec_.width * 4};
        sws_scale(scaler_.get(), planes, strides, 0, spec_.height, picture_->data, picture_->linesize);
        picture_->pts = index;
        // With AV_CODEC_FLAG_QSCALE the quality accompanies each frame, so the context's value is
        // passed on here.
        picture_->quality = video_->global_quality;
        return Drain(video_.get(), videoStream_, picture_.get());
    }

    bool EncodeSound(int32_t index) {
        // One picture's worth of samples, the last block taking what rounding left.
        const int64_t first = static_cast<int64_t>(index) * spec_.soundRate / spec_.framesPerSecond;
        // Both ends come from the absolute index, so blocks meet without gaps and rounding never
        // accumulates: 22050 samples at 24 pictures a second give blocks of 918, 919, 919 and 919,
        // together 3675.
        const int64_t end = static_cast<int64_t>(index + 1) * spec_.soundRate / spec_.framesPerSecond;
        Frame block(av_frame_alloc());
        block->format = AV_SAMPLE_FMT_S16;
        block->sample_rate = spec_.soundRate;
        av_channel_layout_default(&block->ch_layout, 1);
        block->nb_samples = static_cast<int>(end - first);
        // With fewer samples than pictures a second some blocks are empty; they are skipped as a
        // success, before a buffer of no samples is requested.
        if (block->nb_samples <= 0) return true;
        if (av_frame_get_buffer(block.get(), 0) < 0) return Fail("sound block");
        auto* samples = reinterpret_cast<int16_t*>(block->data[0]);
        for (int64_t s = first; s < end; ++s) samples[s - first] = spec_.sound ? spec_.sound(s) : 0;
        block->pts = first;
        return Drain(sound_.get(), soundStream_, block.get());
    }

    // Sends a frame (null: the end) and writes every packet that comes out.
    bool Drain(AVCodecContext* c, AVStream* stream, const AVFrame* frame) {
        // The previous call emptied the encoder until it asked for input, so it can accept this
        // frame.
        if (avcodec_send_frame(c, frame) < 0) return Fail("encode");
        for (;;) {
            const int got = avcodec_receive_packet(c, packet_.get());
            // EAGAIN means the encoder wants another frame, EOF that the flush is complete; both
            // are normal ends.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return Fail("encode");
            // From encoder ticks to the muxer's: pts 3 at 1/10 s becomes 300 in a stream counting
            // milliseconds.
            av_packet_rescale_ts(packet_.get(), c->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves packet_ blank, ready for the next
            // receive, even when writing fails.
            if (av_interleaved_write_frame(output_.get(), packet_.get()) < 0) return Fail("write");
        }
    }

    // A reference, not a copy: the spec must outlive the Writer.
    const MovieSpec& spec_;
    std::string* why_;
    std::unique_ptr<AVFormatContext, OutputFree> output_;
    Codec video_;
    Codec sound_;
    // Both streams belong to output_ and are freed with it.
    AVStream* videoStream_ = nullptr;
    AVStream* soundStream_ = nullptr;
    Frame picture_;
    Packet packet_;
    std::unique_ptr<SwsContext, ScalerFree> scaler_;
};

}  // namespace

bool WriteMovie(const std::string& path, const MovieSpec& spec, std::string* why) {
    return Writer(spec, why).Write(path);
}

std::function<uint32_t(int32_t, int32_t, int32_t)> SolidFrames(std::vector<uint32_t> colours) {
    // The colours move into the closure, so it does not depend on the caller's vector. With two
    // colours frame 3 shows colours[1]; with none each frame is opaque black.
    return [colours = std::move(colours)](int32_t frame, int32_t, int32_t) {
        return colours.empty() ? 0xFF000000u : colours[static_cast<size_t>(frame) % colours.size()];
    };
}

std::vector<ColourMovie> ColourMovies() {
    // The height is captured by value because the returned function outlives this call. An odd
    // height rounds down: of 21 rows, 0 to 9 are coloured and 10 to 20 black.
    auto picture = [](int32_t height) {
        return [height](int32_t frame, int32_t, int32_t y) {
            return y < height / 2 ? kMovieColours[frame % kMovieFrames] : 0xFF000000u;
        };
    };
    // Four pictures of 10 a second, the sound one block a picture.
    MovieSpec avi;
    avi.container = "avi";
    avi.codec = "mpeg4";
    avi.width = 32;
    avi.height = 24;
    avi.framesPerSecond = kMovieFps;
    avi.frames = kMovieFrames;
    avi.pixel = picture(avi.height);
    MovieSpec mkv = avi;
    mkv.container = "matroska";
    mkv.codec = "ffv1";
    mkv.width = 31;
    mkv.height = 21;
    // The copied function would still split at the AVI's height, so it is rebuilt for this one.
    mkv.pixel = picture(mkv.height);
    mkv.soundRate = kToneRate;
    mkv.sound = ToneSample;
    return {{"colours.avi", avi, 12}, {"colours.mkv", mkv, 0}};
}

bool ColourNear(uint32_t a, uint32_t b, int32_t tolerance) {
    // Goes through all four bytes, alpha included. 0xFFFF0000 and 0xFFF80400 differ by 7 in red
    // and 4 in green, so they match at tolerance 12 but not at 5.
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t ca = static_cast<int32_t>((a >> shift) & 0xFF), cb = static_cast<int32_t>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

// Pictures 0 to 3 give 4000 to 16000. The result fits a 16-bit sample up to picture 7 (32000).
int32_t ToneAmplitude(int32_t picture) { return 4000 * (picture + 1); }

int16_t ToneSample(int64_t sample) {
    // Each picture spans 2205 samples: sample 2204 still belongs to picture 0, sample 2205 to
    // picture 1.
    const int32_t picture = static_cast<int32_t>(sample * kMovieFps / kToneRate);
    constexpr double kTwoPi = 6.283185307179586;
    const double phase = kTwoPi * 441.0 * static_cast<double>(sample) / kToneRate;
    return static_cast<int16_t>(std::lround(ToneAmplitude(picture) * std::sin(phase)));
}

}  // namespace testing_support
