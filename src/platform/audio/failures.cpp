/*
 * Keeps a list of planned failures that audio calls consult before doing their work.
 * TakeInjectedFailure uses the first entry that matches the call and the object, where a null
 * object in the entry matches any; the atomic flag mirrors whether the list holds entries and
 * changes under the mutex.
 */
#include "platform/audio/failures.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace platform::audio {

namespace {

struct Planned {
    Call call;
    Result result;
    const void* object;
    int count;
    int skip;
};

std::mutex plannedMutex;
std::vector<Planned> planned;
// Most calls find nothing planned: they see it without the mutex.
std::atomic<bool> anyPlanned{false};

}  // namespace

void FailNext(Call call, Result result, const void* object, int count, int skip) {
    std::lock_guard lock(plannedMutex);
    planned.push_back({call, result, object, count, skip});
    anyPlanned.store(true, std::memory_order_release);
}

void ClearFailures() {
    std::lock_guard lock(plannedMutex);
    planned.clear();
    anyPlanned.store(false, std::memory_order_release);
}

Result TakeInjectedFailure(Call call, const void* object) {
    if (!anyPlanned.load(std::memory_order_acquire)) return Result::Ok;
    std::lock_guard lock(plannedMutex);
    for (auto it = planned.begin(); it != planned.end(); ++it) {
        if (it->call != call || (it->object && it->object != object)) continue;
        // An entry with skip 2 and count 1 lets two matching calls through and fails the third.
        // While it is skipping, later entries for the same call are not reached.
        if (it->skip > 0) {
            --it->skip;
            return Result::Ok;
        }
        const Result result = it->result;
        if (--it->count <= 0) planned.erase(it);
        anyPlanned.store(!planned.empty(), std::memory_order_release);
        return result;
    }
    return Result::Ok;
}

}  // namespace platform::audio
