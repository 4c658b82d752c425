// Ogg Vorbis files encoded at test time, for the loader tests and the fuzzing
// seeds. Vorbis is lossy: compare a loader's output with a reference decode of
// the same file, never with the samples encoded. Free of GoogleTest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// How a tone is written: the stream's serial number, and a change made to the
// set-up header (codebooks, floors, residues, mappings, modes) before it is
// paged, for a file whose set-up a decoder may refuse.
struct OggToneForm {
    int serial = 1;
    void (*editSetup)(std::vector<unsigned char>& packet) = nullptr;
};

// `frames` sample frames of a tone (a different pitch in each channel).
std::string EncodeOggTone(int channels, long rate, long frames, const OggToneForm& form = {});

// Interleaved samples of -1.0 .. 1.0, `channels` to a frame.
std::string EncodeOggPcm(const std::vector<float>& samples, int channels, long rate, const OggToneForm& form = {});

// The whole file decoded by vorbisfile alone: 16-bit signed little-endian PCM.
std::string DecodeOggReference(const std::string& path);

}  // namespace testing_support
