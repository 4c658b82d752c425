#include "core/game.h"

#include "core/lua_entry.h"
#include "core/scenario.h"
#include "platform/clock/clock.h"

#include <lua.hpp>

#include <algorithm>

namespace {

constexpr int kCollectStep = 2048;  // incremental collection at the end of every pass

}  // namespace

void CGame::ProcessScenarios() {
    const uint32_t now = frameTime;
    for (Scenario* s : scenarios) s->ran = false;

    size_t i = 0;
    while (i < scenarios.size()) {
        Scenario* s = scenarios[i];
        // A scenario that already ran in this pass never runs again in it: after a
        // self-kill the walk may come back to positions it has passed.
        if (s->ran || s->waiting || s->groupPaused || platform::IsAfter(s->wakeTime, now)) {
            ++i;
            continue;
        }
        currentScenario = s;
        scenarioKilledInResume = false;
        s->Resume();

        if (scenarioKilledInResume) {
            // The list may have changed arbitrarily: go on after the last scenario
            // that has not run in this pass.
            size_t m = i;
            for (size_t j = scenarios.size(); j-- > 0;) {
                if (!scenarios[j]->ran) {
                    m = j;
                    break;
                }
            }
            i = m + 1;
            continue;
        }
        if (i >= scenarios.size() || scenarios[i] != s) {
            // Its resume destroyed scenarios before it in the list.
            i = static_cast<size_t>(std::find(scenarios.begin(), scenarios.end(), s) - scenarios.begin());
            if (i >= scenarios.size()) continue;
        }
        s->ran = true;
        if (s->Finish(now))
            delete s;  // its entry leaves the list: the walk stays at i
        else
            ++i;
    }
    // The step runs the scripts' finalizers; an error in one is dropped, since
    // the collection is not the scripts' to fail.
    if (luaState) lua_entry::Collect(luaState, LUA_GCSTEP, kCollectStep);
}
