// Writes the demo's short movie: two seconds of colour bars sliding past a
// white ball that grows and shrinks, 160 x 120 at 25 pictures a second, with
// a soft chime of two notes, one each second, as MPEG-4 in an AVI file.
#include "support/movie_writer.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;
constexpr int32_t kFps = 25;
constexpr int32_t kFrames = 50;
constexpr int32_t kSoundRate = 22050;

uint32_t Pixel(int32_t frame, int32_t x, int32_t y) {
    static const uint32_t bars[] = {0xFFE0E0E0u, 0xFFE0E000u, 0xFF00E0E0u, 0xFF00E000u,
                                    0xFFE000E0u, 0xFFE00000u, 0xFF0000E0u, 0xFF202020u};
    const double radius = 20.0 + 12.0 * std::sin(frame * 6.283185307179586 / kFrames);
    const double dx = x - kWidth / 2.0, dy = y - kHeight / 2.0;
    if (dx * dx + dy * dy <= radius * radius) return 0xFFFFFFFFu;
    return bars[((x + frame * 4) / 20) % 8];
}

// A note that dies away over each second: 440 Hz, then 660 Hz.
int16_t Sound(int64_t sample) {
    const double t = static_cast<double>(sample) / kSoundRate;
    const double second = std::floor(t);
    const double pitch = static_cast<int64_t>(second) % 2 == 0 ? 440.0 : 660.0;
    const double since = t - second;
    return static_cast<int16_t>(3000.0 * std::exp(-5.0 * since) * std::sin(6.283185307179586 * pitch * since));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_movie <output.avi>\n");
        return 2;
    }
    testing_support::MovieSpec spec;
    spec.container = "avi";
    spec.codec = "mpeg4";
    spec.width = kWidth;
    spec.height = kHeight;
    spec.framesPerSecond = kFps;
    spec.frames = kFrames;
    spec.pixel = Pixel;
    spec.soundRate = kSoundRate;
    spec.sound = Sound;
    std::string why;
    if (!testing_support::WriteMovie(argv[1], spec, &why)) {
        std::fprintf(stderr, "demo_movie: cannot write %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    return 0;
}
