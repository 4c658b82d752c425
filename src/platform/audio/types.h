// The records, flags and result codes of the audio service: PCM formats as
// sound files store them, buffer descriptions, and what every call answers.
#pragma once

#include <cstdint>

namespace platform::audio {

// What every call answers: 0 on success, a negative code on failure, so that
// callers can pass the code on as a 32-bit error number.
enum class Result : int32_t {
    Ok = 0,
    InvalidParam = -1,        // an argument out of range (an offset past the end, a volume above 0)
    BadFormat = -2,           // a format the mixer cannot play
    OutOfMemory = -3,         // a buffer larger than the service holds
    NoDriver = -4,            // no output could be opened (only when a test says so)
    Uninitialized = -5,       // the device was not initialized
    AlreadyInitialized = -6,  // the device was initialized before
    ControlUnavailable = -7,  // the buffer was made without the control (volume)
    InvalidCall = -8,         // the call makes no sense for this buffer (a lock of the primary buffer)
    Generic = -9,             // a failure a test injected with no particular meaning
};

inline bool Failed(Result result) { return static_cast<int32_t>(result) < 0; }
inline int32_t Code(Result result) { return static_cast<int32_t>(result); }

// A PCM format record as sound files store it: 18 bytes, little-endian, no padding.
#pragma pack(push, 1)
struct WaveFormat {
    uint16_t formatTag;       // kFormatPcm for plain PCM
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;  // blockAlign x samplesPerSec for PCM
    uint16_t blockAlign;      // bytes of one sample frame (all channels)
    uint16_t bitsPerSample;
    uint16_t extraSize;       // bytes of extra format data after the record; ignored for PCM
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18, "stored as 18 bytes in sound files");

constexpr uint16_t kFormatPcm = 1;

// Buffer flags. Only the primary bit and the volume control change what the
// service does; the others are requests it always fulfils and keeps.
namespace flags {
constexpr uint32_t kPrimaryBuffer = 0x1;
constexpr uint32_t kLocSoftware = 0x8;
constexpr uint32_t kCtrlPan = 0x40;
constexpr uint32_t kCtrlVolume = 0x80;
constexpr uint32_t kCtrlPositionNotify = 0x100;
constexpr uint32_t kGetCurrentPosition2 = 0x10000;
}  // namespace flags

// What a buffer is made with. The primary buffer has no size and no format
// (its format is set afterwards); a secondary buffer has both.
struct BufferDesc {
    uint32_t flags = 0;
    uint32_t bytes = 0;
    const WaveFormat* format = nullptr;
};

// What a buffer was made with: its flags and, for a secondary buffer, its size.
struct BufferCaps {
    uint32_t flags = 0;
    uint32_t bytes = 0;  // 0 for the primary buffer
};

// How the device shares the output with other programs: kept, changes nothing.
enum class CooperativeLevel : uint32_t { Normal = 1, Priority = 2, Exclusive = 3, WritePrimary = 4 };

// Play flag: wrap at the end instead of stopping there.
constexpr uint32_t kPlayLooping = 0x1;

// Lock flag: start at the write cursor instead of the given offset.
constexpr uint32_t kLockFromWriteCursor = 0x1;

// Status bits.
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusLooping = 0x4;

// Volumes in hundredths of a decibel.
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kVolumeMin = -10000;  // silence

// The largest secondary buffer the service makes.
constexpr uint32_t kMaxBufferBytes = 512u << 20;

// Where a device's mixed sound goes.
enum class OutputKind { None, Sdl, Null, Manual };

// The opaque identity of the window the sound belongs to.
using WindowHandle = const void*;

}  // namespace platform::audio
