// Damaged movies: the test movies cut short at many lengths and with bytes
// flipped either fail to build a graph or play to their end in a bounded
// number of pictures, their sound (where there is one) into a ring that the
// output plays; nothing crashes, hangs or reads out of bounds.
#include "audio_test_device.h"
#include "platform/clock/clock.h"
#include "support/byte_writer.h"
#include "support/movie_writer.h"
#include "support/temp_dir.h"
#include "video_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace video_test;
using namespace testing_support;

// More steps than any damaged copy of a four-picture movie can take.
constexpr int kStepLimit = 64;

class VideoDamagedFileTest : public audio_test::AudioDeviceTest, public ::testing::WithParamInterface<ColourMovie> {
protected:
    void SetUp() override {
        AudioDeviceTest::SetUp();
        ring = Make(audio_test::Pcm(44100, 16, 2), 44100 * 4);
    }

    // Plays the bytes as a movie to its end; false when it did not end.
    bool PlaysToItsEnd(const std::string& bytes) {
        const std::string path = dir.Write("damaged" + std::to_string(++count_) + "." + GetParam().spec.container,
                                           bytes);
        BuiltGraph built = BuildGraph(path);
        if (video::Failed(built.result)) return true;
        // NoInterface when the damage left no sound track.
        built.graph->SetSoundOutput(ring);
        built.control->Run();
        for (int i = 0; i < kStepLimit; ++i) {
            streaming.Step();
            sink.Render(video::kTrackRate / 10);
            if (built.Completed()) {
                // Once more from the start, as a looping movie goes on.
                built.control->Stop();
                built.position->SetCurrentPosition(0.0);
                built.control->Run();
                streaming.Step();
                return true;
            }
        }
        return false;
    }

    TempDir dir;
    platform::ManualClock clock{0};
    video::ManualStreaming streaming;
    platform::audio::Ref<platform::audio::Buffer> ring;
    int count_ = 0;
};

TEST_P(VideoDamagedFileTest, CutShortAtManyLengths) {
    const std::string whole = dir.Path() + "/" + GetParam().fileName;
    ASSERT_TRUE(WriteMovie(whole, GetParam().spec));
    const std::string bytes = LoadBytes(whole);
    ASSERT_GT(bytes.size(), 100u);
    const size_t stride = std::max<size_t>(1, bytes.size() / 80);
    for (size_t length = 0; length < bytes.size(); length += length < 64 ? 7 : stride)
        EXPECT_TRUE(PlaysToItsEnd(bytes.substr(0, length))) << "cut at " << length;
}

TEST_P(VideoDamagedFileTest, WithBytesFlipped) {
    const std::string whole = dir.Path() + "/" + GetParam().fileName;
    ASSERT_TRUE(WriteMovie(whole, GetParam().spec));
    const std::string bytes = LoadBytes(whole);
    std::mt19937 random(20240601);
    std::uniform_int_distribution<size_t> place(0, bytes.size() - 1);
    std::uniform_int_distribution<int> flips(1, 8), bits(1, 255);
    for (int variant = 0; variant < 150; ++variant) {
        std::string damaged = bytes;
        for (int n = flips(random); n > 0; --n) damaged[place(random)] ^= static_cast<char>(bits(random));
        EXPECT_TRUE(PlaysToItsEnd(damaged)) << "variant " << variant;
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoDamagedFileTest, ::testing::ValuesIn(ColourMovies()),
                         [](const auto& info) { return info.param.spec.container; });

}  // namespace
