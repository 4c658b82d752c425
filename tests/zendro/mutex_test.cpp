// The recursive mutex that hands itself on in arrival order, and the per-object
// lock built on it.
#include "zendro/mutex.h"
#include "zendro/object_level_lockable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(ZendroMutex, TheOwnerTakesItAgainAndMustLetGoAsOften) {
    Zendro::Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_TRUE(mutex.HeldByCaller());
    bool otherGotIt = false;
    std::thread other([&] {
        EXPECT_FALSE(mutex.HeldByCaller());
        EXPECT_FALSE(mutex.Unlock());  // not the owner's
        mutex.Lock();
        otherGotIt = true;
        mutex.Unlock();
    });
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.HeldByCaller());  // still once
    EXPECT_FALSE(otherGotIt);
    EXPECT_TRUE(mutex.Unlock());
    other.join();
    EXPECT_TRUE(otherGotIt);
    EXPECT_FALSE(mutex.Unlock());
}

TEST(ZendroMutex, KeepsThreadsOutOfEachOther) {
    Zendro::Mutex mutex;
    int inside = 0, most = 0;
    long total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                mutex.Lock();
                mutex.Lock();
                most = std::max(most, ++inside);
                ++total;
                --inside;
                mutex.Unlock();
                mutex.Unlock();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(most, 1);
    EXPECT_EQ(total, 8000);
}

// A thread that lets the mutex go and takes it again at once, as the audio
// thread does between passes, must let a waiting thread in at its next release.
TEST(ZendroMutex, AWaitingThreadGetsInBeforeTheReleaserTakesItAgain) {
    Zendro::Mutex mutex;
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::atomic<bool> holding{false};
    std::thread looper([&] {
        while (!stop.load()) {
            mutex.Lock();
            holding = true;
            passes.fetch_add(1);
            // Hold it a while, as a pass does.
            std::atomic<int> spin{0};
            while (spin.fetch_add(1, std::memory_order_relaxed) < 20000) {
            }
            mutex.Unlock();
        }
    });
    // A fair mutex lets at most the pass under way finish, and one more when
    // this thread is descheduled before it queues; a loaded machine can do that
    // to any single round, so the typical round is judged, and every round is
    // held far below what a barging mutex gives.
    std::vector<int> rounds;
    for (int round = 0; round < 51; ++round) {
        while (!holding.load()) std::this_thread::yield();
        const int before = passes.load();
        mutex.Lock();
        rounds.push_back(passes.load() - before);
        mutex.Unlock();
    }
    stop = true;
    looper.join();
    std::nth_element(rounds.begin(), rounds.begin() + 25, rounds.end());
    EXPECT_LE(rounds[25], 2);
    EXPECT_LE(*std::max_element(rounds.begin(), rounds.end()), 100);
}

class Host : private Zendro::ObjectLevelLockable<Host> {
public:
    void Fail() {
        Lock lock(*this);
        throw std::runtime_error("inside the lock");
    }
    bool TakeFromAnotherThread() {
        bool taken = false;
        std::thread other([&] {
            Lock lock(*this);
            taken = true;
        });
        other.join();
        return taken;
    }
    void HoldWhile(const std::function<void()>& work) {
        Lock lock(*this);
        Lock again(*this);
        work();
    }
};

TEST(ZendroObjectLevelLockable, EachObjectHasItsOwnLockReleasedOnAnyExit) {
    Host one, two;
    EXPECT_THROW(one.Fail(), std::runtime_error);
    EXPECT_TRUE(one.TakeFromAnotherThread());
    // While one object is locked, another is free.
    one.HoldWhile([&] { EXPECT_TRUE(two.TakeFromAnotherThread()); });
}

}  // namespace
