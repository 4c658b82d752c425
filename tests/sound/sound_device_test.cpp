// The sound device over the audio library: empty objects, sounds that share a
// buffer's data, volume limits, fades, streams with and without their ring, and
// how the device opens and closes with the game.
#include "sound_game_fixture.h"

#include "audio/sound_impl.h"
#include "devices/graphic_device.h"
#include "platform/audio/failures.h"
#include "sound/dx_sound.h"
#include "support/temp_dir.h"

#include <memory>

namespace {

using namespace sound_test;
using platform::audio::Buffer;
using Thread = Snd::AudioManager::AudioThread;

Buffer* BufferOf(Snd::Sound* sound) { return dynamic_cast<Snd::SoundImpl&>(*sound).GetBuffer(); }

// The device on the manual sink with the audio thread's passes run by hand.
class SoundDevice : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Init()); }
    void TearDown() override { EXPECT_TRUE(device.Shutdown()); }

    std::string File(const std::string& name, uint32_t ms) { return dir.Write(name, LevelWav(ms)); }
    std::unique_ptr<CSoundBuffer> Loaded(const std::string& file) {
        std::unique_ptr<CSoundBuffer> buffer(device.CreateBuffer());
        EXPECT_TRUE(buffer->Load(file.c_str()));
        return buffer;
    }
    std::unique_ptr<CSoundStream> Stream(const std::string& file) {
        std::unique_ptr<CSoundStream> stream(device.CreateStream());
        EXPECT_TRUE(stream->Load(file.c_str()));
        return stream;
    }
    std::unique_ptr<CSound> SoundOf(CSoundBuffer* buffer) { return std::unique_ptr<CSound>(device.CreateSound(buffer)); }
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            sink.Render(kFrameOutput);
            Snd::AudioManager::RunPass();
        }
    }
    static int32_t VolumeOf(CSound& sound) { return BufferOf(dynamic_cast<CDxSound&>(sound).GetSound())->Info().volume; }
    static int32_t VolumeOf(CSoundStream& stream) {
        return BufferOf(dynamic_cast<CDxSoundStream&>(stream).GetSound())->Info().volume;
    }

    platform::audio::ManualSink sink;
    CDxSoundDevice device{Thread::ByHand};
    testing_support::TempDir dir;
};

// Objects that never loaded a sound do nothing: the sound made from an empty
// buffer, and a stream that never loaded.
TEST_F(SoundDevice, ObjectsWithoutASoundDoNothing) {
    std::unique_ptr<CSoundBuffer> empty(device.CreateBuffer());
    EXPECT_EQ(empty->Duplicate(), nullptr);
    std::unique_ptr<CSound> sound = SoundOf(empty.get());
    std::unique_ptr<CSoundStream> stream(device.CreateStream());
    EXPECT_FALSE(stream->HasPlaybackBuffer());
    for (CSoundPlayback* playback : {static_cast<CSoundPlayback*>(sound.get()), static_cast<CSoundPlayback*>(stream.get())}) {
        playback->Play(0, 0, true);
        playback->SetVolume(0.5f);
        playback->FadeTo(100, 0.0f, true);
        playback->FadeToAlt(100, 0.0f, true);
        playback->Pause();
        playback->Resume();
        playback->Reset();
        playback->Stop();
        EXPECT_FALSE(playback->IsPlaying());
        EXPECT_EQ(playback->GetVolume(), 0.0f);
    }
    EXPECT_EQ(Snd::AudioManager::Instance()->SoundCount(), 0u);
}

// A second Load keeps the first sound; every sound of a buffer shares its
// bytes and plays on its own.
TEST_F(SoundDevice, SoundsOfOneBufferShareItsDataAndPlayOnTheirOwn) {
    std::unique_ptr<CSoundBuffer> buffer = Loaded(File("short.wav", 20));
    EXPECT_FALSE(buffer->Load(File("long.wav", 100).c_str()));
    std::unique_ptr<CSound> one = SoundOf(buffer.get());
    std::unique_ptr<CSound> two = SoundOf(buffer.get());
    Buffer* first = BufferOf(dynamic_cast<CDxSound&>(*one).GetSound());
    Buffer* second = BufferOf(dynamic_cast<CDxSound&>(*two).GetSound());
    EXPECT_NE(first, second);
    EXPECT_EQ(first->Info().data, second->Info().data);
    EXPECT_EQ(first->Info().bytes, 20u * 882 / 10);  // the first file's

    one->SetVolume(0.5f);
    one->Play(0, 0, false);
    Step();
    EXPECT_TRUE(one->IsPlaying());
    EXPECT_FALSE(two->IsPlaying());
    EXPECT_EQ(second->Info().play, 0u);
    EXPECT_EQ(VolumeOf(*two), 0);
    Step();
    EXPECT_FALSE(one->IsPlaying());  // 20 ms: over after two steps
}

// Volumes reach the sound limited to 0.0 .. 1.0, for set and fade alike; the
// two fades are one.
TEST_F(SoundDevice, VolumesAreLimitedAndBothFadesAreOne) {
    std::unique_ptr<CSoundBuffer> buffer = Loaded(File("music.wav", 2000));
    std::unique_ptr<CSoundStream> stream = Stream(File("stream.wav", 2000));
    std::unique_ptr<CSound> sound = SoundOf(buffer.get());
    sound->Play(0, 0, true);
    stream->Play(0, 0, true);
    const struct {
        float given;
        int32_t hundredths;
    } cases[] = {{1.5f, 0}, {-0.2f, -10000}, {0.5f, -602}, {1.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        sound->SetVolume(c.given);
        stream->SetVolume(c.given);
        EXPECT_EQ(VolumeOf(*sound), c.hundredths);
        EXPECT_EQ(VolumeOf(*stream), c.hundredths);
    }

    std::unique_ptr<CSound> other = SoundOf(buffer.get());
    other->Play(0, 0, true);
    sound->SetVolume(1.0f);
    other->SetVolume(1.0f);
    sound->FadeTo(500, -3.0f, false);
    other->FadeToAlt(500, 0.0f, false);
    stream->FadeTo(500, 7.0f, false);
    for (int i = 0; i < 60; ++i) {
        Step();
        ASSERT_EQ(VolumeOf(*sound), VolumeOf(*other)) << "step " << i;
    }
    EXPECT_EQ(VolumeOf(*sound), -10000);
    EXPECT_EQ(VolumeOf(*stream), 0);
}

// A stream holds its ring only from Play until it stops: without it the calls
// that need it do nothing (the library would throw), and GetVolume gives 0.0.
TEST_F(SoundDevice, AStreamWithoutItsRingLetsTheCallsThatNeedItGo) {
    std::unique_ptr<CSoundStream> stream = Stream(File("stream.wav", 30));
    const auto useEverything = [&stream] {
        stream->SetVolume(0.5f);
        stream->FadeTo(100, 0.0f, true);
        stream->FadeToAlt(100, 0.0f, true);
        stream->Pause();
        stream->Resume();
        stream->Reset();
        EXPECT_EQ(stream->GetVolume(), 0.0f);
        EXPECT_FALSE(stream->IsPlaying());
    };
    EXPECT_FALSE(stream->HasPlaybackBuffer());
    useEverything();
    stream->Play(0, 0, false);
    EXPECT_TRUE(stream->HasPlaybackBuffer());
    stream->SetVolume(0.5f);
    EXPECT_NEAR(stream->GetVolume(), 0.5f, 0.001f);
    Step(4);
    EXPECT_FALSE(stream->HasPlaybackBuffer());
    useEverything();
}

// Deleting a playing stream takes its sound out of the audio thread's lists
// and gives its ring back to the pool.
TEST_F(SoundDevice, DeletingAPlayingStreamReleasesItsSoundAndRing) {
    std::unique_ptr<CSoundStream> stream = Stream(File("stream.wav", 2000));
    stream->Play(0, 0, true);
    Step();
    Snd::AudioManager* manager = Snd::AudioManager::Instance();
    Buffer* ring = BufferOf(dynamic_cast<CDxSoundStream&>(*stream).GetSound());
    ASSERT_EQ(manager->PlayingSounds().size(), 1u);
    EXPECT_EQ(ring->Info().refs, 2u);
    stream.reset();
    EXPECT_EQ(manager->SoundCount(), 0u);
    EXPECT_TRUE(manager->PlayingSounds().empty());
    EXPECT_EQ(manager->PoolSize(), 1u);
    EXPECT_EQ(ring->Info().refs, 1u);
    EXPECT_FALSE(ring->Info().playing);
}

// Closing with a sound still loaded fails without throwing; the device is
// closed once the sound is gone.
TEST(SoundDeviceLife, ShutdownWithASoundLeftAnswersFalse) {
    platform::audio::ManualSink sink;
    testing_support::TempDir dir;
    CDxSoundDevice device{Thread::ByHand};
    ASSERT_TRUE(device.Init());
    std::unique_ptr<CSoundBuffer> buffer(device.CreateBuffer());
    buffer->Load(dir.Write("a.wav", LevelWav(10)).c_str());
    EXPECT_FALSE(device.Shutdown());
    buffer.reset();
    Snd::AudioManager::Done();
    EXPECT_EQ(platform::audio::StartupCount(), 0);
}

// setGraphics opens the sound device on the game's window after the input
// device; a second call keeps it open; a device that cannot open makes it
// answer 0 and end the game, with nothing thrown.
TEST(SoundDeviceLife, SetGraphicsOpensTheDeviceOnTheGamesWindow) {
    SoundGame game;
    game.WriteSound("door.wav", LevelWav(30));
    game.StartGame("createSnd('door', 'door.wav')");
    CGame& g = game.Game();
    Snd::AudioManager* manager = Snd::AudioManager::Instance();
    EXPECT_EQ(manager->GetDevice()->Window(), g.graphicDevice->GetHWND());
    EXPECT_TRUE(dynamic_cast<CDxSoundDevice&>(*g.soundDevice).IsOpen());
    EXPECT_EQ(game.Call("setGraphics(0, 80, 60, 0, 'again')"), 1);
    EXPECT_EQ(Snd::AudioManager::Instance(), manager);
    EXPECT_EQ(manager->SoundCount(), 1u);
    game.Call("playSnd('door')");
    game.Frames(2);
    EXPECT_EQ(game.HeardFrames(), 1);
}

TEST(SoundDeviceLife, ADeviceThatCannotOpenMakesSetGraphicsAnswer0) {
    platform::audio::ManualSink sink;
    platform::audio::FailNext(platform::audio::Call::Initialize, platform::audio::Result::Generic);
    testing_support::EngineFixture engine;
    ASSERT_TRUE(engine.Start("r = setGraphics(0, 64, 48, 0, 'no sound')"));
    platform::audio::ClearFailures();
    EXPECT_EQ(engine.Number("r"), 0);
    EXPECT_TRUE(engine.Game().quitRequested);
    EXPECT_EQ(engine.Game().console, nullptr);
    EXPECT_FALSE(dynamic_cast<CDxSoundDevice&>(*engine.Game().soundDevice).IsOpen());
    EXPECT_EQ(engine.RunFrames(5), 1);
}

}  // namespace
