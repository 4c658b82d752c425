// The timeline of a playing composition, pass by pass on the manual clock:
// when each frame is entered, how runs are counted at the wrap, where marks
// stop it, how it moves along its path, and that no timing, however odd,
// makes a pass loop for ever or grow costlier with time.
#include "compose_fixture.h"

#include <ostream>
#include <sstream>

namespace compose_test {
namespace {

// Frames with these times (ms); marks as (name, 0-based frame).
CmpFile Timeline(const std::vector<int32_t>& times, const std::vector<CmpMark>& marks = {}) {
    CmpFile file;
    for (int32_t t : times) file.frames.push_back({t, ""});
    file.marks = marks;
    return file;
}

ComposePlayValues Values(int32_t first, int32_t last, int32_t start, int32_t loops, int32_t fixed = 0) {
    ComposePlayValues v;
    v.firstFrame = first;
    v.lastFrame = last;
    v.startFrame = start;
    v.loops = loops;
    v.fixedFrameTime = fixed;
    return v;
}

class TimingTest : public ComposeTest {
protected:
    // Plays the composition at the clock's time and runs the composition
    // pass every `step` ms up to `until` ms after the play. Gives "t:f" for
    // every frame f entered (0-based) at t ms, and "t:end" when playback ended.
    std::string Passes(CCompose& c, const ComposePlayValues& v, int32_t step, int32_t until) {
        c.Play(v, "");
        return Run(c, step, until);
    }
    // The same for a composition that plays, from the clock's time.
    std::string Run(CCompose& c, int32_t step, int32_t until) {
        const uint32_t start = Game().frameTime;
        c.enteredFrames.clear();
        std::ostringstream out;
        for (int32_t t = step; t <= until; t += step) {
            Game().frameTime = start + static_cast<uint32_t>(t);
            const bool wasPlaying = c.playing;
            Game().ProcessComposes();
            for (int32_t f : c.enteredFrames) out << t << ':' << f << ' ';
            c.enteredFrames.clear();
            if (wasPlaying && !c.playing) out << t << ":end ";
        }
        std::string text = out.str();
        if (!text.empty()) text.pop_back();
        return text;
    }

    CCompose& Make(const CmpFile& file) {
        Data("timeline.cmp", WriteTextCmp(file));
        return *Register(Load("T", "timeline.cmp"));
    }
};

struct TimingCase {
    const char* what;
    std::vector<int32_t> times;
    ComposePlayValues values;
    int32_t step, until;
    const char* entries;
};

void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.what; }

const TimingCase kTimings[] = {
    // Each pass lowers the time left by all the time since the frame's base,
    // which moves only by whole frames: the first frames come early.
    {"100 ms frames, 16 ms passes", {100, 100, 100, 100, 100, 100, 100}, Values(1, 7, 1, 1), 16, 560,
     "64:1 128:2 256:3 352:4 448:5 544:6"},
    {"100 ms frames, 10 ms passes, two runs", {100, 100, 100, 100}, Values(1, 4, 1, 2), 10, 1000,
     "40:1 140:2 240:3 340:0 440:1 540:2 640:3 740:0 740:end"},
    {"a fixed frame time over the frames' own, two runs", {100, 100, 100}, Values(1, 3, 1, 2, 50), 16, 400,
     "48:1 64:2 128:0 192:1 224:2 288:0 288:end"},
    {"frames of their own times, one of 0 ms, endless", {30, 250, 0, 70}, Values(1, 4, 1, 0), 16, 720,
     "32:1 336:2 336:3 352:0 384:1 688:2 688:3 704:0 704:1"},
    {"one frame as the range: it ends at the first wrap", {100, 40, 100}, Values(2, 2, 1, 1), 16, 300,
     "32:1 32:end"},
    {"one frame as the range, three runs: re-entered every frame time", {100, 40, 100}, Values(2, 2, 1, 3), 16,
     300, "32:1 64:1 112:1 112:end"},
    {"backward, from the fourth frame to the first", {100, 60, 60, 60}, Values(4, 1, 4, 1), 16, 500,
     "48:2 80:1 160:0 272:3 272:end"},
    {"one run from the middle: the wrap ends it and stays queued", {100, 100, 100}, Values(1, 3, 2, 1), 16, 500,
     "64:2 128:0 128:end"},
    {"backward, started at the end of its range", {100, 100, 100}, Values(3, 1, 1, 1), 33, 700, "99:2 99:end"},
    {"the defaults: every frame once, forward", {100, 100, 100}, Values(kComposeDefault, kComposeDefault,
     kComposeDefault, kComposeDefault), 16, 400, "64:1 128:2 256:0 256:end"},
};

class TimingTable : public TimingTest, public testing::WithParamInterface<TimingCase> {};

TEST_P(TimingTable, FramesAreEnteredAtThePassesTheTimesGive) {
    const TimingCase& row = GetParam();
    CCompose& c = Make(Timeline(row.times));
    EXPECT_EQ(Passes(c, row.values, row.step, row.until), row.entries);
}

INSTANTIATE_TEST_SUITE_P(Compositions, TimingTable, testing::ValuesIn(kTimings));

TEST_F(TimingTest, MarksStopAtTheFirstArmingAndThePlayDisarms) {
    CCompose& c = Make(Timeline({100, 100, 100, 100, 100}, {{.name = "a", .frame = 1}, {.name = "end", .frame = 3}}));
    const ComposePlayValues endless = Values(1, 5, 1, 0);
    // Any mark: the first frame entered that has one; a second arming is ignored.
    c.Play(endless, "");
    c.StopOnMark("", false);
    EXPECT_FALSE(c.StopOnMark("end", false));
    EXPECT_EQ(Run(c, 16, 400), "64:1 64:end");
    EXPECT_FALSE(c.stopAtMark);
    EXPECT_EQ(c.loops, -1);

    // The name "end" only: the mark "a" is passed.
    c.Play(endless, "");
    c.StopOnMark("end", false);
    EXPECT_EQ(Run(c, 16, 400), "64:1 128:2 256:3 256:end");

    // Armed before the play: the play disarms it.
    c.StopOnMark("", false);
    EXPECT_EQ(Passes(c, endless, 16, 400), "64:1 128:2 256:3 352:4");
    c.Stop();
}

TEST_F(TimingTest, AMovingCompositionStartsOverEveryPassAndCountsPassesAsRuns) {
    CCompose& c = Make(Timeline({100, 100, 100}));
    // 250 pixels at 100 pixels a second: a pass of 2000 ms that covers 200.
    ComposePlayValues v = Values(1, 3, 1, 4, 100);
    v.startX = 10;
    v.startY = 20;
    v.endX = 10 + 150;
    v.endY = 20 + 200;
    v.speed = 100;
    const uint32_t start = Game().frameTime;
    c.Play(v, "");
    ASSERT_TRUE(c.moving);
    EXPECT_FLOAT_EQ(c.pathLength, 250.0f);
    struct Point {
        int32_t t, x, y, loops;
    };
    // d = 100 px a second along (0.6, 0.8); the loop count drops with every pass.
    const Point points[] = {{500, 10 + 30, 20 + 40, 4}, {1000, 10 + 60, 20 + 80, 4}, {1990, 10 + 119, 20 + 159, 4},
                            {2000, 10, 20, 3},          {3000, 10 + 60, 20 + 80, 3}, {4500, 10 + 30, 20 + 40, 2}};
    for (const Point& p : points) {
        Game().frameTime = start + static_cast<uint32_t>(p.t);
        Game().ProcessComposes();
        EXPECT_EQ(c.x, p.x) << p.t;
        EXPECT_EQ(c.y, p.y) << p.t;
        EXPECT_EQ(c.loops, p.loops) << p.t;
        EXPECT_TRUE(c.playing) << p.t;
    }
    // Runs are not counted at the wrap while moving: 4500 ms went through
    // the three frames of 100 ms many times. Once the passes leave one run,
    // the next wrap ends it.
    Game().frameTime = start + 6000;
    Game().ProcessComposes();
    EXPECT_EQ(c.loops, -1);
    EXPECT_FALSE(c.playing);

    // A path shorter than one second's travel: the pass lasts a second, and
    // the composition waits at the end point for the rest of it.
    v.endX = 10 + 30;
    v.endY = 20 + 40;
    v.loops = 0;
    c.Play(v, "");
    const uint32_t again = Game().frameTime;
    for (auto [t, x] : {std::pair{250, 10 + 15}, {700, 10 + 30}, {1000, 10}, {1300, 10 + 18}}) {
        Game().frameTime = again + static_cast<uint32_t>(t);
        Game().ProcessComposes();
        EXPECT_EQ(c.x, x) << t;
    }
}

TEST_F(TimingTest, TheShiftMakesTheTimelineWaitForItsSamples) {
    CCompose& c = Make(Timeline({100, 100, 100}));
    const uint32_t start = Game().frameTime;
    c.Play(Values(1, 3, 1, 1), "");
    c.enteredFrames.clear();
    Game().frameTime = start + 16;
    Game().ProcessComposes();
    // Loading a sample took 30 ms of this frame: frame 1 comes 30 ms later.
    c.shiftOnSoundStart = true;
    Game().ShiftComposeTimes(30);
    EXPECT_FALSE(c.shiftOnSoundStart);
    Game().ShiftComposeTimes(30);
    int32_t entered = 0;
    for (int32_t t = 32; t <= 96 && c.enteredFrames.empty(); t += 16) {
        Game().frameTime = start + static_cast<uint32_t>(t);
        Game().ProcessComposes();
        entered = t;
    }
    EXPECT_EQ(entered, 80) << "64 without the shift";
    EXPECT_EQ(c.enteredFrames, std::vector<int32_t>{1});
}

// Timings that would keep the pass in its loop for ever, or make every
// pass costlier than the last: ten minutes of 16 ms passes must end, each
// entering what the case allows.
struct EndlessCase {
    const char* what;
    std::vector<int32_t> times;
    ComposePlayValues values;
    int32_t mostEntriesInAPass;
    const char* firstPasses;  // the entries of the first 100 ms
};

void PrintTo(const EndlessCase& c, std::ostream* out) { *out << c.what; }

const EndlessCase kEndless[] = {
    {"frames of 0 ms, endless: one run over the range a pass", {0, 0, 0}, Values(1, 3, 1, 0), 4,
     "16:1 16:2 16:0 16:1 32:2 32:0 32:1 32:2 48:0 48:1 48:2 48:0 64:1 64:2 64:0 64:1 80:2 80:0 80:1 80:2 96:0 96:1 "
     "96:2 96:0"},
    {"frames of -100 ms (a field without its ';'): as 0 ms", {-100, -100}, Values(1, 2, 1, 0), 3,
     "16:1 16:0 16:1 32:0 32:1 32:0 48:1 48:0 48:1 64:0 64:1 64:0 80:1 80:0 80:1 96:0 96:1 96:0"},
    {"a negative fixed frame time", {100, 100}, Values(1, 2, 1, 0, -40), 3,
     "16:1 16:0 16:1 32:0 32:1 32:0 48:1 48:0 48:1 64:0 64:1 64:0 80:1 80:0 80:1 96:0 96:1 96:0"},
    {"a negative loop count: it plays and never steps", {50, 50}, Values(1, 2, 1, -5), 0, ""},
    {"0 ms frames mixed with timed ones keep their timing", {0, 20, 0}, Values(1, 3, 1, 0), 4,
     "16:1 32:2 32:0 32:1 64:2 64:0 64:1 64:2 80:0 80:1 80:2 96:0 96:1"},
};

class EndlessTable : public TimingTest, public testing::WithParamInterface<EndlessCase> {};

TEST_P(EndlessTable, EveryPassEndsAndEntersNoMoreThanOneRun) {
    const EndlessCase& row = GetParam();
    CCompose& c = Make(Timeline(row.times));
    EXPECT_EQ(Passes(c, row.values, 16, 100), row.firstPasses);
    size_t most = 0;
    for (int32_t pass = 0; pass < 10 * 60 * 1000 / 16; ++pass) {
        Game().frameTime += 16;
        Game().ProcessComposes();
        most = std::max(most, c.enteredFrames.size());
        c.enteredFrames.clear();
    }
    EXPECT_LE(most, static_cast<size_t>(row.mostEntriesInAPass));
    EXPECT_TRUE(c.playing);
}

INSTANTIATE_TEST_SUITE_P(Compositions, EndlessTable, testing::ValuesIn(kEndless));

TEST_F(TimingTest, ACurrentFrameOutsideTheRangeHoldsTheTimelineUntilItIsBack) {
    CCompose& c = Make(Timeline({100, 100, 100, 100, 100}, {{.name = "m", .frame = 1}}));
    const uint32_t start = Game().frameTime;
    c.Play(Values(1, 2, 1, 0), "");
    // Forward beyond its range.
    c.SetFrames(kComposeDefault, kComposeDefault, 4);
    c.enteredFrames.clear();
    for (int32_t t = 16; t <= 10 * 60 * 1000; t += 16) {
        Game().frameTime = start + static_cast<uint32_t>(t);
        Game().ProcessComposes();
    }
    EXPECT_TRUE(c.enteredFrames.empty());
    EXPECT_EQ(c.currentFrame, 3);
    // Back in range: the timeline goes on from there, without a burst of the
    // ten minutes it stood.
    c.SetFrames(kComposeDefault, 5, kComposeDefault);
    for (int32_t t = 16; t <= 144; t += 16) {
        Game().frameTime += 16;
        Game().ProcessComposes();
    }
    EXPECT_EQ(c.enteredFrames, std::vector<int32_t>{4});

    // A jump to a mark keeps the direction: backward, the mark lies below
    // the new range's end and no frame can be entered.
    c.Stop();
    c.Play(Values(5, 1, 5, 0), "");
    c.GoToMark("m");
    EXPECT_EQ(c.currentFrame, 1);
    EXPECT_EQ(Run(c, 16, 10 * 60 * 1000), "");
    EXPECT_TRUE(c.playing);
}

}  // namespace
}  // namespace compose_test
