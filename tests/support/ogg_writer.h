// Ogg Vorbis files encoded at test time, for the loader tests and the fuzzing
// seeds. Vorbis is lossy: compare a loader's output with a reference decode of
// the same file, never with the samples encoded. Free of GoogleTest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// `frames` sample frames of a tone (a different pitch in each channel).
std::string EncodeOggTone(int channels, long rate, long frames);

// Interleaved samples of -1.0 .. 1.0, `channels` to a frame.
std::string EncodeOggPcm(const std::vector<float>& samples, int channels, long rate);

// The whole file decoded by vorbisfile alone: 16-bit signed little-endian PCM.
std::string DecodeOggReference(const std::string& path);

}  // namespace testing_support
