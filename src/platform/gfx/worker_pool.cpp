#include "platform/gfx/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::gfx {

namespace {

constexpr int kMaxDefaultThreads = 8;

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
        if (count == 1 || Threads() == 1) {
            for (int i = 0; i < count; ++i) task(i);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task_ = &task;
            count_ = count;
            next_.store(0);
            pending_ = count;
            ++generation_;
        }
        wake_.notify_all();
        const int ran = Work(task, count);
        std::unique_lock<std::mutex> lock(mutex_);
        pending_ -= ran;
        // Workers still inside the job hold a reference to `task`: wait for them too.
        done_.wait(lock, [&] { return pending_ == 0 && active_ == 0; });
        task_ = nullptr;
    }

private:
    static int DefaultThreads() {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        return std::clamp(cores, 1, kMaxDefaultThreads);
    }

    void Start(int threads) {
        threads_ = threads;
        quit_ = false;
        for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Loop(); });
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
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
                wake_.wait(lock, [&] { return quit_ || (generation_ != seen && task_); });
                if (quit_) return;
                seen = generation_;
                task = task_;
                count = count_;
                ++active_;
            }
            const int ran = Work(*task, count);
            std::lock_guard<std::mutex> lock(mutex_);
            pending_ -= ran;
            --active_;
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
}  // namespace detail

}  // namespace platform::gfx
