#include "platform/gfx/worker_pool.h"

#include "platform/gfx/sprite.h"
#include "gfx_test_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

namespace gfx = platform::gfx;
using gfx_test::MakeTexture;
using gfx_test::TestDevice;

struct ThreadsScope {
    int saved = gfx::DrawThreads();
    ~ThreadsScope() { gfx::SetDrawThreads(saved); }
};

// Jobs one after the other, most of them needing fewer workers than there are:
// every task runs exactly once, and the job ends only when they all have.
TEST(GfxWorkerPool, EveryTaskRunsOnceWhateverTheThreadsAndTheCount) {
    ThreadsScope restore;
    const struct {
        int threads, count;
    } cases[] = {{1, 5}, {4, 1}, {4, 2}, {4, 4}, {4, 17}, {8, 3}};
    for (const auto& c : cases) {
        gfx::SetDrawThreads(c.threads);
        for (int round = 0; round < 40; ++round) {
            std::vector<std::atomic<int>> runs(static_cast<size_t>(c.count));
            gfx::detail::RunParallel(c.count, [&](int i) { runs[static_cast<size_t>(i)].fetch_add(1); });
            for (int i = 0; i < c.count; ++i)
                ASSERT_EQ(runs[static_cast<size_t>(i)].load(), 1) << c.threads << " threads, " << c.count << " tasks";
        }
    }
}

// An empty frame, a clear and a small sprite stay on the calling thread: the
// workers are not woken. A full-screen turned draw is shared out.
TEST(GfxWorkerPool, OnlyLargeFlushesWakeTheWorkers) {
    ThreadsScope restore;
    gfx::SetDrawThreads(4);
    TestDevice d(640, 480);
    ASSERT_TRUE(d.device);
    auto small = MakeTexture(64, 64, [](uint32_t, uint32_t) { return 0xFF808080u; });
    auto large = MakeTexture(640, 480, [](uint32_t x, uint32_t) { return 0xFF000000u | x; });
    auto frame = [&](gfx::Texture* t, const gfx::Matrix& m) {
        d.device->Clear(gfx::ClearTarget, 0, 1.0f, 0);
        d.device->BeginScene();
        if (t) {
            auto sprite = gfx::CreateSprite(*d.device);
            sprite->Begin(gfx::SpriteAlphaBlend);
            sprite->SetTransform(m);
            sprite->Draw(t, nullptr, nullptr, nullptr, 0xFFFFFFFFu);
            sprite->End();
        }
        d.device->EndScene();
        d.device->Present();
    };
    const uint64_t before = gfx::detail::WorkerJobs();
    frame(nullptr, gfx::Identity());
    frame(small.Get(), gfx::Multiply(gfx::Scaling(1.5f, 0.75f, 1), gfx::Translation(10, 10, 0)));
    EXPECT_EQ(gfx::detail::WorkerJobs(), before);
    frame(large.Get(), gfx::Multiply(gfx::RotationZ(0.3f), gfx::Translation(40, -20, 0)));
    EXPECT_EQ(gfx::detail::WorkerJobs(), before + 1);
}

}  // namespace
