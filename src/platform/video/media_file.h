// A movie file opened for demuxing: libavformat reads it through the file
// service (separators and case resolved, local files only), and may open no
// other file or address on its own (playlists and references are refused).
#pragma once

#include "platform/fs/fs.h"
#include "platform/video/types.h"

#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace platform::video {

class MediaFile {
public:
    // NotFound when there is no such file (or it is a directory), NotAMovie
    // when no demuxer recognises it.
    static Result Open(const std::string& path, std::unique_ptr<MediaFile>& out);
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // Reads the streams' parameters and picks the video stream (NoVideo when
    // there is none) and the sound stream that goes with it, if any.
    Result FindStreams();
    AVStream* VideoStream() const;
    AVStream* AudioStream() const;  // null when the movie has no sound

    // The next packet of either stream (others are skipped); false at the end
    // of the file or on a read error.
    bool ReadPacket(AVPacket* packet);
    // Moves to the key frame at or before `timeUs` (microseconds from the start
    // of the video stream). False when the file cannot be moved in.
    bool Seek(int64_t timeUs);

    // The start of the video stream in its own time base (0 when unknown).
    int64_t VideoStart() const;

private:
    MediaFile() = default;

    fs::File file_;
    int64_t size_ = -1;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    int videoIndex_ = -1;
    int audioIndex_ = -1;

    static int Read(void* opaque, uint8_t* buffer, int size);
    static int64_t SeekFile(void* opaque, int64_t offset, int whence);
};

}  // namespace platform::video
