// A small pool of threads that the compositor splits large draws over. A job
// is a count of tasks; the calling thread takes part, and Run returns when all
// tasks have run. Tasks must not start jobs of their own.
#pragma once

#include <functional>

namespace platform::gfx {

// Threads the compositor uses, the calling one included (at least 1). The
// default is the machine's core count, at most 8.
void SetDrawThreads(int threads);
int DrawThreads();

namespace detail {
// Runs task(i) for every i in [0, count).
void RunParallel(int count, const std::function<void(int)>& task);
}  // namespace detail

}  // namespace platform::gfx
