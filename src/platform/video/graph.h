// A graph of the shape the movie player builds: a renderer added under a
// name, a source for a file with its pin "Output", and Render, which connects
// that pin to the renderer (decoder and converter in between; the sound track,
// if any, to the graph's AudioTrack). Then the control (run, pause, stop),
// position (move in the stream) and event (end of the stream) parts drive it.
//
// Every part handed out keeps the graph alive; when the last goes, the
// streaming thread ends and the renderer is never called again. Calls are
// made from one thread (the owner's); the renderer is called on the streaming thread.
#pragma once

#include "platform/audio/buffer.h"
#include "platform/video/audio_track.h"
#include "platform/video/renderer.h"
#include "platform/video/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::video {

class Graph;
class MediaFile;
class SourceFilter;
class Stream;

class Pin {
public:
    SourceFilter& Source() const { return *source_; }

private:
    friend class SourceFilter;
    explicit Pin(SourceFilter* source) : source_(source) {}
    SourceFilter* source_;
};

class SourceFilter : public std::enable_shared_from_this<SourceFilter> {
public:
    ~SourceFilter();
    // The source's one pin is named "Output"; any other name is NotFound.
    Result FindPin(const std::string& id, std::shared_ptr<Pin>& out);
    const std::string& GetName() const { return name_; }

private:
    friend class Graph;
    SourceFilter(const Graph* graph, std::string name, std::unique_ptr<MediaFile> file);
    const Graph* graph_;
    std::string name_;
    std::unique_ptr<MediaFile> file_;  // handed to the stream by Render
    Pin output_;
};

class MediaControl {
public:
    // Run starts or goes on; Pause and Stop hold the stream where it is (both
    // return once no picture is being handed over). NotConnected before Render.
    Result Run();
    Result Pause();
    Result Stop();

private:
    friend class Graph;
    explicit MediaControl(Graph* graph) : graph_(graph) {}
    Graph* graph_;
};

class MediaPosition {
public:
    // Moves the stream to `seconds` from its start (0.0: to the start).
    Result SetCurrentPosition(double seconds);

private:
    friend class Graph;
    explicit MediaPosition(Graph* graph) : graph_(graph) {}
    Graph* graph_;
};

class MediaEvent {
public:
    // The oldest event, waiting at most `timeoutMs` (0: not at all); Timeout when there is none.
    Result GetEvent(EventCode& code, uint32_t timeoutMs);

private:
    friend class Graph;
    explicit MediaEvent(Graph* graph) : graph_(graph) {}
    Graph* graph_;
};

class Graph : public std::enable_shared_from_this<Graph> {
public:
    static Result Create(std::shared_ptr<Graph>& out);
    ~Graph();
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // The graph's renderer (one; a second is AlreadyConnected).
    Result AddFilter(std::shared_ptr<BaseVideoRenderer> renderer, const std::string& name);
    // A source reading `fileName`: NotFound for a missing file, NotAMovie for
    // one no demuxer knows.
    Result AddSourceFilter(const std::string& fileName, const std::string& name, std::shared_ptr<SourceFilter>& out);
    // Connects a source's pin to the renderer: the video is offered as RGB24
    // in a video-info format of its own size, bottom-up. NoVideo when the file
    // has no video that decodes, BadSize for a picture without area or too
    // large, TypeNotAccepted when the renderer refuses the type.
    Result Render(Pin* pin);

    Result QueryMediaControl(std::shared_ptr<MediaControl>& out);
    Result QueryMediaPosition(std::shared_ptr<MediaPosition>& out);
    Result QueryMediaEvent(std::shared_ptr<MediaEvent>& out);
    // The movie's sound, once rendered; NoInterface when it has none.
    Result QueryAudioTrack(std::shared_ptr<AudioTrack>& out);
    // Plays the sound track through `ring`, a secondary buffer of the audio
    // service in the track's format (16-bit PCM, kTrackChannels, kTrackRate)
    // that the graph loops and refills from its streaming thread, in step
    // with the pictures, while the graph runs. Null lets go of the ring: it is
    // stopped and never touched again once this returns. NotConnected before
    // Render, NoInterface for a movie without sound, InvalidArg for a ring of
    // another format or shorter than a quarter of a second.
    Result SetSoundOutput(platform::audio::Ref<platform::audio::Buffer> ring);

private:
    friend class MediaControl;
    friend class MediaPosition;
    friend class MediaEvent;
    Graph();

    std::shared_ptr<BaseVideoRenderer> renderer_;
    std::string rendererName_;
    std::vector<std::shared_ptr<SourceFilter>> sources_;
    std::shared_ptr<AudioTrack> audioTrack_;
    MediaControl control_{this};
    MediaPosition position_{this};
    MediaEvent event_{this};
    // Last: it goes first, so its thread ends before the renderer is let go.
    std::unique_ptr<Stream> stream_;
};

}  // namespace platform::video
