// Sound columns: the cells of every frame a composition enters start, stop
// and re-fade the column's sample in the composition sound pass, scaled by
// the global and the composition's volume; a jump to a mark starts the
// mark's cells; volume changes rescale what plays; and on the manual sink
// the column is heard from its start frame to its stop frame.
#include "compose_fixture.h"

#include "sound/sound_game_fixture.h"
#include "sound/sound_sample.h"

namespace compose_test {
namespace {

CmpSoundCell Start(float volume, int32_t loops = 0) {
    CmpSoundCell c;
    c.command = 1;
    c.loops = loops;
    c.volume = volume;
    c.fadeVolume = 0.25f;
    return c;
}
CmpSoundCell Stop() { return {.command = 2}; }
CmpSoundCell Fade(float volume) {
    return {.command = 3, .fadeKind = 1, .fadeDelay = 5, .fadeMs = 60, .fadeVolume = volume, .fadeStop = true};
}

// Four frames of 40 ms. Column 0: started in frame 0, re-faded in frame 2,
// stopped in frame 3. Column 1: a stop without a sample in frame 0, started
// in frame 1 and started again in frame 2. The mark "m" on frame 2 starts
// column 0.
CmpFile Columns() {
    CmpFile file;
    file.frames = {{40, ""}, {40, ""}, {40, ""}, {40, ""}};
    file.columns = {{.file = "tone.wav", .cells = {Start(1.0f), {}, Fade(0.5f), Stop()}},
                    {.file = "tone.wav", .cells = {Stop(), Start(1.0f, 2), Start(0.5f, 3), {}}}};
    file.marks = {{.name = "m", .frame = 2, .cells = {Start(1.0f), {}}}};
    return file;
}

class ColumnTest : public ComposeTest {
protected:
    CCompose& Make() {
        Data("columns.cmp", WriteTextCmp(Columns()));
        return *Register(Load("S", "columns.cmp"));
    }
    // One frame's composition passes at `t` ms after `start`.
    void Pass(uint32_t start, int32_t t) {
        Game().frameTime = start + static_cast<uint32_t>(t);
        Game().ProcessComposes();
        Game().ProcessComposeSounds();
    }
    int Count(const std::string& name) {
        int n = 0;
        for (SoundSample* s : Game().soundSamples) n += s->name == name ? 1 : 0;
        return n;
    }
};

TEST_F(ColumnTest, CellsStartStopAndFadeTheColumnSamplesFrameByFrame) {
    CCompose& c = Make();
    Game().globalComposeVolume = 0.8f;
    c.volume = 0.5f;
    const uint32_t start = Game().frameTime;
    ComposePlayValues v;
    v.fixedFrameTime = 40;
    c.Play(v, "");
    // Nothing before the sound pass.
    EXPECT_EQ(c.FindColumnSample(0), nullptr);

    // The start frame's cells: column 0 starts at 1.0 x 0.8 x 0.5; column
    // 1's stop finds no sample and does nothing. The timeline is to wait for
    // the start.
    Pass(start, 0);
    SoundSample* first = c.FindColumnSample(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->volume, 0.4f);
    EXPECT_FLOAT_EQ(first->fade.volume, 0.25f * 0.8f * 0.5f);
    EXPECT_EQ(first->loops, 0);
    EXPECT_TRUE(c.shiftOnSoundStart);
    Game().ShiftComposeTimes(0);
    EXPECT_EQ(c.FindColumnSample(1), nullptr);

    // Frame 1, entered at 40 ms by the 40 ms timing: column 1 starts.
    Pass(start, 20);
    EXPECT_EQ(c.FindColumnSample(1), nullptr);
    Pass(start, 40);
    ASSERT_NE(c.FindColumnSample(1), nullptr);
    EXPECT_EQ(c.FindColumnSample(1)->loops, 2);
    EXPECT_EQ(c.FindColumnSample(0), first);

    // Frame 2: column 0's pending fade changes; column 1 restarts (the old
    // sample goes first, so there is one of that name).
    Pass(start, 60);
    ASSERT_EQ(c.currentFrame, 2);
    EXPECT_EQ(c.FindColumnSample(0), first);
    EXPECT_EQ(first->fade.kind, 1);
    EXPECT_EQ(first->fade.delay, 5);
    EXPECT_EQ(first->fade.ms, 60);
    EXPECT_FLOAT_EQ(first->fade.volume, 0.8f * 0.5f * 0.5f);
    EXPECT_EQ(first->fade.stop, 1);
    EXPECT_EQ(Count("S#sample1"), 1);
    EXPECT_EQ(c.FindColumnSample(1)->loops, 3);
    EXPECT_FLOAT_EQ(c.FindColumnSample(1)->volume, 0.5f * 0.8f * 0.5f);

    // The volume: halved, from 0 and to 0.
    engine.Lua("setCmpVolume('S', 0.25)");
    EXPECT_NEAR(c.FindColumnSample(1)->GetVolume(), 0.2f * 0.5f, 1e-3);
    engine.Lua("setCmpVolume('S', 0) setCmpVolume('S', 0.5)");
    EXPECT_NEAR(c.FindColumnSample(1)->GetVolume(), 0.8f * 0.5f, 1e-3);
    engine.Lua("setCmpVolume('S', 0)");
    EXPECT_NEAR(c.FindColumnSample(1)->GetVolume(), 0.0f, 1e-3);
    engine.Lua("setCmpVolume('S', 0.5)");

    // Frame 3: column 0 stops. Then the wrap ends the play: the samples go,
    // and frame 0, entered at the end, stays queued for the next play.
    for (int32_t t = 80; t <= 200 && c.playing; t += 20) Pass(start, t);
    EXPECT_FALSE(c.playing);
    EXPECT_EQ(c.FindColumnSample(0), nullptr);
    EXPECT_EQ(c.FindColumnSample(1), nullptr);
    EXPECT_EQ(c.enteredFrames, std::vector<int32_t>{0});

    // A jump to the mark while stopped: the mark's start cell, without the
    // composition's volume and without the shift.
    c.shiftOnSoundStart = false;
    c.GoToMark("");
    ASSERT_NE(c.FindColumnSample(0), nullptr);
    EXPECT_FLOAT_EQ(c.FindColumnSample(0)->volume, 0.8f);
    EXPECT_FALSE(c.shiftOnSoundStart);
    EXPECT_EQ(c.currentFrame, 2);
    c.StopSounds();

    // A column whose template a script deleted starts nothing of another's.
    engine.Lua("killSndTemplate('S#sound_0') createSnd('S#sound_0', 'tone.wav')");
    c.Play(v, "");
    Pass(Game().frameTime, 0);
    EXPECT_EQ(c.FindColumnSample(0), nullptr);
    EXPECT_TRUE(Reported("SoundSample error: not sound template S#sound_0!"));
}

TEST(ComposeHeard, TheColumnIsHeardFromItsStartFrameToItsStopFrame) {
    sound_test::SoundGame game;
    // Ten frames of 30 ms at 10 ms a frame: the column starts in frame 2 and
    // stops in frame 6.
    CmpFile file;
    for (int i = 0; i < 10; ++i) file.frames.push_back({30, ""});
    std::vector<CmpSoundCell> cells(10);
    cells[2] = Start(1.0f);
    cells[6] = Stop();
    file.columns = {{.file = "level.wav", .cells = cells}};
    game.WriteSound("level.wav", sound_test::LevelWav(2000));
    game.WriteSound("heard.cmp", WriteTextCmp(file));
    game.StartGame("createCmp('H', 'heard.cmp')\nplayCmp('H', 0, 0, 0, 0, 1, 10, 1, 1, false, 0, 0, false, 30)\n");
    game.Frames(30);
    const std::vector<double> heard = game.Heard();
    // A sample started in a frame is heard from the next frame's output on,
    // and one stopped in a frame is not. Frames 2 to 5 last 4 x 30 ms, and
    // the start made the timeline wait the frame's 10 ms more.
    int first = -1, last = -1;
    for (size_t i = 0; i < heard.size(); ++i)
        if (heard[i] > 0.5) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
        }
    ASSERT_GE(first, 0) << game.engine.ConsoleLog();
    EXPECT_EQ(last - first + 1, 13);
    EXPECT_NEAR(heard[static_cast<size_t>(first) + 1], sound_test::LevelAt(1.0), sound_test::kLevel * 0.02);
}

}  // namespace
}  // namespace compose_test
