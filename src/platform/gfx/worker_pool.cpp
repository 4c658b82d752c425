/*
 * Hands out the task indices of one job at a time to the calling thread and a set of sleeping
 * workers. Run publishes the job under mutex_ and wakes helpers; caller and helpers then draw
 * indices from the shared counter next_ until it passes the count. Each side subtracts what it ran
 * from pending_, and Run returns once that is zero and no worker is still inside. The workers are
 * started by the first call that needs the thread count.
 */
#include "platform/gfx/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::gfx {

namespace {

class WorkerPool {
public:
    ~WorkerPool() { Stop(); }

    int Threads() {
        std::lock_guard<std::mutex> lock(configMutex_);
        if (threads_ == 0) Start(DefaultThreads());
        return threads_;
    }

    void SetThreads(int threads) {
        std::lock_guard<std::mutex> lock(configMutex_);
        Stop();
        Start(std::max(1, threads));
    }

    void Run(int count, const std::function<void(int)>& task) {
        if (count <= 0) return;
        const int threads = count == 1 ? 1 : Threads();
        if (threads == 1) {
            for (int i = 0; i < count; ++i) task(i);
            return;
        }
        // The caller takes a share itself: 3 tasks on 8 threads need 2 helpers, 10 tasks on 4
        // threads need 3.
        const int helpers = std::min(count, threads) - 1;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task_ = &task;
            count_ = count;
            // Resetting the counter here relies on the previous Run having waited for active_ to
            // reach 0, so no worker still draws from it.
            next_.store(0);
            pending_ = count;
            wanted_ = helpers;
            joined_ = 0;
            ++generation_;
        }
        jobs_.fetch_add(1, std::memory_order_relaxed);
        // Only as many workers as the job can use; the rest sleep on.
        if (helpers == threads - 1)
            wake_.notify_all();
        else
            for (int i = 0; i < helpers; ++i) wake_.notify_one();
        const int ran = Work(task, count);
        std::unique_lock<std::mutex> lock(mutex_);
        pending_ -= ran;
        // Workers still inside the job hold a reference to `task`: wait for them too.
        done_.wait(lock, [&] { return pending_ == 0 && active_ == 0; });
        // Cleared under the same lock as the wait, so a worker that wakes late finds no job and
        // sleeps on.
        task_ = nullptr;
        wanted_ = 0;
    }

    uint64_t Jobs() const { return jobs_.load(std::memory_order_relaxed); }

private:
    static int DefaultThreads() {
        // hardware_concurrency may answer 0 when the count is unknown, and 0 in threads_ means not
        // started.
        return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    }

    void Start(int threads) {
        threads_ = threads;
        quit_ = false;
        // Starts at 1 because the calling thread counts as one of the threads.
        for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Loop(); });
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        // Joined without mutex_, which the workers need to see quit_ and leave.
        for (std::thread& t : workers_) t.join();
        workers_.clear();
        threads_ = 0;
    }

    // Takes tasks until none is left; returns how many it ran.
    int Work(const std::function<void(int)>& task, int count) {
        int ran = 0;
        for (int i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) {
            task(i);
            ++ran;
        }
        return ran;
    }

    void Loop() {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int)>* task;
            int count;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // Comparing generations keeps a worker from joining the same job twice; the
                // joined_ limit turns away surplus wakers.
                wake_.wait(lock, [&] { return quit_ || (generation_ != seen && task_ && joined_ < wanted_); });
                if (quit_) return;
                seen = generation_;
                ++joined_;
                task = task_;
                count = count_;
                ++active_;
            }
            const int ran = Work(*task, count);
            std::lock_guard<std::mutex> lock(mutex_);
            pending_ -= ran;
            --active_;
            // The last one out wakes Run, even a worker that found no index left and ran nothing.
            if (pending_ == 0 && active_ == 0) done_.notify_all();
        }
    }

    std::mutex configMutex_;
    int threads_ = 0;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool quit_ = false;
    uint64_t generation_ = 0;
    const std::function<void(int)>* task_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    int pending_ = 0;
    int active_ = 0;
    int wanted_ = 0;  // workers the job can use
    int joined_ = 0;  // workers that took part in it
    std::atomic<uint64_t> jobs_{0};
};

WorkerPool& Pool() {
    static WorkerPool pool;
    return pool;
}

}  // namespace

void SetDrawThreads(int threads) { Pool().SetThreads(threads); }
int DrawThreads() { return Pool().Threads(); }

namespace detail {
void RunParallel(int count, const std::function<void(int)>& task) { Pool().Run(count, task); }
uint64_t WorkerJobs() { return Pool().Jobs(); }
}  // namespace detail

}  // namespace platform::gfx
