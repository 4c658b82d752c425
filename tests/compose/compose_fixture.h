// Shared by the composition tests: a game started with its devices open (the
// sound device on the manual sink) and the console made, so fatal errors are
// reported (and, inside the frame loop, halt); a data folder as the one search
// directory holding an at30 file with layers, a sound file and a nested
// composition; compositions loaded from C++ and the registries read back.
#pragma once

#include "animation/ani_template.h"
#include "compose/compose.h"
#include "core/console.h"
#include "core/game.h"
#include "platform/audio/manual_sink.h"
#include "resources/image_container.h"
#include "sound/sound_template.h"
#include "support/at_file_writer.h"
#include "support/byte_writer.h"
#include "support/cmp_file_writer.h"
#include "support/engine_fixture.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace compose_test {

using namespace testing_support;

// figure.at: 10 frames; layer "body" holds frames 1 to 4 and "arm" 5 to 7 (by
// the file's numbers, which the loader takes as the first image index).
inline std::string FigureAt() {
    AtFile file = FrameStrip(10, 4, 0xFF336699u);
    file.layers = {{"body", 1, 4}, {"arm", 5, 3}};
    return EncodeAt30(file);
}

// 20 ms of a quiet tone, 22050 Hz 16-bit mono.
inline std::string ToneWav() {
    std::string pcm;
    for (int i = 0; i < 441; ++i) PutInt16(pcm, static_cast<int16_t>((i % 20) * 100));
    return PcmWav(22050, 16, 1, pcm);
}

// A composition of two frames and nothing else, in the text form.
inline CmpFile EmptyTimeline() {
    CmpFile file;
    file.frames = {{50, ""}, {60, ""}};
    return file;
}

class ComposeTest : public testing::Test {
protected:
    void SetUp() override {
        engine.WriteStartup("setGraphics(0, 64, 48, 0, 'compose test')\naddPath('../data/')\n");
        ASSERT_TRUE(engine.Start()) << engine.ConsoleLog();
        ASSERT_NE(Game().console, nullptr);
        Data("figure.at", FigureAt());
        Data("tone.wav", ToneWav());
        Data("inner.cmp", WriteTextCmp(EmptyTimeline()));
    }

    CGame& Game() { return engine.Game(); }

    // Writes data/<name> and returns the name.
    std::string Data(const std::string& name, const std::string& bytes) {
        engine.WriteFile("data/" + name, bytes);
        return name;
    }

    // Loads a composition of that name, not registered; fails the test when it is refused.
    std::unique_ptr<CCompose> Load(const std::string& name, const std::string& file) {
        std::unique_ptr<CCompose> made = LoadCompose(name, file);
        EXPECT_NE(made, nullptr) << engine.ConsoleLog();
        return made;
    }
    // Enters a loaded composition into the registry, as createCmp does.
    CCompose* Register(std::unique_ptr<CCompose> c) {
        Game().composes.push_back(c.get());
        return c.release();
    }
    // Takes the composition out of the registry and destroys it, as killCmp does.
    void Kill(CCompose* c) {
        auto& list = Game().composes;
        list.erase(std::find(list.begin(), list.end(), c));
        delete c;
    }

    bool Reported(const std::string& text) const { return engine.Reported(text); }

    // Everything compositions make for themselves is gone.
    void ExpectNothingLeft() {
        EXPECT_TRUE(Game().composes.empty());
        EXPECT_TRUE(Game().aniTemplates.empty());
        EXPECT_TRUE(Game().imageContainers.empty());
        EXPECT_TRUE(Game().soundTemplates.empty());
        EXPECT_TRUE(Game().soundContainers.empty());
        EXPECT_TRUE(Game().soundSamples.empty());
        EXPECT_TRUE(Game().unplacedAnimations.empty());
        for (const auto& layer : Game().aniLayers)
            for (const auto& slots : layer) EXPECT_TRUE(slots.empty());
    }

    // Declared first: the sound device opens on it and is gone before it.
    platform::audio::ManualSink sink;
    EngineFixture engine;
};

}  // namespace compose_test
