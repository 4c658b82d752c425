// A movie that another project installs (scripts/install-deps installs it as
// test data) plays through the graph to its end: an MPEG program stream of
// a blue picture. A missing file fails the test.
#include "platform/clock/clock.h"
#include "support/picture_files.h"
#include "video_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace video_test;

TEST(VideoInstalledMovie, AnMpegProgramStreamPlaysToItsEnd) {
    const std::string path = "/usr/share/doc/python-pygame-doc/examples/data/blue.mpg";
    ASSERT_TRUE(testing_support::FileExists(path)) << "scripts/install-deps installs it as test data";
    platform::ManualClock clock{0};
    video::ManualStreaming streaming;
    BuiltGraph built = BuildGraph(path);
    ASSERT_EQ(built.result, video::Result::Ok);
    built.control->Run();
    bool completed = false;
    for (int step = 0; step < 1000 && !completed; ++step) {
        streaming.Step();
        completed = built.Completed();
    }
    ASSERT_TRUE(completed);
    // Its 24 pictures at 30 a second, each shown once, every pixel blue.
    const std::vector<Picture> pictures = built.renderer->Pictures();
    ASSERT_EQ(pictures.size(), 24u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        const Picture& p = pictures[i];
        ASSERT_EQ(p.width, 320);
        ASSERT_EQ(p.height, 240);
        EXPECT_NEAR(static_cast<double>(p.timeUs), i * 1e6 / 30, 1000.0);
        size_t notBlue = 0;
        for (uint32_t argb : p.argb) notBlue += (argb & 0xFF) < 0xF0 || ((argb >> 8) & 0xFF) > 0x10 || ((argb >> 16) & 0xFF) > 0x10;
        EXPECT_EQ(notBlue, 0u);
    }
}

}  // namespace
