// The records and result codes of the video service: what a call answers, the
// media type a source offers its renderer, and the events a graph posts.
#pragma once

#include <cstdint>

namespace platform::video {

// What every call answers: 0 on success, a negative code on failure, so that
// callers can show the code as a 32-bit error number.
enum class Result : int32_t {
    Ok = 0,
    Fail = -1,             // a failure with no more particular reason
    Pointer = -2,          // a null argument where one is needed
    InvalidArg = -3,       // an argument of the wrong kind (a media type without a video format)
    Unexpected = -4,       // the call comes at a time it cannot be served (no texture to render into)
    NotFound = -5,         // no such file, pin or filter
    NotAMovie = -6,        // the file is no container the demuxers know
    NoVideo = -7,          // the file has no video stream that can be decoded
    BadSize = -8,          // the video's width or height is 0 or beyond what can be shown
    TypeNotAccepted = -9,  // the renderer refused the media type offered
    NotConnected = -10,    // the graph has not been rendered yet
    AlreadyConnected = -11,
    OutOfMemory = -12,
    Timeout = -13,         // no event within the time given
    NoInterface = -14,     // the graph has no such part (a sound track of a silent movie)
};

inline bool Failed(Result result) { return static_cast<int32_t>(result) < 0; }
inline uint32_t Code(Result result) { return static_cast<uint32_t>(result); }

enum class MajorType : uint32_t { None, Video, Audio };
enum class SubType : uint32_t { None, Rgb24, Rgb32 };
enum class FormatType : uint32_t { None, VideoInfo };

// The picture format of a video media type. A positive height means rows
// bottom-up (the first row in memory is the bottom row of the picture).
struct VideoInfoHeader {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t imageSize = 0;  // bytes of one picture: rows padded to 4 bytes
};

struct MediaType {
    MajorType majorType = MajorType::None;
    SubType subType = SubType::None;
    FormatType formatType = FormatType::None;
    VideoInfoHeader videoInfo;  // meaningful with FormatType::VideoInfo
};

// Events a graph posts for its owner to take.
enum class EventCode : uint32_t {
    Complete = 1,  // the stream reached its end (once per run through it)
};

// The class identity of a filter.
struct ClassId {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};

}  // namespace platform::video
