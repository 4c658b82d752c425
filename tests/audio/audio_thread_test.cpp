// The audio thread running on its own: the main thread gets in between two of
// its passes, sounds are played, stopped and released while it refills them and
// another thread consumes the output, and on SDL's disk driver the file it
// writes holds the samples of a real Ogg file, in order.
#include "audio/in_memory_sound.h"
#include "sound_fixture.h"
#include "support/byte_writer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace sound_test;
using namespace sound_files;
using Clock = std::chrono::steady_clock;

// Waits for a condition that another thread brings about; false after a
// generous time (the other thread is stuck).
template <class Condition>
bool Eventually(Condition condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

class AudioThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Snd::AudioManager::Init(nullptr);
        manager = Snd::AudioManager::Instance();
        manager->RegisterLoader(&wav);
        manager->RegisterLoader(&ogg);
    }
    void TearDown() override { Snd::AudioManager::Done(); }

    platform::audio::ManualSink sink;
    Snd::WavLoader wav;
    Snd::OggLoader ogg;
    Snd::AudioManager* manager = nullptr;
    TempDir dir;
};

TEST_F(AudioThreadTest, TheMainThreadGetsInBetweenTwoPasses) {
    ASSERT_TRUE(Eventually([] { return Snd::AudioManager::PassCount() > 2; }));
    // A barging mutex lets the thread run thousands of passes before the main
    // thread gets in. A fair one lets at most the pass under way finish, and one
    // more when the main thread is descheduled before it queues; a loaded
    // machine can do that to any single round, so the typical round is judged.
    std::vector<uint64_t> passes;
    for (int round = 0; round < 51; ++round) {
        const uint64_t before = Snd::AudioManager::PassCount();
        manager->GetTotalBytes();  // waits for the global mutex
        passes.push_back(Snd::AudioManager::PassCount() - before);
    }
    std::nth_element(passes.begin(), passes.begin() + 25, passes.end());
    EXPECT_LE(passes[25], 2u);
    EXPECT_LE(*std::max_element(passes.begin(), passes.end()), 100u);
}

// On a real-time output (SDL's dummy driver here), which consumes no faster
// than a sound card: a stream's refills then always come well within its ring.
TEST(AudioThreadOnARealOutput, SoundsComeAndGoWhileTheThreadRefillsThem) {
    TempDir dir;
    Snd::WavLoader wav;
    Snd::OggLoader ogg;
    Snd::AudioManager::Init(nullptr);
    Snd::AudioManager* manager = Snd::AudioManager::Instance();
    manager->RegisterLoader(&wav);
    manager->RegisterLoader(&ogg);
    EXPECT_NE(manager->GetDevice()->Output(), platform::audio::OutputKind::Manual);
    const std::string file = dir.Write("a.wav", PcmWav(22050, 16, 2, NoiseBytes(88200 * 2)));
    for (int round = 0; round < 60; ++round) {
        Snd::Sound* stream = manager->LoadSound(file, 1);
        Snd::Sound* inMemory = manager->LoadSound(file, 0);
        Snd::Sound* clone = inMemory->Clone();
        stream->Play(0, 300, true);
        inMemory->Play(0, 0, false);
        clone->Play(500, 0, true);
        clone->FadeTo(Snd::Volume(0.0), 200, true);
        stream->SetVolume(Snd::Volume(0.7));
        if (round % 3 == 0) {
            stream->Pause();
            stream->Resume();
        }
        if (round % 2 == 0) stream->Stop();
        for (Snd::Sound* sound : {stream, inMemory, clone}) manager->ReleaseSound(sound);
    }
    EXPECT_EQ(manager->SoundCount(), 0u);
    EXPECT_TRUE(Snd::AudioManager::LastThreadFailure().empty()) << Snd::AudioManager::LastThreadFailure();
    Snd::AudioManager::Done();
}

TEST_F(AudioThreadTest, AManagerOpenedAgainGetsARunningThread) {
    Snd::AudioManager::Done();
    Snd::AudioManager::Init(nullptr);
    manager = Snd::AudioManager::Instance();
    const uint64_t before = Snd::AudioManager::PassCount();
    EXPECT_TRUE(Eventually([&] { return Snd::AudioManager::PassCount() > before + 2; }));
}

// SDL's disk driver writes what the device would play to a file: a sound played
// at full volume in the output's own format must be there sample for sample.
TEST(AudioOutput, SdlPlaysARealOggFileMixedAndInOrder) {
    TempDir dir;
    const std::string output = dir.Path() + "/output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // faster than real time
    const std::string path = kThemeSounds + "complete.oga";  // 44100 Hz stereo
    ReadInstalled(path);
    const std::string reference = DecodeOggReference(path);
    {
        Snd::WavLoader wav;
        Snd::OggLoader ogg;
        Snd::AudioManager::Init(nullptr);
        Snd::AudioManager* manager = Snd::AudioManager::Instance();
        EXPECT_EQ(manager->GetDevice()->Output(), platform::audio::OutputKind::Sdl);
        manager->RegisterLoader(&wav);
        manager->RegisterLoader(&ogg);
        Snd::Sound* sound = manager->LoadSound(path, 0);
        sound->Play(0, 0, false);
        EXPECT_TRUE(Eventually([&] { return !sound->IsPlaying(); }));
        manager->ReleaseSound(sound);
        Snd::AudioManager::Done();
    }
    const std::string played = LoadBytes(output);
    // The sound starts after some silence; from its first sound on the file holds
    // every sample of the decode up to the duration's last whole millisecond.
    const size_t first = reference.find_first_not_of('\0') / 4 * 4;
    ASSERT_LT(first, reference.size());
    const size_t at = played.find(reference.substr(first, 4096));
    ASSERT_NE(at, std::string::npos) << "the sound is not in the output";
    const size_t length = static_cast<size_t>(reference.size() / 4 / 44100.0 * 1000) * 44100 / 1000 * 4 - first - 4;
    ASSERT_GE(played.size(), at + length);
    EXPECT_SAME_BYTES(played.substr(at, length), reference.substr(first, length));
}

}  // namespace
