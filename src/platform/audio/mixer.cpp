/*
 * Sums the playing buffers into a stereo 32-bit accumulator and writes it out as saturated 16-bit
 * samples. Render holds the mutex for the whole pass: MixBuffer adds each buffer, frame for frame
 * when its rate equals the output's and by interpolation otherwise, and master gain and channel
 * layout are applied once at the end. Sample width and channel count are template parameters, so
 * the inner loops test no format; RunFor and ResampleFor pick the instance.
 */
#include "platform/audio/mixer.h"

#include "platform/audio/buffer.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {

namespace {

// Gains are fixed point with 15 fraction bits: 32768 leaves a sample as it is, and 16384 halves
// it, as (1000 * 16384) >> 15 is 500.
constexpr int32_t kUnityGain = 1 << 15;

inline int32_t Load16(const uint8_t* p) {
    int16_t value;
    // The samples sit in a byte array, so memcpy reads them without assuming alignment.
    std::memcpy(&value, p, sizeof value);
    return value;
}

// One sample of a channel as a 16-bit value.
template <int Bits>
inline int32_t SampleAt(const uint8_t* p) {
    // 8-bit PCM is unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    if constexpr (Bits == 8)
        return (static_cast<int32_t>(*p) - 128) * 256;
    else
        return Load16(p);
}

// Frame `index` as a left and right pair (a mono frame feeds both).
template <int Bits, int Channels>
inline void FrameAt(const uint8_t* bytes, uint32_t index, int32_t& left, int32_t& right) {
    constexpr uint32_t width = Bits / 8;
    const uint8_t* p = bytes + static_cast<size_t>(index) * width * Channels;
    left = SampleAt<Bits>(p);
    right = Channels == 2 ? SampleAt<Bits>(p + width) : left;
}

// Adds `count` frames at the buffer's own rate (one per output frame).
template <int Bits, int Channels>
void AddRun(const uint8_t* bytes, uint32_t first, uint32_t count, int32_t gain, int32_t* acc) {
    if constexpr (Bits == 16 && Channels == 2) {
        const uint8_t* p = bytes + static_cast<size_t>(first) * 4;
        const uint32_t samples = count * 2;
        if (gain == kUnityGain) {
            for (uint32_t k = 0; k < samples; ++k) acc[k] += Load16(p + 2 * k);
        } else {
            for (uint32_t k = 0; k < samples; ++k) acc[k] += (Load16(p + 2 * k) * gain) >> 15;
        }
    } else {
        for (uint32_t k = 0; k < count; ++k) {
            int32_t left, right;
            FrameAt<Bits, Channels>(bytes, first + k, left, right);
            acc[2 * k] += (left * gain) >> 15;
            acc[2 * k + 1] += (right * gain) >> 15;
        }
    }
}

// Adds `count` output frames of a buffer at `rate` frames per second to an
// output at `outRate`, interpolating linearly between neighbouring frames.
// `frame` and `phase` (in 1/outRate of a frame) move on exactly, with no drift.
// Answers the buffer frames passed; stops at the end unless `looping`, and
// then sets `ended`.
template <int Bits, int Channels>
uint64_t AddResampled(const uint8_t* bytes, uint32_t total, bool looping, uint32_t& frame, uint32_t& phase,
                      uint32_t rate, uint32_t outRate, uint32_t count, int32_t gain, int32_t* acc, bool& ended) {
    uint64_t passed = 0;
    for (uint32_t k = 0; k < count; ++k) {
        // The position between two frames as a 15-bit fraction: phase 22050 at outRate 44100 gives
        // 16384, half way. The shift needs 64 bits, since a phase of 131072 would already overflow
        // 32.
        const int32_t fraction = static_cast<int32_t>((static_cast<uint64_t>(phase) << 15) / outRate);
        int32_t left0, right0, left1, right1;
        FrameAt<Bits, Channels>(bytes, frame, left0, right0);
        // The last frame has no right neighbour: a looping buffer blends into its first frame so
        // the seam stays smooth, and any other holds its last value.
        if (frame + 1 < total)
            FrameAt<Bits, Channels>(bytes, frame + 1, left1, right1);
        else if (looping)
            FrameAt<Bits, Channels>(bytes, 0, left1, right1);
        else
            left1 = left0, right1 = right0;
        const int32_t left = left0 + (((left1 - left0) * fraction) >> 15);
        const int32_t right = right0 + (((right1 - right0) * fraction) >> 15);
        acc[2 * k] += (left * gain) >> 15;
        acc[2 * k + 1] += (right * gain) >> 15;

        // From 22050 to 44100 the phase goes 0, 22050, then 44100, which moves one frame on and
        // leaves 0, so each frame lasts two output frames.
        phase += rate;
        if (phase < outRate) continue;
        const uint32_t advance = phase / outRate;
        phase -= advance * outRate;
        const uint64_t next = static_cast<uint64_t>(frame) + advance;
        if (next < total) {
            frame = static_cast<uint32_t>(next);
            passed += advance;
            continue;
        }
        if (!looping) {
            // Counts only the frames up to the end, not the overshoot: at frame 99 of 100 an
            // advance of 2 adds 1. The position goes back to the start.
            passed += total - frame;
            frame = 0;
            phase = 0;
            ended = true;
            return passed;
        }
        // Here the full advance counts, across the wrap: frame 99 of 100 plus 3 lands on frame 2
        // and adds 3.
        passed += advance;
        frame = static_cast<uint32_t>(next % total);
    }
    return passed;
}

using RunFunction = void (*)(const uint8_t*, uint32_t, uint32_t, int32_t, int32_t*);
using ResampleFunction = uint64_t (*)(const uint8_t*, uint32_t, bool, uint32_t&, uint32_t&, uint32_t, uint32_t,
                                      uint32_t, int32_t, int32_t*, bool&);

RunFunction RunFor(const WaveFormat& format) {
    if (format.bitsPerSample == 8) return format.channels == 2 ? AddRun<8, 2> : AddRun<8, 1>;
    return format.channels == 2 ? AddRun<16, 2> : AddRun<16, 1>;
}

ResampleFunction ResampleFor(const WaveFormat& format) {
    if (format.bitsPerSample == 8) return format.channels == 2 ? AddResampled<8, 2> : AddResampled<8, 1>;
    return format.channels == 2 ? AddResampled<16, 2> : AddResampled<16, 1>;
}

inline int16_t Saturate(int32_t value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

}  // namespace

WaveFormat DefaultOutputFormat() { return {kFormatPcm, 2, 44100, 176400, 4, 16, 0}; }

// The derived fields must agree with the others: stereo at 44100 needs a blockAlign of 4 and
// 176400 bytes per second.
bool IsOutputFormat(const WaveFormat& format) {
    return format.formatTag == kFormatPcm && (format.channels == 1 || format.channels == 2) &&
           format.bitsPerSample == 16 && format.samplesPerSec >= 1000 && format.samplesPerSec <= 192000 &&
           format.blockAlign == format.channels * 2 &&
           format.avgBytesPerSec == format.blockAlign * format.samplesPerSec;
}

Mixer::Mixer() : output(DefaultOutputFormat()) {}

// Rounds up to a whole frame, so the lead is never understated: 441 output frames at 44100 are
// 220.5 frames at 22050, hence 221, or 442 bytes of 16-bit mono.
uint32_t Mixer::LeadBytes(const Buffer& buffer) const {
    const uint64_t frames =
        (static_cast<uint64_t>(leadFrames) * buffer.format_.samplesPerSec + output.samplesPerSec - 1) /
        output.samplesPerSec;
    return static_cast<uint32_t>(frames * buffer.format_.blockAlign);
}

void Mixer::Render(int16_t* out, uint32_t frames, uint32_t channels) {
    std::lock_guard lock(mutex);
    // Grows but never shrinks, so repeated pulls of one size allocate once. It is stereo even for
    // mono output.
    if (accumulator_.size() < static_cast<size_t>(frames) * 2) accumulator_.resize(static_cast<size_t>(frames) * 2);
    int32_t* acc = accumulator_.data();
    std::fill(acc, acc + static_cast<size_t>(frames) * 2, 0);

    for (size_t i = 0; i < playing.size();) {
        Buffer& buffer = *playing[i];
        // MixBuffer moves frame_, so the tap needs the position from before it.
        const uint32_t startFrame = buffer.frame_;
        const uint64_t consumed = MixBuffer(buffer, acc, frames);
        if (tap && consumed > 0) RecordTap(buffer, startFrame, consumed);
        if (buffer.playing_) {
            ++i;
        } else {
            // Erasing shifts the next buffer into slot i, so i stays put and no buffer is skipped.
            playing.erase(playing.begin() + static_cast<ptrdiff_t>(i));
        }
    }

    const int32_t master = primary ? primary->gain_ : kUnityGain;
    if (channels == 2) {
        const size_t samples = static_cast<size_t>(frames) * 2;
        if (master == kUnityGain) {
            for (size_t k = 0; k < samples; ++k) out[k] = Saturate(acc[k]);
        } else {
            // The master gain comes before saturation, so a loud sum can still fit: 40000 at gain
            // 16384 gives 20000 unclipped. The product is 64-bit because a sum of many buffers
            // times the gain can pass 32 bits.
            for (size_t k = 0; k < samples; ++k)
                out[k] = Saturate(static_cast<int32_t>((static_cast<int64_t>(acc[k]) * master) >> 15));
        }
    } else {
        for (uint32_t k = 0; k < frames; ++k) {
            const int64_t mono = (static_cast<int64_t>(acc[2 * k]) + acc[2 * k + 1]) / 2;
            out[k] = Saturate(static_cast<int32_t>((mono * master) >> 15));
        }
    }
}

uint64_t Mixer::MixBuffer(Buffer& buffer, int32_t* acc, uint32_t frames) {
    const WaveFormat& format = buffer.format_;
    const uint32_t total = buffer.Frames();
    // An empty buffer must leave here: looping at the same rate it would never use up `left`, and
    // resampling would divide by zero at the wrap.
    if (total == 0) {
        buffer.playing_ = false;
        return 0;
    }
    const uint8_t* bytes = buffer.data_->data();
    const int32_t gain = buffer.gain_;

    if (format.samplesPerSec == output.samplesPerSec) {
        const RunFunction run = RunFor(format);
        uint32_t index = buffer.frame_;
        uint64_t consumed = 0;
        uint32_t left = frames;
        while (left > 0) {
            // Mixes in runs up to the buffer's end: a looping buffer of 100 frames at frame 90,
            // asked for 30, gives 10, then 20, and stops at frame 20.
            const uint32_t count = std::min(left, total - index);
            // A silent buffer skips the sums, but its cursor still moves and it still ends on
            // time.
            if (gain != 0) run(bytes, index, count, gain, acc);
            acc += static_cast<size_t>(count) * 2;
            index += count;
            left -= count;
            consumed += count;
            if (index == total) {
                index = 0;
                if (!buffer.looping_) {
                    buffer.playing_ = false;
                    break;
                }
            }
        }
        buffer.frame_ = index;
        return consumed;
    }

    bool ended = false;
    const uint64_t consumed = ResampleFor(format)(bytes, total, buffer.looping_, buffer.frame_, buffer.phase_,
                                                  format.samplesPerSec, output.samplesPerSec, frames, gain, acc,
                                                  ended);
    if (ended) buffer.playing_ = false;
    return consumed;
}

// Appends the source bytes as stored, before gain and resampling, wrapping as the mixer did. With
// 400 bytes of data, frame 90 and a blockAlign of 4, 20 frames are copied as bytes 360 to 399,
// then 0 to 39.
void Mixer::RecordTap(Buffer& buffer, uint32_t startFrame, uint64_t frames) {
    const std::vector<uint8_t>& data = *buffer.data_;
    const size_t size = data.size();
    size_t at = static_cast<size_t>(startFrame) * buffer.format_.blockAlign;
    uint64_t left = frames * buffer.format_.blockAlign;
    while (left > 0) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(left, size - at));
        buffer.tap_.insert(buffer.tap_.end(), data.begin() + static_cast<ptrdiff_t>(at),
                           data.begin() + static_cast<ptrdiff_t>(at + count));
        left -= count;
        at = 0;
    }
}

}  // namespace platform::audio
