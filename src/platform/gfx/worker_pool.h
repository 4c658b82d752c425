// A pool of threads that the compositor splits large draws over. A job
// is a count of tasks; the calling thread takes part, and Run returns when all
// tasks have run. Tasks must not start jobs of their own.
#pragma once

#include <cstdint>
#include <functional>

namespace platform::gfx {

// Threads the compositor uses, the calling one included (at least 1). The
// default is the machine's core count.
void SetDrawThreads(int threads);
int DrawThreads();

namespace detail {
// Runs task(i) for every i in [0, count): on the calling thread alone when
// count is 1, else on as many threads as there are tasks (at most DrawThreads()).
// Only the workers a job needs are woken.
void RunParallel(int count, const std::function<void(int)>& task);
// Jobs handed to the workers so far (tests: what stays on the calling thread
// wakes no one).
uint64_t WorkerJobs();
}  // namespace detail

}  // namespace platform::gfx
