// Movie files for the tests, the benchmarks and the demo, made with the
// encoders and muxers of the same libraries that play them: pictures given
// pixel by pixel, and optionally a mono sound track given sample by sample.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

struct MovieSpec {
    std::string container = "avi";  // a muxer: "avi", "matroska", ...
    std::string codec = "mpeg4";    // a video encoder: "mpeg4", "ffv1", ...
    int32_t width = 32;
    int32_t height = 24;
    int32_t framesPerSecond = 10;
    int32_t frames = 4;             // pictures (and the length of the sound track)
    bool video = true;              // false: a file with the sound track alone
    // Pixel (x, y) of picture `frame` as A8R8G8B8.
    std::function<uint32_t(int32_t frame, int32_t x, int32_t y)> pixel;
    // Sound: 16-bit mono samples at soundRate (0: no sound track), one packet
    // of samples per picture.
    int32_t soundRate = 0;
    std::function<int16_t(int64_t sample)> sound;
};

// Writes the movie; false (with the reason) when it cannot be made.
bool WriteMovie(const std::string& path, const MovieSpec& spec, std::string* why = nullptr);

// Pictures of one colour each, frame i in colours[i % size].
std::function<uint32_t(int32_t, int32_t, int32_t)> SolidFrames(std::vector<uint32_t> colours);

// The colours of the tests' movies: picture i shows kMovieColours[i] in its
// top half and black below, so that a picture upside down shows.
constexpr uint32_t kMovieColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
constexpr int32_t kMovieFrames = 4;
constexpr int32_t kMovieFps = 10;

struct ColourMovie {
    std::string fileName;
    MovieSpec spec;
    int32_t tolerance;  // how far a colour channel may come back from what was encoded
};
// Whether two A8R8G8B8 colours differ by at most `tolerance` in every channel
// (what a lossy codec brings back).
bool ColourNear(uint32_t a, uint32_t b, int32_t tolerance);

// Test names show the file.
inline void PrintTo(const ColourMovie& movie, std::ostream* out) { *out << movie.fileName; }

// The same four pictures in two containers and codecs: MPEG-4 in AVI (32 x 24,
// lossy) and FFV1 in Matroska (31 x 21: rows that need padding, lossless) with
// a sound track (ToneSample).
std::vector<ColourMovie> ColourMovies();

// The sound of the Matroska movie: a 441 Hz tone at 22050 samples a second
// whose amplitude steps up with each picture, 4000 x (picture + 1).
constexpr int32_t kToneRate = 22050;
int16_t ToneSample(int64_t sample);
int32_t ToneAmplitude(int32_t picture);

}  // namespace testing_support
