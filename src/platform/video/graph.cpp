/*
 * Builds a movie player from a source file and a renderer, then steers it. A source opens the
 * file; rendering its pin picks the streams, opens the decoders, settles the picture type with the
 * renderer and moves the file and decoders into one Stream. From then on the control, position,
 * event and sound calls work through that Stream, and before it exists they answer without it. The
 * renderer and the source must therefore be added first, and a graph renders once.
 */
#include "platform/video/graph.h"

#include "platform/video/audio_decoder.h"
#include "platform/video/media_file.h"
#include "platform/video/stream.h"
#include "platform/video/video_decoder.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <mutex>
#include <new>
#include <system_error>

namespace platform::video {

namespace {

// The libraries report every damaged packet on standard error; the engine
// reports what matters to it itself.
void QuietLibraries() {
    static std::once_flag once;
    // The log level belongs to the whole process, so setting it for the first graph serves later
    // ones too.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace

// ---- Source filter and pin ----

SourceFilter::SourceFilter(const Graph* graph, std::string name, std::unique_ptr<MediaFile> file)
    : graph_(graph), name_(std::move(name)), file_(std::move(file)), output_(this) {}

SourceFilter::~SourceFilter() = default;

Result SourceFilter::FindPin(const std::string& id, std::shared_ptr<Pin>& out) {
    out.reset();
    if (id != "Output") return Result::NotFound;
    // Shares the filter's ownership but points at its member, so a held pin keeps the whole filter
    // alive.
    out = std::shared_ptr<Pin>(shared_from_this(), &output_);
    return Result::Ok;
}

// ---- Control, position, events ----

Result MediaControl::Run() {
    if (!graph_->stream_) return Result::NotConnected;
    graph_->stream_->Run();
    return Result::Ok;
}

Result MediaControl::Pause() {
    if (!graph_->stream_) return Result::NotConnected;
    graph_->stream_->Pause();
    return Result::Ok;
}

Result MediaControl::Stop() {
    if (graph_->stream_) graph_->stream_->Stop();
    return Result::Ok;
}

Result MediaPosition::SetCurrentPosition(double seconds) {
    if (!graph_->stream_) return Result::NotConnected;
    // NaN and infinity are turned away before the conversion. The cap of 1e9 seconds gives at most
    // 1e15 microseconds, well inside int64_t; 2.5 becomes 2500000.
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > 1e9) return Result::InvalidArg;
    graph_->stream_->SetPosition(static_cast<int64_t>(std::llround(seconds * 1e6)));
    return Result::Ok;
}

Result MediaEvent::GetEvent(EventCode& code, uint32_t timeoutMs) {
    // Without a stream this returns at once, whatever the timeout.
    if (!graph_->stream_) return Result::Timeout;
    return graph_->stream_->GetEvent(code, timeoutMs);
}

// ---- Graph ----

Graph::Graph() = default;

Graph::~Graph() { stream_.reset(); }

Result Graph::Create(std::shared_ptr<Graph>& out) {
    QuietLibraries();
    try {
        out = std::shared_ptr<Graph>(new Graph());
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    return Result::Ok;
}

Result Graph::AddFilter(std::shared_ptr<BaseVideoRenderer> renderer, const std::string& name) {
    if (!renderer) return Result::Pointer;
    if (renderer_) return Result::AlreadyConnected;
    renderer_ = std::move(renderer);
    rendererName_ = name;
    return Result::Ok;
}

Result Graph::AddSourceFilter(const std::string& fileName, const std::string& name,
                              std::shared_ptr<SourceFilter>& out) {
    out.reset();
    std::unique_ptr<MediaFile> file;
    const Result opened = MediaFile::Open(fileName, file);
    if (Failed(opened)) return opened;
    try {
        auto source = std::shared_ptr<SourceFilter>(new SourceFilter(this, name, std::move(file)));
        sources_.push_back(source);
        out = std::move(source);
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    return Result::Ok;
}

Result Graph::Render(Pin* pin) {
    if (!pin) return Result::Pointer;
    SourceFilter& source = pin->Source();
    if (source.graph_ != this) return Result::InvalidArg;
    // One answer covers three cases: no renderer was added, the graph has already rendered, or
    // this source's file has been moved out.
    if (!renderer_ || stream_ || !source.file_) return Result::AlreadyConnected;

    MediaFile& file = *source.file_;
    // Has to come before the decoder: VideoStream() is null until the streams have been picked.
    if (const Result found = file.FindStreams(); Failed(found)) return found;
    std::unique_ptr<VideoDecoder> video;
    if (const Result opened = VideoDecoder::Open(file.VideoStream(), video); Failed(opened)) return opened;

    // The one type the graph offers: its converter makes RGB24 of any picture.
    MediaType type;
    type.majorType = MajorType::Video;
    type.subType = SubType::Rgb24;
    type.formatType = FormatType::VideoInfo;
    type.videoInfo.width = video->Width();
    type.videoInfo.height = video->Height();
    type.videoInfo.bitCount = 24;
    type.videoInfo.imageSize = video->Pitch() * static_cast<uint32_t>(video->Height());
    // Any refusal here becomes TypeNotAccepted, while a failure of SetMediaType goes to the caller
    // as it is.
    if (Failed(renderer_->CheckMediaType(&type))) return Result::TypeNotAccepted;
    if (const Result set = renderer_->SetMediaType(&type); Failed(set)) return set;

    // A sound track that does not decode leaves the movie silent.
    std::unique_ptr<AudioDecoder> audio;
    std::shared_ptr<AudioTrack> track;
    if (AVStream* sound = file.AudioStream()) {
        const AVStream* picture = file.VideoStream();
        // A start of 9000 in a time base of 1/90000 gives 100000 microseconds.
        const int64_t originUs = av_rescale_q(file.VideoStart(), picture->time_base, AVRational{1, 1000000});
        track = std::make_shared<AudioTrack>();
        // With the track dropped, QueryAudioTrack and a non-null SetSoundOutput answer
        // NoInterface.
        if (Failed(AudioDecoder::Open(sound, originUs, track, audio))) track.reset();
    }

    try {
        Stream::Parts parts{std::move(source.file_), std::move(video), std::move(audio), renderer_};
        stream_ = std::make_unique<Stream>(std::move(parts));
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    } catch (const std::system_error&) {
        return Result::Fail;
    }
    // Stored only once the stream exists, so a failed Render does not expose a track that nothing
    // fills.
    audioTrack_ = std::move(track);
    return Result::Ok;
}

Result Graph::QueryMediaControl(std::shared_ptr<MediaControl>& out) {
    // The part is a member of the graph, so the pointer shares the graph's own count; the next two
    // queries do the same.
    out = std::shared_ptr<MediaControl>(shared_from_this(), &control_);
    return Result::Ok;
}

Result Graph::QueryMediaPosition(std::shared_ptr<MediaPosition>& out) {
    out = std::shared_ptr<MediaPosition>(shared_from_this(), &position_);
    return Result::Ok;
}

Result Graph::QueryMediaEvent(std::shared_ptr<MediaEvent>& out) {
    out = std::shared_ptr<MediaEvent>(shared_from_this(), &event_);
    return Result::Ok;
}

Result Graph::QueryAudioTrack(std::shared_ptr<AudioTrack>& out) {
    out = audioTrack_;
    return out ? Result::Ok : Result::NoInterface;
}

Result Graph::SetSoundOutput(platform::audio::Ref<platform::audio::Buffer> ring) {
    if (!stream_) return Result::NotConnected;
    if (!ring) {
        stream_->SetSound(nullptr);
        return Result::Ok;
    }
    if (!audioTrack_) return Result::NoInterface;
    std::unique_ptr<SoundRenderer> sound;
    // A ring that is refused returns here, before SetSound, so the stream keeps the sound output
    // it had.
    if (const Result opened = SoundRenderer::Open(audioTrack_, std::move(ring), sound); Failed(opened)) return opened;
    stream_->SetSound(std::move(sound));
    return Result::Ok;
}

}  // namespace platform::video
