// The sound script functions: what createSnd and playSnd make of their
// arguments, the finding and deleting functions, the volumes, the fatal errors
// and the memory report.
#include "sound_game_fixture.h"

#include "audio/sound_impl.h"
#include "core/console.h"
#include "platform/window/window.h"
#include "sound/dx_sound.h"
#include "support/ogg_writer.h"

namespace {

using namespace sound_test;

// The volume the sample's own sound holds in the audio service.
int32_t BufferVolume(SoundSample* s) {
    auto* sound = dynamic_cast<CDxSound*>(s->sound.get());
    return dynamic_cast<Snd::SoundImpl&>(*sound->GetSound()).GetBuffer()->Info().volume;
}

void ExpectFade(const SoundFade& fade, const SoundFade& expected) {
    EXPECT_EQ(fade.kind, expected.kind);
    EXPECT_EQ(fade.delay, expected.delay);
    EXPECT_EQ(fade.ms, expected.ms);
    EXPECT_FLOAT_EQ(fade.volume, expected.volume);
    EXPECT_EQ(fade.stop, expected.stop);
}

// The name keeps its case, the file is lower-cased; every optional argument
// given sets only its own value (an explicit nil reads as 0).
TEST(SoundScripts, CreateSndMakesATemplateOfItsArguments) {
    struct Case {
        const char* arguments;
        bool streaming;
        float volume;
        SoundFade fade;
    };
    const Case cases[] = {
        {"'Door', 'Sounds/Door.WAV'", false, 1.0f, {}},
        {"'Door', 'sounds/door.wav', 1, 0.5", true, 0.5f, {}},
        {"'Door', 'sounds/door.wav', false, nil", false, 0.0f, {}},
        {"'Door', 'sounds/door.wav', nil, 0.7, -1, 100, 200, 0.25, true", false, 0.7f, {-1, 100, 200, 0.25f, 1}},
        {"'Door', 'sounds/door.wav', false, 1, 1, 0, 0, 0, 2.9", false, 1.0f, {1, 0, 0, 0.0f, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        SoundGame game;
        game.WriteSound("sounds/door.wav", LevelWav(30));
        game.StartGame(std::string("r = createSnd(") + c.arguments + ")");
        EXPECT_EQ(game.engine.Number("r"), 0);
        SoundTemplate* t = game.Template("Door");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->path, "../data/sounds/door.wav");
        EXPECT_EQ(t->container->streaming, c.streaming);
        EXPECT_FLOAT_EQ(t->volume, c.volume);
        ExpectFade(t->fade, c.fade);
    }
}

// Templates share the container of a file already loaded, whatever their own
// streaming flag; the last one to go deletes it.
TEST(SoundScripts, TemplatesOfOneFileShareItsContainer) {
    SoundGame game;
    game.WriteSound("rain.ogg", testing_support::EncodeOggTone(2, 22050, 22050));
    game.StartGame("createSnd('rain', 'rain.ogg', true) createSnd('drizzle', 'rain.ogg', false)");
    CGame& g = game.Game();
    ASSERT_EQ(g.soundContainers.size(), 1u);
    SoundContainer* container = g.soundContainers[0];
    EXPECT_TRUE(container->streaming);
    EXPECT_EQ(container->counter, 2);
    EXPECT_EQ(game.Template("drizzle")->container, container);
    game.Call("killSndTemplate('drizzle')");
    ASSERT_EQ(g.soundContainers.size(), 1u);
    EXPECT_EQ(container->counter, 1);
    game.Call("killSndTemplate('rain')");
    EXPECT_TRUE(g.soundContainers.empty());
    EXPECT_TRUE(g.soundTemplates.empty());
}

// A file found through a search directory makes it the first one tried next.
TEST(SoundScripts, TheDirectoryAFileWasFoundInIsTriedFirstNext) {
    SoundGame game;
    game.WriteSound("door.wav", LevelWav(30));
    game.engine.WriteFile("more/bell.wav", LevelWav(30));
    game.engine.WriteFile("more/door.wav", LevelWav(60));
    game.StartGame("addPath('../more/') createSnd('bell', 'bell.wav') createSnd('door', 'door.wav')");
    EXPECT_EQ(game.Game().lastFoundDir, "../more/");
    EXPECT_EQ(game.Template("bell")->path, "../more/bell.wav");
    EXPECT_EQ(game.Template("door")->path, "../more/door.wav");
}

// playSnd's optional arguments by count; 9999999 (and what is not given of the
// fade) takes the template's value; the sample name is a string or a number.
TEST(SoundScripts, PlaySndMakesASampleOfItsArguments) {
    struct Case {
        const char* arguments;
        const char* name;
        int32_t loops;
        float volume;
        int32_t fromMs, toMs;
        SoundFade fade;
    };
    const SoundFade templateFade{-1, 100, 200, 0.25f, 1};
    const Case cases[] = {
        {"'door'", "", 1, 0.7f, 0, 0, templateFade},
        {"'door', false, 3, 0.5, 10, 20, 'd'", "d", 3, 0.5f, 10, 20, templateFade},
        {"'door', false, 0, 9999999, 0, 0, 42, 1", "42", 0, 0.7f, 0, 0, {1, 100, 200, 0.25f, 1}},
        {"'door', false, 1, 1, 0, 0, {}, 1, 5, 6, 0.5, false", "", 1, 1.0f, 0, 0, {1, 5, 6, 0.5f, 0}},
        {"'door', false, 1, 1, 0, 0, 'd', 9999999, 9999999, 9999999, 9999999, 9999999", "d", 1, 1.0f, 0, 0,
         templateFade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        SoundGame game;
        game.WriteSound("door.wav", LevelWav(30));
        game.StartGame(std::string("createSnd('door', 'door.wav', false, 0.7, -1, 100, 200, 0.25, 1) r = playSnd(") +
                       c.arguments + ")");
        EXPECT_EQ(game.engine.Number("r"), 0);
        ASSERT_EQ(game.Game().soundSamples.size(), 1u);
        SoundSample* s = game.Game().soundSamples[0];
        EXPECT_EQ(s->name, c.name);
        EXPECT_EQ(s->soundTemplate, game.Template("door"));
        EXPECT_EQ(s->loops, c.loops);
        EXPECT_FLOAT_EQ(s->volume, c.volume);
        EXPECT_EQ(s->fromMs, c.fromMs);
        EXPECT_EQ(s->toMs, c.toMs);
        ExpectFade(s->fade, c.fade);
        EXPECT_FALSE(s->wait);
        EXPECT_EQ(s->start, -1);
    }
}

TEST(SoundScripts, FindingFunctionsAnswerWhetherTheyFoundTheSample) {
    SoundGame game;
    game.WriteSound("door.wav", LevelWav(30));
    game.StartGame("createSnd('door', 'door.wav') playSnd('door', false, 0, 1, 0, 0, 'd')");
    struct Case {
        const char* call;
        double found, missing;
    };
    const Case cases[] = {
        {"isSound('%s')", 1, 0},
        {"pauseSnd('%s')", 1, 0},
        {"resumeSnd('%s')", 1, 0},
        {"fadeSnd('%s', 0, 0, 0, 1, false)", 1, 0},
        {"setSndVolumeByName('%s', 0.5)", 0, 0},
        {"setSoundPriority(3)", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        char call[128];
        std::snprintf(call, sizeof call, c.call, "d");
        EXPECT_EQ(game.Call(call), c.found);
        std::snprintf(call, sizeof call, c.call, "none");
        EXPECT_EQ(game.Call(call), c.missing);
    }
    EXPECT_EQ(game.Call("isSound()"), 0);
}

// killSnd deletes the samples whose template's name contains the text,
// killSndOne the first sample of exactly that name, killSndTemplate the
// templates whose name contains the text, with their samples. An empty text
// matches everything; no argument at all deletes nothing.
TEST(SoundScripts, KillFunctionsDeleteByNameOrPartOfIt) {
    struct Case {
        const char* call;
        std::vector<std::string> samplesLeft;
        size_t templatesLeft;
    };
    const Case cases[] = {
        {"killSnd('do')", {"r"}, 3},
        {"killSnd('')", {}, 3},
        {"killSnd()", {"d1", "d2", "w", "r"}, 3},
        {"killSndOne('d1')", {"d2", "w", "r"}, 3},
        {"killSndOne('door')", {"d1", "d2", "w", "r"}, 3},
        {"killSndTemplate('window')", {"d1", "d2", "r"}, 2},
        {"killSndTemplate('')", {}, 0},
        {"killSndTemplate()", {"d1", "d2", "w", "r"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        SoundGame game;
        game.WriteSound("door.wav", LevelWav(30));
        game.StartGame(R"(
            createSnd('door', 'door.wav') createSnd('window_door', 'door.wav') createSnd('rain', 'door.wav')
            playSnd('door', false, 0, 1, 0, 0, 'd1') playSnd('door', false, 0, 1, 0, 0, 'd2')
            playSnd('window_door', false, 0, 1, 0, 0, 'w') playSnd('rain', false, 0, 1, 0, 0, 'r')
        )");
        game.Frames(2);
        EXPECT_EQ(game.Call(c.call), 0);
        std::vector<std::string> left;
        for (SoundSample* s : game.Game().soundSamples) left.push_back(s->name);
        EXPECT_EQ(left, c.samplesLeft);
        EXPECT_EQ(game.Game().soundTemplates.size(), c.templatesLeft);
        game.Frames(2);
    }
}

// Deleting a template takes its samples with it: none is left with a deleted
// template or stream, and a scenario waiting for one goes on.
TEST(SoundScripts, KillingATemplateDeletesItsSamplesFirst) {
    SoundGame game;
    game.WriteSound("music.wav", LevelWav(2000));
    game.StartGame(R"(
        createSnd('music', 'music.wav', true)
        function listener() playSnd('music', true, 0) done = true end
        playScn('listener', false, 1)
    )");
    game.Frames(3);
    ASSERT_EQ(game.Game().soundSamples.size(), 1u);
    EXPECT_TRUE(game.Game().soundSamples[0]->IsPlaying());
    game.Call("killSndTemplate('mus')");
    EXPECT_TRUE(game.Game().soundSamples.empty());
    EXPECT_TRUE(game.Game().soundContainers.empty());
    game.Frames(2);
    EXPECT_TRUE(game.engine.Boolean("done"));
    EXPECT_EQ(game.Heard().back(), 0.0);
    EXPECT_EQ(Snd::AudioManager::Instance()->SoundCount(), 0u);
}

// setSoundVolume gives every sample the value as it is (its sound gets it
// limited to 0.0 .. 1.0); setSndVolumeByName limits it; setSoundTemplateVolume
// changes the default of samples made afterwards only.
TEST(SoundScripts, VolumesOfSamplesAndTemplates) {
    SoundGame game;
    game.WriteSound("door.wav", LevelWav(300));
    game.StartGame(R"(
        createSnd('door', 'door.wav')
        playSnd('door', false, 0, 0.5, 0, 0, 'a') playSnd('door', false, 0, 0.5, 0, 0, 'b')
    )");
    game.Frames(2);
    SoundSample* a = game.Sample("a");
    SoundSample* b = game.Sample("b");
    game.Call("setSoundVolume(1.5)");
    EXPECT_FLOAT_EQ(a->volume, 1.5f);
    EXPECT_FLOAT_EQ(b->volume, 1.5f);
    EXPECT_EQ(BufferVolume(a), 0);
    game.Call("setSoundVolume(-1)");
    EXPECT_EQ(BufferVolume(b), -10000);
    game.Call("setSndVolumeByName('a', 2)");
    EXPECT_FLOAT_EQ(a->volume, 1.0f);
    game.Call("setSndVolumeByName('b', 0.5)");
    EXPECT_FLOAT_EQ(b->volume, 0.5f);
    EXPECT_EQ(BufferVolume(b), -602);
    game.Frames(1);
    EXPECT_NEAR(game.Heard().back(), kLevel + LevelAt(0.5), 2.0);

    game.Call("setSoundTemplateVolume(0.25)");
    EXPECT_FLOAT_EQ(game.Template("door")->volume, 0.25f);
    EXPECT_FLOAT_EQ(a->volume, 1.0f);
    game.Call("playSnd('door', false, 1, 9999999, 0, 0, 'c')");
    EXPECT_FLOAT_EQ(game.Sample("c")->volume, 0.25f);
}

TEST(SoundScripts, FatalErrorsHaltTheStartScriptWithTheirReport) {
    struct Case {
        const char* script;
        const char* report;
    };
    const Case cases[] = {
        {"createSnd('door', 'Sounds/None.WAV')", "There are no file sounds/none.wav !\n"},
        {"createSnd('door', 'door.wav') createSnd('door', 'door.wav')", "Sound template with name door already exist!\n"},
        {"createSnd('door', 'door.wav') playSnd('Door')", "SoundSample error: not sound template Door!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SoundGame game;
        game.WriteSound("door.wav", LevelWav(30));
        game.engine.WriteStartup(std::string("setGraphics(0, 64, 48, 0, 'sound test') addPath('../data/') ") +
                                 c.script + " after = true");
        EXPECT_FALSE(game.engine.Start());
        EXPECT_TRUE(game.Reported(c.report)) << game.engine.ConsoleLog();
        EXPECT_TRUE(game.engine.IsNil("after"));
        EXPECT_LE(game.Game().soundTemplates.size(), 1u);
        EXPECT_TRUE(game.Game().soundSamples.empty());
    }
}

// When the report returns (as it does before the console exists) construction
// stops and nothing is made: no template of a taken name or a missing file, no
// sample of a missing template, and no scenario is left waiting for it.
TEST(SoundScripts, AReportThatReturnsMakesNothing) {
    SoundGame game;
    game.WriteSound("door.wav", LevelWav(30));
    game.StartGame("");
    CGame& g = game.Game();
    delete g.console;
    g.console = nullptr;
    EXPECT_EQ(SoundTemplate::Create("door", "door.wav", 1.0f, false, {}) != nullptr, true);
    EXPECT_EQ(SoundTemplate::Create("door", "door.wav", 1.0f, false, {}), nullptr);
    EXPECT_EQ(SoundTemplate::Create("bell", "bell.wav", 1.0f, false, {}), nullptr);
    EXPECT_EQ(g.soundTemplates.size(), 1u);
    EXPECT_EQ(g.soundContainers[0]->counter, 1);
    game.engine.Lua(R"(
        function player() playSnd('bell', true) end
        playScn('player', false, 1)
    )");
    ASSERT_EQ(g.scenarios.size(), 1u);
    game.Frames(1);
    // Its yield waited for nothing, which ends the scenario's run.
    EXPECT_TRUE(g.scenarios.empty());
    EXPECT_TRUE(g.soundSamples.empty());
}

// A failure of the audio library (no sound device open yet, a file no loader
// takes) ends the start script like an error and leaves nothing half made.
TEST(SoundScripts, AFileTheAudioLibraryCannotLoadMakesNoTemplate) {
    struct Case {
        const char* startup;
        const char* message;
    };
    const Case cases[] = {
        {"addPath('../data/') createSnd('door', 'door.wav')", "AudioManager not initialized"},
        {"setGraphics(0, 64, 48, 0, 'sound test') addPath('../data/') createSnd('bad', 'bad.wav', true)",
         "Can't load file ../data/bad.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startup);
        SoundGame game;
        game.WriteSound("door.wav", LevelWav(30));
        game.WriteSound("bad.wav", "RIFF, but nothing a loader takes");
        platform::window::ClearRecordedMessageBoxes();
        EXPECT_FALSE(game.engine.Start(std::string(c.startup) + " after = true"));
        const auto& boxes = platform::window::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_TRUE(game.Game().soundTemplates.empty());
        EXPECT_TRUE(game.Game().soundContainers.empty());
    }
}

TEST(SoundScripts, TheMemoryReportCountsTheLoadedSounds) {
    SoundGame game;
    game.WriteSound("door.wav", LevelWav(1000));  // 88200 bytes
    game.WriteSound("music.wav", LevelWav(100));  // streamed: a ring of 3 seconds, 264600 bytes
    game.StartGame("createSnd('door', 'door.wav') createSnd('music', 'music.wav', true) cls() memrep()");
    EXPECT_NE(game.engine.ConsoleLog().find("Loaded Sounds memory : " + std::to_string((88200 + 264600) >> 10)),
              std::string::npos)
        << game.engine.ConsoleLog();
}

}  // namespace
