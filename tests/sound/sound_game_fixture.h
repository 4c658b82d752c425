// A started game whose sound device plays on the manual sink with its audio
// thread running. Each frame first renders 10 ms of output (the clock steps
// 10 ms a frame too) and waits until the audio thread has seen it, so the sound
// pass of that frame finds every sound that ended as stopped. What was heard
// is kept as the level of each frame's 10 ms.
#pragma once

#include "audio/audio_manager.h"
#include "core/game.h"
#include "platform/audio/manual_sink.h"
#include "sound/sound_container.h"
#include "sound/sound_sample.h"
#include "sound/sound_template.h"
#include "support/engine_fixture.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace sound_test {

// Output frames of one game frame: 10 ms at 44100 Hz.
constexpr uint32_t kFrameOutput = 441;
// The level of the tests' sounds at full volume.
constexpr int16_t kLevel = 8000;

// `ms` of a constant level, 44100 Hz, 16-bit mono, so that what is heard shows
// each sound's volume exactly (and 10 ms is one game frame).
inline std::string LevelWav(uint32_t ms, int16_t level = kLevel) {
    std::string pcm;
    const uint32_t frames = ms * 441 / 10;
    for (uint32_t i = 0; i < frames; ++i) {
        pcm += static_cast<char>(level & 0xFF);
        pcm += static_cast<char>((level >> 8) & 0xFF);
    }
    return testing_support::PcmWav(44100, 16, 1, pcm);
}

// The level a volume gives a sound of kLevel (the library's hundredths of a decibel).
inline double LevelAt(double volume) {
    const int hundredths = static_cast<int>(-2000.0 * std::log10(1.0 / volume));
    return kLevel * std::pow(10.0, hundredths / 2000.0);
}

class SoundGame {
public:
    // Starts the game with the graphics, input and sound devices open and the
    // data folder as the search directory, after the sound files.
    void StartGame(const std::string& startup) {
        engine.WriteStartup("setGraphics(0, 64, 48, 0, 'sound test')\naddPath('../data/')\n" + startup);
        ASSERT_TRUE(engine.Start()) << engine.ConsoleLog();
        ASSERT_TRUE(sink.Attached());
    }
    // Starts it with no sound device open and the console made, so that
    // fatal errors report and halt.
    void StartWithoutDevices(const std::string& startup) {
        engine.WriteStartup("addPath('../data/')\n" + startup);
        engine.Game().Init();
        engine.CreateConsole();
        engine.Game().InitScript();
    }

    void WriteSound(const std::string& file, const std::string& bytes) { engine.WriteFile("data/" + file, bytes); }

    // Runs `count` frames, each after 10 ms of output the audio thread has seen.
    void Frames(int count) {
        engine.onFrame = [this](int) { Render(); };
        engine.RunFrames(count);
    }
    void Render() {
        const std::vector<int16_t> out = sink.Render(kFrameOutput);
        long sum = 0;
        for (size_t i = 0; i < out.size(); i += 2) sum += std::abs(out[i]);
        levels.push_back(static_cast<double>(sum) / kFrameOutput);
        Settle();
    }
    // Waits until the audio thread has finished passes that began after the
    // output moved: one pass may have read the cursors before, and each pass
    // takes out at most one sound that stopped.
    void Settle() {
        Snd::AudioManager* manager = Snd::AudioManager::Instance();
        const uint64_t target = Snd::AudioManager::PassCount() + 2 + manager->PlayingSounds().size();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Snd::AudioManager::PassCount() < target) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the audio thread is stuck";
            std::this_thread::yield();
        }
    }

    // The level heard in each frame since the game started (10 ms each).
    std::vector<double> Heard() const { return levels; }
    // Frames in which something was heard.
    int HeardFrames() const {
        int count = 0;
        for (double level : levels) count += level > 0.5 ? 1 : 0;
        return count;
    }

    double Call(const std::string& call) { return engine.Call(call); }
    bool Reported(const std::string& text) const { return engine.Reported(text); }
    CGame& Game() { return engine.Game(); }
    SoundSample* Sample(const std::string& name) { return FindSoundSample(name); }
    SoundTemplate* Template(const std::string& name) { return FindSoundTemplate(name); }

    // Declared first: the device opens on it and is gone before it.
    platform::audio::ManualSink sink;
    testing_support::EngineFixture engine;
    std::vector<double> levels;
};

}  // namespace sound_test
