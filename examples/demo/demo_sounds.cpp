// Writes the demo's sounds: a short falling "bounce" (WAV, played from memory)
// and a few bars of music (Ogg Vorbis, streamed), an arpeggio over a bass.
#include "support/ogg_writer.h"
#include "support/wav_writer.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

constexpr double kPi = 3.14159265358979323846;
constexpr long kMusicRate = 22050;
constexpr long kBounceRate = 22050;

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// 150 ms of a tone falling from 660 to 220 Hz, dying away; 16-bit mono.
std::string Bounce() {
    const long frames = kBounceRate * 15 / 100;
    std::string pcm;
    double phase = 0;
    for (long i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / frames;
        phase += 2 * kPi * (660.0 - 440.0 * t) / kBounceRate;
        const auto sample = static_cast<int16_t>(12000.0 * (1.0 - t) * (1.0 - t) * std::sin(phase));
        pcm += static_cast<char>(sample & 0xFF);
        pcm += static_cast<char>((sample >> 8) & 0xFF);
    }
    return PcmWav(kBounceRate, 16, 1, pcm);
}

// Four bars of eighth notes at 120 beats a minute, stereo: the arpeggio a
// little to the left, the bass a little to the right.
std::string Music() {
    const int chords[4][4] = {{0, 4, 7, 12}, {-3, 0, 4, 9}, {-7, -3, 0, 5}, {-5, -1, 2, 7}};  // A, F#m, D, E
    const long noteFrames = kMusicRate / 4;
    std::vector<float> samples;
    for (int bar = 0; bar < 4; ++bar) {
        for (int step = 0; step < 8; ++step) {
            const double lead = Note(chords[bar][step % 4] + (step >= 4 ? 12 : 0));
            const double bass = Note(chords[bar][0] - 24);
            for (long i = 0; i < noteFrames; ++i) {
                const double t = static_cast<double>(i) / kMusicRate;
                const double envelope = std::exp(-6.0 * t);
                const double a = 0.35 * envelope * std::sin(2 * kPi * lead * t);
                const double b = 0.25 * std::sin(2 * kPi * bass * (t + step * 0.25));
                samples.push_back(static_cast<float>(0.7 * a + 0.3 * b));
                samples.push_back(static_cast<float>(0.3 * a + 0.7 * b));
            }
        }
    }
    return EncodeOggPcm(samples, 2, kMusicRate);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demo_sounds <bounce.wav> <music.ogg>\n");
        return 2;
    }
    const std::string music = Music();
    if (music.empty() || !WriteFile(argv[1], Bounce()) || !WriteFile(argv[2], music)) {
        std::fprintf(stderr, "demo_sounds: cannot write the sounds\n");
        return 1;
    }
    return 0;
}
