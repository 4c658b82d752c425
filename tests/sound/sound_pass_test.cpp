// The sound pass through the scripts, heard on the manual sink: loops, the
// wait of a sample's creator, pending fades, pause and resume (also of a whole
// group), and samples that share one stream.
#include "sound_game_fixture.h"

#include "core/scenario.h"
#include "sound/sound_device.h"

namespace {

using namespace sound_test;

// Frames at the level of `volume`, from `first` for `count` frames.
void ExpectLevel(const std::vector<double>& heard, size_t first, size_t count, double volume) {
    for (size_t i = first; i < first + count; ++i) {
        ASSERT_LT(i, heard.size());
        EXPECT_NEAR(heard[i], LevelAt(volume), 2.0) << "frame " << i;
    }
}

// A sample is started by the first pass after it was made and plays its loops
// back to back: each replay comes in the pass of the frame whose output ended
// the play before it. It is deleted in that pass after its last play.
TEST(SoundPass, ASamplePlaysItsLoopsAndIsGoneRightAfterTheLast) {
    struct Case {
        int loops;
        int heardFrames;  // 30 ms, three frames, a play
        int goneAfterFrame;
    };
    const Case cases[] = {{1, 3, 3}, {3, 9, 9}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        SoundGame test;
        test.WriteSound("door.wav", LevelWav(30));
        test.StartGame("createSnd('door', 'door.wav') playSnd('door', false, " + std::to_string(c.loops) +
                       ", 1, 0, 0, 'd')");
        ASSERT_NE(test.Sample("d"), nullptr);  // made stopped: the pass starts it
        EXPECT_FALSE(test.Sample("d")->IsPlaying());
        for (int frame = 0; frame <= c.goneAfterFrame; ++frame) {
            EXPECT_NE(test.Sample("d"), nullptr) << "before frame " << frame;
            test.Frames(1);
        }
        EXPECT_EQ(test.Sample("d"), nullptr);
        test.Frames(3);
        EXPECT_EQ(test.HeardFrames(), c.heardFrames);
        ExpectLevel(test.Heard(), 1, static_cast<size_t>(c.heardFrames), 1.0);
    }
}

TEST(SoundPass, AnEndlessSamplePlaysUntilItIsKilled) {
    SoundGame game;
    game.WriteSound("door.wav", LevelWav(30));
    game.StartGame("createSnd('door', 'door.wav') playSnd('door', false, 0, 0.5, 0, 0, 'd')");
    game.Frames(20);
    ASSERT_NE(game.Sample("d"), nullptr);
    EXPECT_EQ(game.Sample("d")->loops, 0);
    game.Call("killSndOne('d')");
    game.Frames(3);
    EXPECT_EQ(game.Sample("d"), nullptr);
    EXPECT_EQ(game.HeardFrames(), 19);
    ExpectLevel(game.Heard(), 1, 19, 0.5);
}

// playSnd with wait suspends the calling scenario until the sample is deleted,
// whether its plays are done or it is killed; the scenario goes on in the
// scenario pass of the next frame.
TEST(SoundPass, AScenarioWaitingForASampleGoesOnInTheFrameAfterItIsGone) {
    struct Case {
        const char* name;
        const char* atFrame3;  // run after frame 3
        int goneInFrame;       // the frame whose sound pass (or call) deletes the sample
    };
    const Case cases[] = {{"played out", "", 6}, {"killed", "killSnd('door')", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundGame test;
        test.WriteSound("door.wav", LevelWav(30));
        test.StartGame(R"(
            createSnd('door', 'door.wav')
            function waiter() playSnd('door', true, 2, 1, 0, 0, 'd') resumed = true end
            playScn('waiter', false, 1)
        )");
        for (int frame = 0; frame <= c.goneInFrame; ++frame) {
            test.Frames(1);
            if (frame == 3 && *c.atFrame3) test.Call(c.atFrame3);
            EXPECT_TRUE(test.engine.IsNil("resumed")) << "frame " << frame;
        }
        EXPECT_EQ(test.Sample("d"), nullptr);
        test.Frames(1);
        EXPECT_TRUE(test.engine.Boolean("resumed"));
    }
}

// A pending fade fires once, in the first pass at least its delay after the
// sample's first start, through either fade (they behave alike); with stop the
// sample ends with the fade, without it the sound stays at the fade's volume.
TEST(SoundPass, APendingFadeFiresAtItsDelayAfterTheStartAndMayEndTheSample) {
    struct Case {
        int kind;
        const char* stop;
        bool ends;
    };
    const Case cases[] = {{1, "1", true}, {-1, "true", true}, {1, "0", false}, {-1, "false", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " stop " + c.stop);
        SoundGame test;
        test.WriteSound("music.wav", LevelWav(2000));
        // Endless, fading after 50 ms over 300 ms to 0.25.
        test.StartGame("createSnd('music', 'music.wav') playSnd('music', false, 0, 1, 0, 0, 'm', " +
                       std::to_string(c.kind) + ", 50, 300, 0.25, " + c.stop + ")");
        test.Frames(5);  // started in frame 0: the passes of frames 0 to 4 come before 50 ms
        ASSERT_NE(test.Sample("m"), nullptr);
        EXPECT_EQ(test.Sample("m")->fade.kind, c.kind);
        test.Frames(1);  // 50 ms after the start
        EXPECT_EQ(test.Sample("m")->fade.kind, 0);
        EXPECT_EQ(test.Sample("m")->loops, c.ends ? -1 : 0);
        test.Frames(40);
        const std::vector<double> heard = test.Heard();
        ExpectLevel(heard, 1, 5, 1.0);
        // The fade steps down while it runs.
        EXPECT_LT(heard[30], heard[6]);
        EXPECT_GT(heard[30], LevelAt(0.25));
        if (c.ends) {
            EXPECT_EQ(test.Sample("m"), nullptr);
            EXPECT_EQ(heard.back(), 0.0);
        } else {
            ASSERT_NE(test.Sample("m"), nullptr);
            ExpectLevel(heard, 38, 8, 0.25);
        }
    }
}

// A fade of 0 ms sets its volume at once and does not stop the sound; with stop
// the sample still ends after its current play instead of playing its other loops.
TEST(SoundPass, AFadeOfNoLengthSetsTheVolumeAtOnceAndEndsTheSampleAfterThisPlay) {
    SoundGame game;
    game.WriteSound("door.wav", LevelWav(30));
    game.StartGame("createSnd('door', 'door.wav', false, 1, 1, 0, 0, 0.25, 1) playSnd('door', false, 3, 9999999, 0, 0, 'd')");
    game.Frames(8);
    EXPECT_EQ(game.Sample("d"), nullptr);
    // Frame 1's output came before frame 1's pass fired the fade.
    EXPECT_EQ(game.HeardFrames(), 3);
    ExpectLevel(game.Heard(), 1, 1, 1.0);
    ExpectLevel(game.Heard(), 2, 2, 0.25);
}

// fadeSnd sets the pending fade of a sample that has played for a while: the
// delay counts from the sample's start, so a delay of 0 fires in the next pass.
// Its stop flag is Lua's truth, so the number 0 stops too.
TEST(SoundPass, FadeSndFadesFromTheNextPassAndStopsByLuaTruth) {
    struct Case {
        const char* stop;
        bool ends;
    };
    const Case cases[] = {{"true", true}, {"0", true}, {"nil", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        SoundGame test;
        test.WriteSound("music.wav", LevelWav(1000));
        test.StartGame("createSnd('music', 'music.wav') playSnd('music', false, 0, 1, 0, 0, 'm')");
        test.Frames(10);
        EXPECT_EQ(test.Call(std::string("fadeSnd('m', -1, 0, 200, 0.0, ") + c.stop + ")"), 1);
        test.Frames(1);
        EXPECT_EQ(test.Sample("m")->fade.kind, 0);
        test.Frames(30);
        EXPECT_EQ(test.Sample("m") == nullptr, c.ends);
        EXPECT_EQ(test.Heard().back(), 0.0);
    }
}

// A paused sample keeps its loops and pending fade and is skipped by the pass;
// resumed, it goes on where it stood. Pausing by group matches the template's name.
TEST(SoundPass, APausedSampleIsSkippedAndGoesOnWhereItStood) {
    struct Case {
        const char* pause;
        const char* resume;
    };
    const Case cases[] = {
        {"pauseSnd('d')", "resumeSnd('d')"},
        {"setGroupPause('oo', true)", "setGroupPause('oo', false)"},
        {"setGroupPause('#ALL', true)", "setGroupPause('#ALL', false)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pause);
        SoundGame test;
        test.WriteSound("door.wav", LevelWav(50));
        test.StartGame("createSnd('door', 'door.wav') playSnd('door', false, 2, 1, 0, 0, 'd', 1, 5000, 100, 0, 1)");
        test.Frames(3);
        test.Call(c.pause);
        test.Frames(10);
        SoundSample* d = test.Sample("d");
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->paused);
        EXPECT_FALSE(d->IsPlaying());
        EXPECT_EQ(d->loops, 1);
        EXPECT_EQ(d->fade.kind, 1);
        EXPECT_EQ(test.HeardFrames(), 2);
        test.Call(c.resume);
        test.Frames(12);
        EXPECT_EQ(test.Sample("d"), nullptr);
        // Both plays whole: the first one's 3 frames left, then 5.
        EXPECT_EQ(test.HeardFrames(), 10);
    }
}

// Pausing a streaming sample before its stream holds a ring (made in this
// step) stores the flag only; and resuming samples that no pause stopped does
// nothing to their sounds: neither one not started yet (it would play its whole
// buffer instead of its range), nor one whose play has just ended (it would
// play again before the pass deletes it).
TEST(SoundPass, PauseAndResumeTouchOnlySoundsThatPlay) {
    SoundGame game;
    game.WriteSound("music.wav", LevelWav(50));
    game.WriteSound("door.wav", LevelWav(30));
    game.StartGame(R"(
        createSnd('music', 'music.wav', true)
        createSnd('door', 'door.wav')
        playSnd('music', false, 1, 1, 0, 0, 'm')
        setGroupPause('music', true)
        playSnd('door', false, 1, 1, 0, 5, 'd')
        function resumer() while true do setGroupPause('door', false) pause(0) end end
        playScn('resumer', false, 0)
        setGroupPause('door', false)
    )");
    ASSERT_NE(game.Sample("m"), nullptr);
    EXPECT_TRUE(game.Sample("m")->paused);
    game.Frames(6);
    // Only the door's 5 ms range (heard in the frame that ends it), once.
    EXPECT_EQ(game.Sample("d"), nullptr);
    EXPECT_EQ(game.HeardFrames(), 1);
    // The stream starts once resumed, from its start.
    EXPECT_EQ(game.Sample("m")->start, -1);
    game.Call("setGroupPause('music', false)");
    game.Frames(8);
    EXPECT_EQ(game.Sample("m"), nullptr);
    EXPECT_EQ(game.HeardFrames(), 6);
}

// Samples of one streaming template share its one stream: what one does to it
// the other hears, and the pass judges each by its own flags, so a sample whose
// stream another paused counts as stopped and is replayed by its loops.
TEST(SoundPass, SamplesOfAStreamingTemplateShareItsStream) {
    SoundGame game;
    game.WriteSound("music.wav", LevelWav(500));
    game.StartGame(R"(
        createSnd('music', 'music.wav', true)
        playSnd('music', false, 0, 1, 0, 0, 'a')
        playSnd('music', false, 3, 1, 0, 0, 'b')
    )");
    game.Frames(2);
    SoundSample* a = game.Sample("a");
    SoundSample* b = game.Sample("b");
    ASSERT_EQ(a->stream, b->stream);
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_EQ(b->loops, 3);  // playing through a's Play: the pass leaves it be
    game.Call("setSndVolumeByName('b', 0.5)");
    EXPECT_NEAR(a->GetVolume(), 0.5f, 0.001f);
    game.Call("pauseSnd('a')");
    game.Frames(1);
    EXPECT_TRUE(a->stream->IsPlaying());
    EXPECT_EQ(b->loops, 2);
    // The replay set b's volume on the stream.
    game.Frames(2);
    EXPECT_NEAR(game.Heard().back(), LevelAt(0.5), 2.0);
}

// The volume of a streaming sample set before its first play is kept and
// applied when the pass starts it.
TEST(SoundPass, AStreamingSampleKeepsAVolumeSetBeforeItsFirstPlay) {
    SoundGame game;
    game.WriteSound("music.wav", LevelWav(100));
    game.StartGame(R"(
        createSnd('music', 'music.wav', true)
        playSnd('music', false, 1, 1, 0, 0, 'm')
        setSndVolumeByName('m', 0.5)
    )");
    SoundSample* m = game.Sample("m");
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->stream->HasPlaybackBuffer());
    EXPECT_FLOAT_EQ(m->GetVolume(), 0.5f);
    game.Frames(4);
    ExpectLevel(game.Heard(), 1, 3, 0.5);
}

// Killing a scenario with its cascade deletes the samples it (or a child) made,
// and the wait of their creator ends with them; a scenario that goes without a
// cascade leaves its samples playing, unlinked.
TEST(SoundPass, TheKillCascadeOfAScenarioDeletesItsSamples) {
    for (const bool cascade : {true, false}) {
        SCOPED_TRACE(cascade);
        SoundGame test;
        test.WriteSound("door.wav", LevelWav(30));
        test.StartGame(R"(
            createSnd('door', 'door.wav')
            function child() playSnd('door', false, 0, 1, 0, 0, 'c') pause(100000) end
            function maker() playScn('child', false, 1) playSnd('door', true, 0, 1, 0, 0, 'm') end
            function killer() while not cascade do pause(0) end killScn('maker', cascade == 1) end
            playScn('maker', false, 1)
            playScn('killer', false, 1)
            playSnd('door', false, 0, 1, 0, 0, 'free')
        )");
        test.Frames(3);
        ASSERT_NE(test.Sample("m"), nullptr);
        ASSERT_NE(test.Sample("c"), nullptr);
        test.engine.Lua(std::string("cascade = ") + (cascade ? "1" : "0"));
        test.Frames(1);
        EXPECT_NE(test.Sample("free"), nullptr);
        if (cascade) {
            EXPECT_EQ(test.Sample("m"), nullptr);
            EXPECT_EQ(test.Sample("c"), nullptr);
        } else {
            ASSERT_NE(test.Sample("m"), nullptr);
            EXPECT_EQ(test.Sample("m")->creator, nullptr);
            EXPECT_NE(test.Sample("c"), nullptr);
        }
        test.Frames(2);
    }
}

}  // namespace
