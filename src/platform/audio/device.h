// The sound device: it opens the output (SDL's audio device, a null output paced
// in real time when none opens, or a test's manual sink), keeps the cooperative
// level, and makes the primary buffer, secondary buffers and their duplicates.
#pragma once

#include "platform/audio/buffer.h"
#include "platform/audio/ref.h"
#include "platform/audio/types.h"

#include <cstdint>
#include <memory>

namespace platform::audio {

class Mixer;
class Sink;

class Device : public RefCounted {
public:
    // Opens the output of the default device (`deviceId` must be null). Until
    // then no buffer can be made.
    Result Initialize(const void* deviceId = nullptr);
    // Any window, null included, is accepted and kept.
    Result SetCooperativeLevel(WindowHandle window, CooperativeLevel level);
    // The primary buffer (one per device: a second request shares it) or a new
    // secondary buffer of PCM 8 or 16 bits, one or two channels, 1000 to 192000
    // samples per second, whose size is a whole number of sample frames. New
    // bytes are silence.
    Result CreateSoundBuffer(const BufferDesc& desc, Ref<Buffer>& out);
    // A new secondary buffer over the source's bytes: stopped at 0, with the
    // source's volume, playing on its own.
    Result DuplicateSoundBuffer(Buffer* source, Ref<Buffer>& out);

    // Test hooks.
    OutputKind Output() const;
    WindowHandle Window() const { return window_; }
    CooperativeLevel Level() const { return level_; }
    uint64_t CreatedBuffers() const;  // secondary buffers made so far, duplicates included
    size_t LiveBuffers() const;       // secondary buffers alive now
    // Every buffer keeps the bytes the mixer consumes (Buffer::TakeTap).
    void SetTap(bool on);

private:
    friend Result CreateDevice(Ref<Device>& out);
    Device();
    ~Device() override;

    const std::shared_ptr<Mixer> mixer_;
    std::unique_ptr<Sink> sink_;
    bool initialized_ = false;
    WindowHandle window_ = nullptr;
    CooperativeLevel level_ = CooperativeLevel::Normal;
};

// Makes a device, not yet initialized.
Result CreateDevice(Ref<Device>& out);

// The audio service's brackets round the use of devices on a thread that
// opens them; Startup brings up SDL's audio, Shutdown lets it go when the
// last user is gone. Counted, so they nest.
void Startup();
void Shutdown();
int StartupCount();

}  // namespace platform::audio
