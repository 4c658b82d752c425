/*
 * Lets a test pull mixed sound by hand. Constructing a ManualSink makes its link the active one,
 * AttachManualSink stores a device's mixer in that link, and Render draws frames from whichever
 * mixer the link holds. Scopes nest through outer_, so sinks must be destroyed in the reverse
 * order of their construction.
 */
#include "platform/audio/manual_sink.h"

#include "platform/audio/mixer.h"

#include <atomic>

namespace platform::audio {

// What a test's sink and the device's end of it share; either may go first.
struct ManualSink::Link {
    std::mutex mutex;
    std::shared_ptr<Mixer> mixer;
    uint32_t leadFrames = 0;
};

namespace {

std::mutex activeMutex;
ManualSink* active = nullptr;
std::shared_ptr<ManualSink::Link> activeLink;

// The device's end: detaches when the device goes.
class ManualSinkEnd : public Sink {
public:
    ManualSinkEnd(std::shared_ptr<ManualSink::Link> link, std::shared_ptr<Mixer> mixer)
        : link_(std::move(link)), mixer_(std::move(mixer)) {}
    ~ManualSinkEnd() override {
        std::lock_guard lock(link_->mutex);
        // Another device may have attached to the same link since; only the end whose mixer is
        // still there may clear it.
        if (link_->mixer == mixer_) link_->mixer.reset();
    }
    OutputKind Kind() const override { return OutputKind::Manual; }
    bool Reformat(const WaveFormat&) override { return true; }

private:
    const std::shared_ptr<ManualSink::Link> link_;
    const std::shared_ptr<Mixer> mixer_;
};

}  // namespace

ManualSink::ManualSink(uint32_t leadFrames) : link_(std::make_shared<Link>()) {
    link_->leadFrames = leadFrames;
    std::lock_guard lock(activeMutex);
    outer_ = active;
    active = this;
    activeLink = link_;
}

ManualSink::~ManualSink() {
    std::lock_guard lock(activeMutex);
    active = outer_;
    activeLink = outer_ ? outer_->link_ : nullptr;
}

std::vector<int16_t> ManualSink::Render(uint32_t frames) {
    std::shared_ptr<Mixer> mixer;
    {
        // Copying the pointer keeps the mixer alive through the mixing below, even if the device
        // detaches meanwhile.
        std::lock_guard lock(link_->mutex);
        mixer = link_->mixer;
    }
    // Without a mixer there is no format to ask, so the silence is stereo: 100 frames give 200
    // zeros.
    if (!mixer) return std::vector<int16_t>(static_cast<size_t>(frames) * 2, 0);
    uint16_t channels;
    {
        // Read in a scope of its own, because Mixer::Render locks this same non-recursive mutex.
        std::lock_guard lock(mixer->mutex);
        channels = mixer->output.channels;
    }
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    mixer->Render(out.data(), frames, channels);
    return out;
}

bool ManualSink::Attached() const {
    std::lock_guard lock(link_->mutex);
    return link_->mixer != nullptr;
}

std::unique_ptr<Sink> AttachManualSink(const std::shared_ptr<Mixer>& mixer) {
    std::shared_ptr<ManualSink::Link> link;
    {
        std::lock_guard lock(activeMutex);
        link = activeLink;
    }
    if (!link) return nullptr;
    std::lock_guard lock(link->mutex);
    link->mixer = mixer;
    {
        std::lock_guard mixerLock(mixer->mutex);
        mixer->leadFrames = link->leadFrames;
    }
    return std::make_unique<ManualSinkEnd>(link, mixer);
}

}  // namespace platform::audio
