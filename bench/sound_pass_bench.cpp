// The sound pass over many playing samples of one in-memory sound, half of
// them with a fade that fires in every pass (re-armed before it), in
// nanoseconds per sample, at several counts to show that it stays linear. The
// audio thread runs no passes meanwhile (its passes are run by hand), so the
// figure is the main thread's own work.
#include "core/game.h"
#include "platform/audio/manual_sink.h"
#include "sound/dx_sound.h"
#include "sound/sound_sample.h"
#include "sound/sound_template.h"
#include "support/engine_fixture.h"
#include "support/wav_writer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace testing_support;

constexpr uint32_t kFrameStepMs = 16;

// A game whose sound device plays on the manual sink, one template of a
// second of sound and `count` endless samples of it, started by a first pass.
class SoundScene {
public:
    explicit SoundScene(int count) {
        engine_.WriteFile("data/tone.wav", PcmWav(44100, 16, 2, NoiseBytes(176400)));
        CGame& game = engine_.Game();
        engine_.Start("");
        delete game.soundDevice;
        game.soundDevice = new CDxSoundDevice(Snd::AudioManager::AudioThread::ByHand);
        game.soundDevice->Init();
        game.searchPaths = {"../data/"};
        SoundTemplate::Create("tone", "tone.wav", 1.0f, false, SoundFade{});
        for (int i = 0; i < count; ++i) {
            SoundSample* s = SoundSample::Create("tone", false, 0, 1.0f, 0, 0, SoundFade{});
            if (i % 2 == 0) fading_.push_back(s);
        }
        game.ProcessSounds();
    }
    CGame& Game() { return engine_.Game(); }
    // Gives half the samples a fade that is due now.
    void ArmFades() {
        for (SoundSample* s : fading_) s->fade = SoundFade{1, 0, 500, 0.5f, 0};
    }

private:
    platform::audio::ManualSink sink_;
    EngineFixture engine_;
    std::vector<SoundSample*> fading_;
};

void BM_SoundPass(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    SoundScene scene(count);
    CGame& game = scene.Game();
    for (auto _ : state) {
        scene.ArmFades();
        game.frameTime += kFrameStepMs;
        game.ProcessSounds();
    }
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SoundPass)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
