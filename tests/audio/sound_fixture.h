// The audio manager on the manual sink with its thread run by hand: each step
// renders some output and then runs one pass of the audio thread, so every
// cursor, refill and end falls on an exact byte. WAV and Ogg prototypes are
// registered as the engine's sound device registers them.
#pragma once

#include "audio/audio_manager.h"
#include "audio/ogg_loader.h"
#include "audio/sound_impl.h"
#include "audio/wav_loader.h"
#include "platform/audio/failures.h"
#include "platform/audio/manual_sink.h"
#include "sound_files.h"
#include "support/ogg_writer.h"
#include "support/temp_dir.h"
#include "support/wav_writer.h"
#include "zendro/exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sound_test {

using namespace testing_support;
using platform::audio::Buffer;
using platform::audio::Call;
using platform::audio::Result;

// Where two byte strings first differ ("same" when they do not), without
// printing megabytes of bytes.
inline std::string FirstDifference(const std::string& actual, const std::string& expected) {
    const size_t common = std::min(actual.size(), expected.size());
    for (size_t i = 0; i < common; ++i)
        if (actual[i] != expected[i]) return "byte " + std::to_string(i);
    if (actual.size() != expected.size())
        return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size());
    return "same";
}
#define EXPECT_SAME_BYTES(actual, expected) EXPECT_EQ(sound_test::FirstDifference(actual, expected), "same")

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::audio::ClearFailures();
        Snd::AudioManager::Init(nullptr, Snd::AudioManager::AudioThread::ByHand);
        manager = Snd::AudioManager::Instance();
        manager->RegisterLoader(&wav);
        manager->RegisterLoader(&ogg);
        manager->GetDevice()->SetTap(true);
    }
    void TearDown() override {
        platform::audio::ClearFailures();
        for (Snd::Sound* sound : loaded) manager->ReleaseSound(sound);
        Snd::AudioManager::Done();
    }

    // Loads a file written into the test's directory.
    Snd::Sound* Load(const std::string& bytes, int type = 0, const std::string& name = "sound.wav") {
        return LoadPath(dir.Write(name, bytes), type);
    }
    Snd::Sound* LoadPath(const std::string& path, int type = 0) {
        Snd::Sound* sound = manager->LoadSound(path, type);
        if (sound) loaded.push_back(sound);
        return sound;
    }
    Snd::Sound* Clone(Snd::Sound* sound) {
        Snd::Sound* clone = sound->Clone();
        loaded.push_back(clone);
        return clone;
    }

    void Release(Snd::Sound*& sound) {
        std::erase(loaded, sound);
        manager->ReleaseSound(sound);
    }

    // Renders `frames` output frames, then one pass of the audio thread.
    void Step(uint32_t frames = 441) {
        sink.Render(frames);
        Snd::AudioManager::RunPass();
    }
    void Steps(int count, uint32_t frames = 441) {
        for (int i = 0; i < count; ++i) Step(frames);
    }

    static Buffer* BufferOf(Snd::Sound* sound) { return dynamic_cast<Snd::SoundImpl&>(*sound).GetBuffer(); }
    static std::string Tap(Snd::Sound* sound) { return TapOf(BufferOf(sound)); }
    // A stream's ring outlives the stream's hold on it (it goes back to the pool).
    static std::string TapOf(Buffer* buffer) {
        const std::vector<uint8_t> bytes = buffer->TakeTap();
        return std::string(bytes.begin(), bytes.end());
    }
    static int32_t VolumeOf(Snd::Sound* sound) { return BufferOf(sound)->Info().volume; }
    static uint32_t CursorOf(Snd::Sound* sound) { return BufferOf(sound)->Info().play; }

    bool IsPlayingInManager(Snd::Sound* sound) {
        for (Snd::Sound* playing : manager->PlayingSounds())
            if (playing == sound) return true;
        return false;
    }

    platform::audio::ManualSink sink;
    Snd::WavLoader wav;
    Snd::OggLoader ogg;
    Snd::AudioManager* manager = nullptr;
    TempDir dir;
    std::vector<Snd::Sound*> loaded;
};

}  // namespace sound_test
