/*
 * Feeds libavformat from an already opened file through its own read and seek callbacks, and hands
 * out packets of at most two streams. Open sets up the I/O context, then the demuxer on top of it.
 * FindStreams must follow before packets are read or positions sought, because the chosen indexes
 * decide which packets pass and whose time base a seek uses.
 */
#include "platform/video/media_file.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace platform::video {

namespace {

constexpr int kIoBufferBytes = 64 * 1024;

// Demuxers that would open further files or addresses (playlists, references
// inside a container) get this instead: a movie is its one file.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

}  // namespace

int MediaFile::Read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<MediaFile*>(opaque);
    if (size <= 0) return 0;
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(size), self->file_.get());
    if (got > 0) return static_cast<int>(got);
    // fread gives 0 both at the end and on a failure; the error flag tells them apart.
    return std::ferror(self->file_.get()) ? AVERROR(EIO) : AVERROR_EOF;
}

int64_t MediaFile::SeekFile(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<MediaFile*>(opaque);
    // This asks for the size and must not move the position.
    if (whence & AVSEEK_SIZE) return self->size_;
    whence &= ~AVSEEK_FORCE;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    std::FILE* f = self->file_.get();
    // Clears an earlier read error, which would otherwise make a later end of file look like EIO
    // in Read.
    std::clearerr(f);
    if (fseeko(f, static_cast<off_t>(offset), whence) != 0) return AVERROR(errno);
    return static_cast<int64_t>(ftello(f));
}

Result MediaFile::Open(const std::string& path, std::unique_ptr<MediaFile>& out) {
    out.reset();
    const std::string resolved = fs::ResolvePath(path);
    std::unique_ptr<MediaFile> media(new MediaFile());
    media->file_ = fs::OpenForReading(resolved);
    if (!media->file_) return Result::NotFound;
    std::FILE* f = media->file_.get();
    if (fseeko(f, 0, SEEK_END) == 0) media->size_ = static_cast<int64_t>(ftello(f));
    if (fseeko(f, 0, SEEK_SET) != 0) return Result::NotFound;

    // Comes from FFmpeg's allocator because the library may free or replace the buffer. Until a
    // context owns it, it has to be freed by hand.
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (!buffer) return Result::OutOfMemory;
    media->io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, media.get(), &MediaFile::Read, nullptr,
                                    &MediaFile::SeekFile);
    if (!media->io_) {
        av_free(buffer);
        return Result::OutOfMemory;
    }
    media->format_ = avformat_alloc_context();
    if (!media->format_) return Result::OutOfMemory;
    // With pb set before opening, libavformat reads through the callbacks and does not open the
    // path itself.
    media->format_->pb = media->io_;
    media->format_->io_open = &RefuseOpen;
    // A failed open frees the context.
    if (avformat_open_input(&media->format_, resolved.c_str(), nullptr, nullptr) < 0) {
        media->format_ = nullptr;
        return Result::NotAMovie;
    }
    out = std::move(media);
    return Result::Ok;
}

MediaFile::~MediaFile() {
    // The demuxer still refers to the I/O context, so it closes first.
    if (format_) avformat_close_input(&format_);
    if (io_) {
        // Frees the context's current buffer, as the library may have replaced the one allocated
        // in Open.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

Result MediaFile::FindStreams() {
    // Parameters that stay unknown after probing show up as a failed decoder later.
    avformat_find_stream_info(format_, nullptr);
    videoIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex_ < 0) return Result::NoVideo;
    // A cover picture of a sound file is no movie.
    if (format_->streams[videoIndex_]->disposition & AV_DISPOSITION_ATTACHED_PIC) {
        videoIndex_ = -1;
        return Result::NoVideo;
    }
    audioIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
    // A failed search can return other negative codes; -1 stands for no sound.
    if (audioIndex_ < 0) audioIndex_ = -1;
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (static_cast<int>(i) != videoIndex_ && static_cast<int>(i) != audioIndex_)
            format_->streams[i]->discard = AVDISCARD_ALL;
    return Result::Ok;
}

AVStream* MediaFile::VideoStream() const { return videoIndex_ >= 0 ? format_->streams[videoIndex_] : nullptr; }

AVStream* MediaFile::AudioStream() const { return audioIndex_ >= 0 ? format_->streams[audioIndex_] : nullptr; }

int64_t MediaFile::VideoStart() const {
    const AVStream* video = VideoStream();
    return video && video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
}

bool MediaFile::ReadPacket(AVPacket* packet) {
    for (;;) {
        if (av_read_frame(format_, packet) < 0) return false;
        if (packet->stream_index == videoIndex_ || (audioIndex_ >= 0 && packet->stream_index == audioIndex_))
            return true;
        // A skipped packet's data is released before the next read reuses the packet.
        av_packet_unref(packet);
    }
}

bool MediaFile::Seek(int64_t timeUs) {
    const AVStream* video = VideoStream();
    if (!video) return false;
    // With a time base of 1/90000 and a start of 9000, 2 seconds become 180000 + 9000 = 189000.
    const int64_t target = av_rescale_q(timeUs, AVRational{1, 1000000}, video->time_base) + VideoStart();
    if (av_seek_frame(format_, videoIndex_, target, AVSEEK_FLAG_BACKWARD) >= 0) return true;
    // The second try has target as its upper bound, so it too asks for a place no later than that.
    return avformat_seek_file(format_, videoIndex_, INT64_MIN, target, target, 0) >= 0;
}

}  // namespace platform::video
