// The composition pass over playing compositions whose every element is
// placed in every pass (each pass enters a frame): the cost per element for
// 10 to 100 compositions of 10 to 40 elements, which should stay the same.
#include "compose/compose.h"
#include "core/game.h"
#include "devices/graphic_device.h"
#include "support/at_file_writer.h"
#include "support/cmp_file_writer.h"
#include "support/engine_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace testing_support;

constexpr int32_t kFrames = 8;
constexpr int32_t kFrameMs = 16;

// Elements showing the images of figure.at, each moving and turning a little
// from frame to frame.
CmpFile Composition(int32_t elements) {
    CmpFile file;
    for (int32_t f = 0; f < kFrames; ++f) file.frames.push_back({kFrameMs, ""});
    for (int32_t e = 0; e < elements; ++e) {
        CmpElement element{.file = "figure.at", .id = e % 8 + 1};
        for (int32_t f = 0; f < kFrames; ++f)
            element.cells.push_back({.frame = f % 4, .x = static_cast<float>(e * 3 + f), .y = static_cast<float>(f),
                                     .scaleX = 1.25f, .scaleY = 0.75f, .rotation = 2.0f * f, .pivotX = 2,
                                     .pivotY = 2, .alpha = 200});
        file.elements.push_back(std::move(element));
    }
    return file;
}

void BM_ComposePass(benchmark::State& state) {
    const auto compositions = static_cast<int32_t>(state.range(0));
    const auto elements = static_cast<int32_t>(state.range(1));
    EngineFixture engine;
    engine.Start("");
    CGame& game = engine.Game();
    game.graphicDevice->Init(64, 48, false, false, "bench", nullptr, nullptr);
    game.searchPaths = {"../data/"};
    game.SetGroupLayer("Show", 1);
    engine.WriteFile("data/figure.at", EncodeAt30(FrameStrip(4, 4, 0xFF336699u)));
    engine.WriteFile("data/show.cmp", WriteTextCmp(Composition(elements)));
    ComposePlayValues endless;
    endless.loops = 0;
    endless.scaleX = endless.scaleY = 1.5f;
    endless.rotation = 10.0f;
    for (int32_t c = 0; c < compositions; ++c) {
        std::unique_ptr<CCompose> made = LoadCompose("Show" + std::to_string(c), "show.cmp");
        if (!made) {
            state.SkipWithError("the composition did not load");
            return;
        }
        game.composes.push_back(made.get());
        made.release()->Play(endless, "");
    }
    for (auto _ : state) {
        game.frameTime += kFrameMs;
        game.ProcessComposes();
        // What the composition sound pass would apply and empty (no columns here).
        for (CCompose* c : game.composes) c->enteredFrames.clear();
    }
    const double placed = static_cast<double>(compositions) * elements;
    state.counters["per_element"] =
        benchmark::Counter(placed, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComposePass)
    ->Args({10, 40})
    ->Args({50, 10})
    ->Args({50, 40})
    ->Args({100, 40})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
