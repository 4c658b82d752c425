// Streamed animations: the description's sequence lists and start frame, the
// data file's header and 64-bit tables, each sequence texture holding its
// start frame scaled to 1024 x 1024, the stored values, and damaged
// descriptions and data files refused with a report and nothing kept.
#include "image_file_fixture.h"

#include "resources/stream_animation.h"
#include "support/plain_image_writer.h"
#include "support/stream_file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

namespace {

using image_test::ImageFileTest;
using image_test::ImageFileWithoutDeviceTest;
using image_test::Texel;
using namespace testing_support;

constexpr int32_t kLast = static_cast<int32_t>(kStreamTextureSide) - 1;

// The colour of one quadrant (0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right) of stored frame `frame`.
uint32_t QuadrantColour(int32_t frame, int32_t quadrant) {
    return 0xFF000000u | static_cast<uint32_t>(frame + 1) << 16 | static_cast<uint32_t>(quadrant + 1) << 8 | 0x40u;
}

// Stored frame `frame` as a 2 x 2 PNG, one colour a quadrant. Scaled to the
// whole texture, each corner texel shows its quadrant's colour whatever the
// filter: corners are never blended with another quadrant.
std::string QuadrantFrame(int32_t frame) {
    TestPicture picture = SolidPicture(2, 2, 0);
    for (int32_t q = 0; q < 4; ++q) picture.Set(q % 2, q / 2, QuadrantColour(frame, q));
    return EncodePng(picture);
}

std::vector<std::string> QuadrantFrames(int32_t count) {
    std::vector<std::string> frames;
    for (int32_t i = 0; i < count; ++i) frames.push_back(QuadrantFrame(i));
    return frames;
}

// The stored frame a texture shows, by its four corners; -1 when they are not
// the four quadrants of one frame of the first `count`.
int32_t ShownFrame(const TextureHolder& texture, int32_t count) {
    const std::array<uint32_t, 4> corners = {Texel(texture, 0, 0), Texel(texture, kLast, 0),
                                             Texel(texture, 0, kLast), Texel(texture, kLast, kLast)};
    for (int32_t frame = 0; frame < count; ++frame) {
        bool all = true;
        for (int32_t q = 0; q < 4; ++q) all = all && corners[q] == QuadrantColour(frame, q);
        if (all) return frame;
    }
    return -1;
}

class StreamAnimationTest : public ImageFileTest {
protected:
    StreamAnimationTest() { Game().searchPaths = {"../data/"}; }

    // A streamed animation as playStreamAni makes one: the game keeps it when
    // complete; an incomplete one is deleted here and null comes back.
    CStreamAnimation* Make(StreamAnimationParams p) {
        if (p.name.empty()) p.name = "door";
        if (p.descriptionName.empty()) p.descriptionName = "door.txt";
        auto* made = new CStreamAnimation(p);
        if (made->IsComplete()) return made;
        delete made;
        return nullptr;
    }
};

// The console's text after one fatal report.
std::string Report(const char* text) { return text + std::string("\nPress ENTER to close application!\n"); }

TEST_F(StreamAnimationTest, EachSequenceShowsTheStartEntryOfItsFrameList) {
    Write("frames.dat", EncodeStreamData(QuadrantFrames(5)));
    struct Case {
        const char* lineEnd;
        int32_t startFrame;
    };
    // Two sequences of three frames: lines 4 to 6 list sequence 0, lines 7 to 9 sequence 1.
    const std::vector<std::vector<int32_t>> lists = {{4, 2, 0}, {1, 3, 4}};
    for (const Case c : {Case{"\n", 0}, Case{"\r\n", 1}, Case{"\n", 2}, Case{"\r\n", 0}}) {
        SCOPED_TRACE(testing::Message() << "start " << c.startFrame << (c.lineEnd[0] == '\r' ? " CR LF" : " LF"));
        ClearLog();
        Write("door.txt", StreamDescription("frames.dat;  the frames of the door", 2, 3, {4, 2, 0, 1, 3, 4},
                                            c.lineEnd));
        CStreamAnimation* a = Make({.startFrame = c.startFrame});
        ASSERT_NE(a, nullptr) << Log();
        EXPECT_EQ(a->dataFileName, "frames.dat");  // the comment after ';' is dropped
        EXPECT_EQ(a->sequenceCount, 2);
        EXPECT_EQ(a->framesPerSequence, 3);
        ASSERT_EQ(a->sequences.size(), 2u);
        for (size_t s = 0; s < 2; ++s) {
            const CStreamAnimation::Sequence& sequence = a->sequences[s];
            EXPECT_EQ(sequence.frames, lists[s]);
            EXPECT_EQ(sequence.position, c.startFrame);
            const platform::gfx::SurfaceDesc desc = image_test::TextureDesc(*sequence.texture);
            EXPECT_EQ(desc.width, kStreamTextureSide);
            EXPECT_EQ(desc.height, kStreamTextureSide);
            EXPECT_EQ(desc.format, platform::gfx::Format::A8R8G8B8);
            EXPECT_EQ(ShownFrame(*sequence.texture, 5), lists[s][static_cast<size_t>(c.startFrame)]);
        }
        EXPECT_EQ(Game().streamAnimations.back(), a);
        EXPECT_EQ(Log(), "");
    }
    EXPECT_EQ(Game().streamAnimations.size(), 4u);
}

TEST_F(StreamAnimationTest, APictureOfTheTextureSizeIsCopiedTexelForTexel) {
    TestPicture picture = SolidPicture(kLast + 1, kLast + 1, 0);
    for (int32_t y = 0; y <= kLast; ++y)
        for (int32_t x = 0; x <= kLast; ++x)
            picture.Set(x, y, 0xFF000000u | static_cast<uint32_t>(x) << 12 | static_cast<uint32_t>(y));  // unique
    Write("frames.dat", EncodeStreamData({QuadrantFrame(0), EncodePng(picture)}));
    Write("door.txt", StreamDescription("frames.dat;", 1, 1, {1}));
    CStreamAnimation* a = Make({});
    ASSERT_NE(a, nullptr) << Log();
    std::vector<uint32_t> texels(picture.pixels.size());
    ASSERT_TRUE(a->sequences[0].texture->texture->Level(0)->ReadArgb(
        platform::gfx::Rect{0, 0, kLast + 1, kLast + 1}, texels.data(), kStreamTextureSide));
    EXPECT_TRUE(texels == picture.pixels);
}

TEST_F(StreamAnimationTest, TheDataFileTablesAreReadFromTheirOwnPositions) {
    // Written byte by byte: header values 7 and 9, two frames stored in the
    // opposite order to their numbers, so only the tables tell them apart.
    const std::string first = QuadrantFrame(0);
    const std::string second = QuadrantFrame(1);
    const uint8_t table[] = {
        0x11, 0x22, 0x33, 0x44,  // not used
        7, 0, 0, 0,              // header value
        9, 0, 0, 0,              // header value
        2, 0, 0, 0,              // N
        0, 0, 0, 0, 0, 0, 0, 0,  // offset of frame 0, filled in below
        40, 0, 0, 0, 0, 0, 0, 0, // offset of frame 1: right after the tables
        0, 0, 0, 0,              // size of frame 0, filled in below
        0, 0, 0, 0,              // size of frame 1, filled in below
    };
    std::string bytes(reinterpret_cast<const char*>(table), sizeof table);
    ASSERT_EQ(bytes.size(), 40u);
    const uint32_t firstOffset = static_cast<uint32_t>(40 + second.size());
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<char>(firstOffset >> (8 * i));
        bytes[32 + i] = static_cast<char>(first.size() >> (8 * i));
        bytes[36 + i] = static_cast<char>(second.size() >> (8 * i));
    }
    Write("frames.dat", bytes + second + first);
    Write("door.txt", StreamDescription("frames.dat;", 2, 1, {1, 0}));
    CStreamAnimation* a = Make({});
    ASSERT_NE(a, nullptr) << Log();
    EXPECT_EQ(a->headerValues[0], 7);
    EXPECT_EQ(a->headerValues[1], 9);
    EXPECT_EQ(a->storedFrameCount, 2);
    EXPECT_EQ(a->frameOffsets, (std::vector<int64_t>{firstOffset, 40}));
    EXPECT_EQ(ShownFrame(*a->sequences[0].texture, 2), 1);
    EXPECT_EQ(ShownFrame(*a->sequences[1].texture, 2), 0);
}

TEST_F(StreamAnimationTest, FramesBeyondFourGibibytesAreReadAtTheirOwnOffset) {
    // A sparse data file: frame 0 just past 5 GiB, frame 1 right after the tables.
    constexpr int64_t kFarOffset = (int64_t{5} << 30) + 3;
    const std::string far = QuadrantFrame(0);
    const std::string near = QuadrantFrame(1);
    const std::string tables =
        EncodeStreamTables({kFarOffset, 40}, {static_cast<int32_t>(far.size()), static_cast<int32_t>(near.size())});
    const std::string path = Write("frames.dat", tables + near);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    struct stat info {};
    const bool written = ::ftruncate(fd, kFarOffset) == 0 &&
                         ::pwrite(fd, far.data(), far.size(), kFarOffset) == static_cast<ssize_t>(far.size()) &&
                         ::fstat(fd, &info) == 0;
    ::close(fd);
    // Where holes are not kept (or files stop at 4 GiB), the file is not left taking the space.
    if (!written || int64_t{info.st_blocks} * 512 > (int64_t{1} << 24)) {
        ::unlink(path.c_str());
        GTEST_SKIP() << "this file system keeps no sparse file beyond 4 GiB";
    }

    Write("door.txt", StreamDescription("frames.dat;", 2, 1, {0, 1}));
    CStreamAnimation* a = Make({});
    ASSERT_NE(a, nullptr) << Log();
    EXPECT_EQ(a->frameOffsets[0], kFarOffset);
    EXPECT_EQ(ShownFrame(*a->sequences[0].texture, 2), 0);
    EXPECT_EQ(ShownFrame(*a->sequences[1].texture, 2), 1);
}

TEST_F(StreamAnimationTest, StoresItsArgumentsAndTheClock) {
    Write("frames.dat", EncodeStreamData(QuadrantFrames(2)));
    Write("door.txt", StreamDescription("frames.dat;", 1, 2, {1, 0}));
    Game().frameTime = 123456;
    CStreamAnimation* a = Make({.wait = true, .loops = 3, .visible = true, .firstFrame = 10, .lastFrame = 5,
                                .subLayer = 2, .startX = 11, .startY = 12, .endX = 13, .endY = 14, .speed = 50.0f,
                                .fps = 25.0f, .startFrame = 1, .stepFactor = 0.5f});
    ASSERT_NE(a, nullptr) << Log();
    EXPECT_EQ(a->name, "door");
    EXPECT_EQ(a->loops, 3);
    EXPECT_TRUE(a->wait);
    EXPECT_TRUE(a->visible);
    EXPECT_EQ(a->startFrameCopy, 1);
    EXPECT_EQ(a->currentFrame, 1);
    EXPECT_EQ(a->firstFrame, 10);
    EXPECT_EQ(a->lastFrame, 5);
    EXPECT_EQ(a->forward, 0);
    EXPECT_FALSE(a->flag);
    EXPECT_EQ(a->msPerFrame, 40.0f);
    EXPECT_EQ(a->stepFactor, 0.5f);
    EXPECT_EQ(a->startTime, 123456u);
    EXPECT_EQ(a->x, 11);
    EXPECT_EQ(a->startX, 11);
    EXPECT_EQ(a->y, 12);
    EXPECT_EQ(a->startY, 12);
    EXPECT_EQ(a->endX, 13);
    EXPECT_EQ(a->endY, 14);
    EXPECT_EQ(a->speed, 50.0f);
    EXPECT_EQ(ShownFrame(*a->sequences[0].texture, 2), 0);

    // Forward unless the last frame lies below the first.
    EXPECT_EQ(Make({.firstFrame = 5, .lastFrame = 5, .fps = 1.0f})->forward, 1);
    EXPECT_EQ(Make({.firstFrame = 5, .lastFrame = 6, .fps = 1.0f})->forward, 1);
}

TEST_F(StreamAnimationTest, NoSequencesMakeNoTextureAndNeedNoData) {
    ClearLog();
    Write("door.txt", StreamDescription("nowhere.dat;", 0, 0, {}));
    CStreamAnimation* a = Make({.startFrame = 5});
    ASSERT_NE(a, nullptr) << Log();
    EXPECT_TRUE(a->sequences.empty());
    EXPECT_FALSE(a->dataFile);  // found nowhere: no message, no table
    EXPECT_EQ(a->storedFrameCount, 0);
    EXPECT_EQ(Log(), "");
}

// One damaged description or data file: what is written, and the report.
struct DamagedCase {
    const char* what;
    std::string description;
    std::string data;  // frames.dat; not written when empty
    int32_t startFrame;
    const char* report;
};

TEST_F(StreamAnimationTest, DamagedFilesAreRefusedWithAReport) {
    const std::string good = EncodeStreamData(QuadrantFrames(5));
    const std::string two = StreamDescription("frames.dat;", 2, 3, {4, 2, 0, 1, 3, 4});
    const int32_t frameSize = static_cast<int32_t>(QuadrantFrame(0).size());
    // A data file of one frame whose table entry is given.
    auto oneFrame = [&](int64_t offset, int32_t size) {
        return EncodeStreamTables({offset}, {size}) + QuadrantFrame(0);
    };
    const std::string oneList = StreamDescription("frames.dat;", 1, 1, {0});
    const std::vector<DamagedCase> cases = {
        {"a missing count", "frames.dat;\n;\n3;\n", good, 0,
         "CStreamAnimation:: door Bad counts in door.txt: -100 sequences of 3 frames\n"},
        {"a missing line", "frames.dat;\n2;\n", good, 0,
         "CStreamAnimation:: door Bad counts in door.txt: 2 sequences of -100 frames\n"},
        {"a negative count", StreamDescription("frames.dat;", 2, -4, {}), good, 0,
         "CStreamAnimation:: door Bad counts in door.txt: 2 sequences of -4 frames\n"},
        {"fewer frame numbers than the counts", StreamDescription("frames.dat;", 2, 3, {4, 2, 0, 1}), good, 0,
         "CStreamAnimation:: door door.txt ends before its 2 sequences of 3 frames\n"},
        {"counts far beyond the lines", StreamDescription("frames.dat;", 2147483647, 1, {0}), good, 0,
         "CStreamAnimation:: door door.txt ends before its 2147483647 sequences of 1 frames\n"},
        {"a start frame past the list", two, good, 3,
         "CStreamAnimation:: door Start frame 3 not in the 3 frames of a sequence\n"},
        {"a negative start frame", two, good, -1,
         "CStreamAnimation:: door Start frame -1 not in the 3 frames of a sequence\n"},
        {"a start frame with empty lists", StreamDescription("frames.dat;", 1, 0, {}), good, 0,
         "CStreamAnimation:: door Start frame 0 not in the 0 frames of a sequence\n"},
        {"a stored frame past the table", StreamDescription("frames.dat;", 1, 2, {5, 0}), good, 0,
         "CStreamAnimation door:: Frame 5 not in the 5 frames of frames.dat\n"},
        {"a negative stored frame", StreamDescription("frames.dat;", 1, 1, {-1}), good, 0,
         "CStreamAnimation door:: Frame -1 not in the 5 frames of frames.dat\n"},
        {"a data file found nowhere", StreamDescription("missing.dat;", 1, 1, {0}), good, 0,
         "CStreamAnimation door::  Cant load to texture from missing.dat\n"},
        {"a first line without ';'", StreamDescription("frames.dat", 1, 1, {0}), good, 0,
         "CStreamAnimation door::  Cant load to texture from \n"},
        {"a short header", oneList, good.substr(0, 10), 0, "CStreamAnimation:: door Bad frame table in frames.dat\n"},
        {"a frame count beyond the file", oneList, EncodeStreamTables({40}, {10}).substr(0, 12) + "\xff\xff\xff\x7f",
         0, "CStreamAnimation:: door Bad frame table in frames.dat\n"},
        {"a negative frame count", oneList, EncodeStreamTables({}, {}).substr(0, 12) + "\xfe\xff\xff\xff", 0,
         "CStreamAnimation:: door Bad frame table in frames.dat\n"},
        {"a table cut short", oneList, EncodeStreamTables({40, 40}, {10, 10}).substr(0, 36), 0,
         "CStreamAnimation:: door Bad frame table in frames.dat\n"},
        {"an offset past the end", oneList, oneFrame(int64_t{1} << 40, frameSize), 0,
         "CStreamAnimation door:: Frame 0 lies outside frames.dat\n"},
        {"a size past the end", oneList, oneFrame(28, frameSize + 1), 0,
         "CStreamAnimation door:: Frame 0 lies outside frames.dat\n"},
        {"a negative offset", oneList, oneFrame(-1, frameSize), 0,
         "CStreamAnimation door:: Frame 0 lies outside frames.dat\n"},
        {"a negative size", oneList, oneFrame(28, -1), 0, "CStreamAnimation door:: Frame 0 lies outside frames.dat\n"},
        {"a frame that is no picture", oneList, EncodeStreamData({"no picture at all"}), 0,
         "CStreamAnimation door::  Cant load to texture from frames.dat\n"},
        {"a picture cut short", oneList, EncodeStreamData({QuadrantFrame(0).substr(0, 30)}), 0,
         "CStreamAnimation door::  Cant load to texture from frames.dat\n"},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ClearLog();
        Write("door.txt", c.description);
        Write("frames.dat", c.data);
        EXPECT_EQ(Make({.startFrame = c.startFrame}), nullptr);
        EXPECT_EQ(Log(), Report(c.report));
        EXPECT_TRUE(Game().streamAnimations.empty());
    }
    // Sanity: the good data file with the good description is taken.
    Write("door.txt", two);
    Write("frames.dat", good);
    EXPECT_NE(Make({}), nullptr) << Log();
}

TEST_F(StreamAnimationTest, AMissingDescriptionIsReported) {
    ClearLog();
    EXPECT_EQ(Make({.descriptionName = "nothing.txt"}), nullptr);
    EXPECT_EQ(Log(), Report("CStreamAnimation:: door Cant Find CStreamAnimation: nothing.txt\n"));
}

using StreamAnimationWithoutDeviceTest = ImageFileWithoutDeviceTest;

TEST_F(StreamAnimationWithoutDeviceTest, NoTextureIsMadeBeforeTheDeviceOpens) {
    Game().searchPaths = {"../data/"};
    ClearLog();
    Write("frames.dat", EncodeStreamData(QuadrantFrames(1)));
    Write("door.txt", StreamDescription("frames.dat;", 1, 1, {0}));
    auto* made = new CStreamAnimation({.name = "door", .descriptionName = "door.txt"});
    EXPECT_FALSE(made->IsComplete());
    delete made;
    EXPECT_EQ(Log(), Report("CStreamAnimation:: door Cant Create Texture\n"));
    EXPECT_TRUE(Game().streamAnimations.empty());
}

}  // namespace
