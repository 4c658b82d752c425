/*
 * Opens an output, hands out buffers and ties both to one Mixer. The mixer is shared between the
 * device and its buffers, so a buffer can outlive the device. Initialize has to succeed before a
 * buffer can be made; new secondary buffers are entered in the mixer's live list, and the primary
 * buffer in a pointer of its own. Startup and Shutdown stand apart from this and count the users
 * of SDL's audio under their own mutex.
 */
#include "platform/audio/device.h"

#include "platform/audio/failures.h"
#include "platform/audio/mixer.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <new>

namespace platform::audio {

namespace {

std::mutex startupMutex;
int startups = 0;

// The derived fields must agree with the rest: 16-bit stereo at 44100 needs a blockAlign of 4 and
// 176400 bytes per second. This also keeps blockAlign above zero, which later divisions rely on.
bool IsPlayableFormat(const WaveFormat& format) {
    return format.formatTag == kFormatPcm && (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.samplesPerSec >= 1000 &&
           format.samplesPerSec <= 192000 && format.blockAlign == format.channels * format.bitsPerSample / 8 &&
           format.avgBytesPerSec == format.blockAlign * format.samplesPerSec;
}

// 8-bit PCM is unsigned with its middle at 0x80; 16-bit is signed, so its silence is 0.
uint8_t SilenceOf(const WaveFormat& format) { return format.bitsPerSample == 8 ? 0x80 : 0; }

}  // namespace

void Startup() {
    std::lock_guard lock(startupMutex);
    // Without SDL's audio the device falls back to the null output: no failure here.
    if (startups++ == 0) SDL_InitSubSystem(SDL_INIT_AUDIO);
}

void Shutdown() {
    std::lock_guard lock(startupMutex);
    if (startups == 0) return;
    // The subsystem is asked about first because its start may have failed, which Startup does not
    // report.
    if (--startups == 0 && SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int StartupCount() {
    std::lock_guard lock(startupMutex);
    return startups;
}

Result CreateDevice(Ref<Device>& out) {
    out.Reset();
    if (const Result failure = TakeInjectedFailure(Call::CreateDevice, nullptr); Failed(failure)) return failure;
    out = Ref<Device>::Adopt(new Device());
    return Result::Ok;
}

Device::Device() : mixer_(std::make_shared<Mixer>()) {}

Device::~Device() {
    {
        // A primary buffer that outlives the device can still call SetFormat, which uses the
        // mixer's sink under this mutex; clearing the pointer first keeps that call off the sink
        // being destroyed.
        std::lock_guard lock(mixer_->sinkMutex);
        mixer_->sink = nullptr;
    }
    // The output stops pulling before the buffers it mixed may go.
    sink_.reset();
}

Result Device::Initialize(const void* deviceId) {
    if (const Result failure = TakeInjectedFailure(Call::Initialize, this); Failed(failure)) return failure;
    if (deviceId) return Result::InvalidParam;
    if (initialized_) return Result::AlreadyInitialized;
    // The first sink that opens wins: a manual one, then SDL's, then the null output.
    std::unique_ptr<Sink> sink = AttachManualSink(mixer_);
    if (!sink) sink = OpenSdlSink(mixer_);
    if (!sink) sink = OpenNullSink(mixer_);
    std::lock_guard lock(mixer_->sinkMutex);
    sink_ = std::move(sink);
    mixer_->sink = sink_.get();
    initialized_ = true;
    return Result::Ok;
}

Result Device::SetCooperativeLevel(WindowHandle window, CooperativeLevel level) {
    if (const Result failure = TakeInjectedFailure(Call::SetCooperativeLevel, this); Failed(failure)) return failure;
    window_ = window;
    level_ = level;
    return Result::Ok;
}

Result Device::CreateSoundBuffer(const BufferDesc& desc, Ref<Buffer>& out) {
    out.Reset();
    if (const Result failure = TakeInjectedFailure(Call::CreateSoundBuffer, this); Failed(failure)) return failure;
    if (!initialized_) return Result::Uninitialized;
    if (desc.flags & flags::kPrimaryBuffer) {
        if (desc.bytes != 0 || desc.format) return Result::InvalidParam;
        // Looking and creating happen under one lock, so two threads cannot make two primaries. A
        // later request gets the existing buffer, and the flags it asks for are ignored.
        std::lock_guard lock(mixer_->mutex);
        if (mixer_->primary) {
            out = Ref<Buffer>::Share(mixer_->primary);
        } else {
            Buffer* primary = new Buffer(mixer_, true, desc.flags, mixer_->output,
                                         std::make_shared<std::vector<uint8_t>>());
            mixer_->primary = primary;
            out = Ref<Buffer>::Adopt(primary);
        }
        return Result::Ok;
    }
    if (!desc.format || !IsPlayableFormat(*desc.format)) return Result::BadFormat;
    if (desc.bytes == 0 || desc.bytes % desc.format->blockAlign != 0) return Result::InvalidParam;
    if (desc.bytes > kMaxBufferBytes) return Result::OutOfMemory;
    std::shared_ptr<std::vector<uint8_t>> data;
    try {
        data = std::make_shared<std::vector<uint8_t>>(desc.bytes, SilenceOf(*desc.format));
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    // Only the leading 16 bytes of a PCM record mean anything; its extra size is not read.
    WaveFormat format = *desc.format;
    format.extraSize = 0;
    Buffer* buffer = new Buffer(mixer_, false, desc.flags, format, std::move(data));
    std::lock_guard lock(mixer_->mutex);
    mixer_->live.push_back(buffer);
    ++mixer_->created;
    out = Ref<Buffer>::Adopt(buffer);
    return Result::Ok;
}

Result Device::DuplicateSoundBuffer(Buffer* source, Ref<Buffer>& out) {
    out.Reset();
    if (const Result failure = TakeInjectedFailure(Call::DuplicateSoundBuffer, this); Failed(failure)) return failure;
    if (!initialized_) return Result::Uninitialized;
    // A buffer of another device hangs on another mixer, whose state this device's mutex does not
    // guard.
    if (!source || source->primary_ || source->mixer_ != mixer_) return Result::InvalidParam;
    std::lock_guard lock(mixer_->mutex);
    Buffer* buffer = new Buffer(mixer_, false, source->flags_, source->format_, source->data_);
    // Volume and gain are copied together so that they stay in step; the play state keeps its
    // initial values, stopped at frame 0.
    buffer->volume_ = source->volume_;
    buffer->gain_ = source->gain_;
    mixer_->live.push_back(buffer);
    ++mixer_->created;
    out = Ref<Buffer>::Adopt(buffer);
    return Result::Ok;
}

OutputKind Device::Output() const { return sink_ ? sink_->Kind() : OutputKind::None; }

uint64_t Device::CreatedBuffers() const {
    std::lock_guard lock(mixer_->mutex);
    return mixer_->created;
}

size_t Device::LiveBuffers() const {
    std::lock_guard lock(mixer_->mutex);
    return mixer_->live.size();
}

void Device::SetTap(bool on) {
    std::lock_guard lock(mixer_->mutex);
    mixer_->tap = on;
}

}  // namespace platform::audio
