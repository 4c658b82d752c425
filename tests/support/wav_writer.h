// RIFF/WAVE files for the sound tests and the fuzzing seeds, chunk by chunk,
// so a fixture shows the structure it tests. Free of GoogleTest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct WavChunk {
    std::string id;     // four characters
    std::string bytes;  // written as they are: no pad byte is added for an odd size
};

// "RIFF", the size, "WAVE", then the chunks in order.
std::string RiffWave(const std::vector<WavChunk>& chunks);

// A "fmt " chunk of a format record; `recordBytes` 16 leaves out the extra
// size, 18 writes it as 0, more appends zero bytes (an extensible header's length).
WavChunk FmtChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t recordBytes = 16,
                  uint16_t blockAlign = 0, uint32_t avgBytesPerSec = 0);

// The usual file: PCM "fmt " then "data".
std::string PcmWav(uint32_t rate, uint16_t bits, uint16_t channels, const std::string& pcm);

// Bytes that differ from place to place (a fixed pseudo-random sequence), so a
// copy from the wrong offset shows.
std::string NoiseBytes(size_t count, uint32_t seed = 1);

}  // namespace testing_support
