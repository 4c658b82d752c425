// Every script function called with hostile arguments in a running game whose
// devices are open: each call from a scenario of its own, one frame each, with
// the game's objects (templates, animations, sheets, a controller, sounds, a
// composition, a walk area, a wave graph, a board, a streamed animation) remade
// whenever a call took them away, so the calls that name them run their deep
// paths. A fatal report is an outcome like any other; a crash, a sanitizer
// report, a hang, a leak, a heap grown out of proportion or a game that no
// longer runs its frames afterwards is a fault.
#include "core/game.h"
#include "core/script_registry.h"
#include "platform/audio/manual_sink.h"
#include "support/engine_fixture.h"
#include "support/hostile_calls_writer.h"
#include "support/peak_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// A single allocation beyond this is a report, not a machine out of memory.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1024"; }
#endif

namespace {

using testing_support::EngineFixture;

// The calls run in batches of this many scenarios.
constexpr size_t kBatch = 8;

// No batch may grow the heap by more than this above where it stood: the
// screen is 64 x 48, the largest argument a text of 100 KB, and the dearest
// object a streamed animation, whose two textures take 8 MB.
constexpr size_t kHeapCeiling = kBatch * (20u << 20);
// Every call; under ThreadSanitizer, which watches the engine's threads and
// not the arguments, every eighth.
#if defined(__SANITIZE_THREAD__)
constexpr int kStride = 8;
#else
constexpr int kStride = 1;
#endif

// Ends the process with the call that runs when one call takes longer than
// the bound: a hang shows as the call that hangs, not as a test timeout.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds bound)
        : thread_([this, bound] {
              std::unique_lock lock(mutex_);
              uint64_t seen = progress_;
              while (!done_) {
                  if (wake_.wait_for(lock, bound, [&] { return done_ || progress_ != seen; })) {
                      seen = progress_;
                      continue;
                  }
                  std::fprintf(stderr, "hang in script call: %s\n", current_.c_str());
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Step(const std::string& what) {
        {
            std::lock_guard lock(mutex_);
            ++progress_;
            current_ = what;
        }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    uint64_t progress_ = 0;
    std::string current_;
    bool done_ = false;
    std::thread thread_;
};

class ScriptSweepTest : public testing::Test {
protected:
    void SetUp() override {
        // No print scheduler: GetPrinter finds none and PrintRect prints nothing.
        ::setenv("CUPS_SERVER", "/nonexistent/pantomime-sweep.sock", 1);
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
        std::string why;
        ASSERT_TRUE(testing_support::WriteHostileGameData(engine.GameDir(), &why)) << why;
        ASSERT_TRUE(engine.Start(testing_support::HostileStartScript())) << engine.ConsoleLog();
        ASSERT_NE(Game().console, nullptr);
        calls.Remake();
    }

    CGame& Game() { return engine.Game(); }

    platform::audio::ManualSink sink;
    EngineFixture engine;
    testing_support::HostileCalls calls{engine.Game(), [this] {
                                            engine.RunFrames(1);
                                            return engine.EndedByGame();
                                        }};
};

TEST_F(ScriptSweepTest, EveryFunctionTakesHostileArgumentsAndTheGameRunsOn) {
    for (std::string_view name : ScriptFunctionNames())
        Game().DoString("hostile_sweep('" + std::string(name) + "')");
    const int count = calls.Count();
    ASSERT_GT(count, 146 * 40);

    Watchdog watchdog(std::chrono::seconds(20));
    std::vector<std::string> heavy;
    std::deque<int> queue;
    for (int i = 1; i <= count; i += kStride) queue.push_back(i);
    while (!queue.empty()) {
        std::vector<int> batch;
        while (!queue.empty() && batch.size() < kBatch) {
            batch.push_back(queue.front());
            queue.pop_front();
        }
        watchdog.Step(calls.Describe(batch.front()));
        testing_support::RemoveWrittenFiles(engine.GameDir());
        calls.Remake();
        testing_support::PeakMemory peak;
        const std::vector<int> lost = calls.RunBatch(batch);
        if (peak.PeakBytes() > kHeapCeiling) heavy.push_back(calls.Describe(batch.front()));
        // The first of those a call of the batch killed runs alone, the others with the next batch.
        for (auto it = lost.rbegin(); it != lost.rend(); ++it) queue.push_front(*it);
        if (!lost.empty()) {
            const int first = queue.front();
            queue.pop_front();
            calls.Remake();
            calls.RunBatch({first});
        }
        if (HasFatalFailure()) {
            ADD_FAILURE() << "at " << calls.Describe(batch.front());
            return;
        }
    }
    EXPECT_TRUE(heavy.empty()) << heavy.size() << " batches grew the heap beyond the bound, the first from "
                               << (heavy.empty() ? "" : heavy.front());
    for (int i : calls.loopEnds) ADD_FAILURE() << "the frame loop ended in the batch of " << calls.Describe(i);
    std::printf("%d calls, %d frames halted\n", count, calls.halts);

    // The game still runs its frames: with the handlers the calls gave gone
    // and the objects made again, a scenario wakes every frame.
    Game().DoString("killAni('') killScn('')");
    calls.Remake();
    Game().DoString("BEATS = 0 function beat() while true do BEATS = BEATS + 1 pause(0) end end "
                    "playScn('beat', false, 1)");
    EXPECT_EQ(engine.RunFrames(5), 5);
    const std::string log = engine.ConsoleLog();
    EXPECT_FALSE(Game().halted) << log.substr(log.size() > 500 ? log.size() - 500 : 0);
    EXPECT_GE(engine.Number("BEATS"), 4);
    EXPECT_NE(Game().FindAnimation("ani", true), nullptr);
}

}  // namespace
