// One frame of many moving animations from one atlas, a third drawn plain, a
// third scaled and a third turned: the animation pass and the draw pass timed
// apart, in microseconds per animation, at several counts to show that both
// stay linear.
#include "animation/ani_template.h"
#include "animation/animation.h"
#include "core/game.h"
#include "devices/graphic_device.h"
#include "support/at_file_writer.h"
#include "support/engine_fixture.h"
#include "support/plain_image_writer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace testing_support;

constexpr int32_t kFrames = 16;
constexpr int32_t kFrameSize = 32;
constexpr uint32_t kFrameStepMs = 16;
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;

// A game with one template on a 16-frame atlas and `count` animations of it.
class AtlasScene {
public:
    explicit AtlasScene(int count) {
        engine_.Start("");
        // The device opens before the atlas loads, so that its texture is made on it.
        engine_.Game().graphicDevice->Init(kScreenWidth, kScreenHeight, false, false, "bench", nullptr, nullptr);
        TestPicture atlas = SolidPicture(kFrameSize * kFrames, kFrameSize, 0);
        AtFile file;
        for (int32_t i = 0; i < kFrames; ++i) {
            FillRect(atlas, i * kFrameSize + 4, 4, kFrameSize - 8, kFrameSize - 8, 0xFF3080E0u);
            AtFrame frame;
            frame.x = i * kFrameSize;
            frame.width = frame.height = kFrameSize;
            file.frames.push_back(frame);
        }
        file.textures = {EncodePng(atlas)};
        engine_.WriteFile("data/atlas.at", EncodeAt30(file));
        CGame& game = engine_.Game();
        game.searchPaths = {"../data/"};
        game.SetGroupLayer("sprite", 1);
        AniTemplateDefaults defaults;
        defaults.firstFrame = 1;
        defaults.lastFrame = kFrames;
        defaults.subLayer = 1;
        defaults.fps = 12;
        new AniTemplate("sprite", "atlas.at", defaults);
        for (int i = 0; i < count; ++i) {
            AnimationParams p;
            p.templateName = "sprite";
            p.loops = 0;
            p.visible = true;
            p.subLayer = 1 + i % 4;
            p.startX = (i * 37) % kScreenWidth;
            p.startY = (i * 53) % kScreenHeight;
            p.endX = kScreenWidth - p.startX;
            p.endY = kScreenHeight - p.startY;
            p.speed = static_cast<float>(40 + i % 60);
            switch (i % 3) {
            case 1:
                p.scaleMode = kScaleFixed;
                p.scaleA = 1.5f;
                p.scaleB = 0.75f;
                break;
            case 2:
                p.rotation = static_cast<float>(i % 360);
                break;
            default:
                break;
            }
            new CAnimation(p);
        }
    }
    CGame& Game() { return engine_.Game(); }

private:
    EngineFixture engine_;
};

// The time of one pass divided among its animations.
void PerAnimation(benchmark::State& state, int count) {
    state.counters["per_animation"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AnimationPass(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    AtlasScene scene(count);
    CGame& game = scene.Game();
    for (auto _ : state) {
        game.frameTime += kFrameStepMs;
        game.ProcessAnimations();
    }
    PerAnimation(state, count);
}
BENCHMARK(BM_AnimationPass)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_DrawPass(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    AtlasScene scene(count);
    CGame& game = scene.Game();
    game.ProcessAnimations();
    // Every pass draws into one open frame.
    game.graphicDevice->BeginFrame();
    for (auto _ : state) game.Draw();
    game.graphicDevice->EndFrame();
    PerAnimation(state, count);
}
BENCHMARK(BM_DrawPass)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
