// The output of tests: while a ManualSink lives, a device that initializes
// sends its sound here, and nothing plays until the test renders frames. Every
// cursor then moves by exactly what was rendered.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::audio {

class ManualSink {
public:
    // `leadFrames`: how far the output claims to read ahead (the write cursor).
    explicit ManualSink(uint32_t leadFrames = 441);
    ~ManualSink();
    ManualSink(const ManualSink&) = delete;
    ManualSink& operator=(const ManualSink&) = delete;

    // Mixes `frames` output frames (interleaved 16-bit samples in the primary
    // buffer's format). Silence when no device is attached.
    std::vector<int16_t> Render(uint32_t frames);
    // Whether a device initialized its output here (and still lives).
    bool Attached() const;

    struct Link;

private:
    std::shared_ptr<Link> link_;
    ManualSink* outer_;
};

}  // namespace platform::audio
