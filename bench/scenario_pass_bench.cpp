// The scenario pass over many scenarios: most waiting, some due.
#include "core/game.h"
#include "core/scenario.h"
#include "support/engine_fixture.h"

#include <benchmark/benchmark.h>

namespace {

// state.range(0) waiting scenarios and a tenth as many due ones, which yield
// without waiting, so each pass resumes and restarts them.
void BM_ScenarioPass(benchmark::State& state) {
    const int waiting = static_cast<int>(state.range(0));
    const int due = waiting / 10;
    testing_support::EngineFixture engine;
    engine.Start(R"(
        function sleeper() pause(100000000) end
        function worker() coroutine.yield() end
    )");
    CGame& game = engine.Game();
    for (int i = 0; i < waiting; ++i) (new Scenario("sleeper", false, 0));
    game.ProcessScenarios();  // every sleeper is now in its pause
    for (int i = 0; i < due; ++i) (new Scenario("worker", false, 0));
    for (auto _ : state) {
        game.frameTime += 1;
        game.ProcessScenarios();
    }
    state.SetItemsProcessed(state.iterations() * (waiting + due));
    state.counters["ns_per_scenario"] = benchmark::Counter(
        static_cast<double>(state.iterations() * (waiting + due)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScenarioPass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
