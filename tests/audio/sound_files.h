// The sound files of other projects that the tests read (installed as test data
// by scripts/install-deps), and a plain reading of a WAV file's data chunk to
// compare a loader with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace sound_files {

inline const std::string kAlsaSounds = "/usr/share/sounds/alsa/";
inline const std::string kThemeSounds = "/usr/share/sounds/freedesktop/stereo/";
inline const std::string kGameExamples = "/usr/share/doc/python-pygame-doc/examples/data/";

// The whole file; fails the calling test (never skips it) when it is missing.
inline std::string ReadInstalled(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << path << " is missing: scripts/install-deps installs it as test data";
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The bytes of the first "data" chunk, found by walking every chunk with its pad byte.
inline std::string DataChunkOf(const std::string& wav) {
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        const std::string id = wav.substr(at, 4);
        const uint32_t size = static_cast<uint8_t>(wav[at + 4]) | static_cast<uint8_t>(wav[at + 5]) << 8 |
                              static_cast<uint8_t>(wav[at + 6]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(wav[at + 7])) << 24;
        if (id == "data") return wav.substr(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

// Expects `action` to throw the audio library's exception with this message.
#define EXPECT_SOUND_FAILURE(action, text)                                  \
    do {                                                                    \
        bool thrown_ = false;                                               \
        try {                                                               \
            action;                                                         \
        } catch (const Zendro::Exception& failure) {                        \
            thrown_ = true;                                                 \
            EXPECT_EQ(failure.message, text);                               \
        }                                                                   \
        EXPECT_TRUE(thrown_) << "no exception, expected: " << (text);       \
    } while (0)

}  // namespace sound_files
