// The base of video renderers: the graph negotiates the media type with the
// renderer when it is rendered (CheckMediaType, then SetMediaType once), and
// the streaming thread hands it every picture at its presentation time
// (DoRenderSample). A renderer never runs two of these calls at once.
#pragma once

#include "platform/video/types.h"

#include <cstdint>
#include <string>

namespace platform::video {

// One picture handed to a renderer: bytes in the media type it accepted.
class MediaSample {
public:
    MediaSample(uint8_t* data, uint32_t size, int64_t timeUs) : data_(data), size_(size), timeUs_(timeUs) {}

    Result GetPointer(uint8_t** out) const;
    uint32_t GetSize() const { return size_; }
    // The presentation time, microseconds from the start of the stream.
    int64_t GetTime() const { return timeUs_; }

private:
    uint8_t* data_;
    uint32_t size_;
    int64_t timeUs_;
};

class BaseVideoRenderer {
public:
    // Sets `result` to Ok; `name` may be null.
    BaseVideoRenderer(const ClassId& classId, const char* name, Result& result);
    virtual ~BaseVideoRenderer() = default;
    BaseVideoRenderer(const BaseVideoRenderer&) = delete;
    BaseVideoRenderer& operator=(const BaseVideoRenderer&) = delete;

    // Whether the renderer takes pictures of this type (Ok) or not (a failure).
    virtual Result CheckMediaType(const MediaType* type) = 0;
    // The type the pictures will have; called once, before the graph runs.
    virtual Result SetMediaType(const MediaType* type) = 0;
    // Shows one picture; called on the streaming thread.
    virtual Result DoRenderSample(MediaSample* sample) = 0;

    const ClassId& GetClassId() const { return classId_; }
    const std::string& GetName() const { return name_; }

private:
    ClassId classId_;
    std::string name_;
};

}  // namespace platform::video
