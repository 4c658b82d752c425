#include "core/scenario.h"

#include "core/game.h"
#include "core/lua_entry.h"
#include "platform/clock/clock.h"

#include <lua.hpp>

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <variant>

Scenario::Scenario(const std::string& function, bool blocks, int32_t repeatCount)
    : functionName(function), repeats(repeatCount), blocksParent(blocks) {
    CGame& game = CGame::Instance();
    wakeTime = game.frameTime;
    parent = game.currentScenario;
    if (parent && blocksParent) parent->waiting = true;
    game.scenarios.push_back(this);
}

Scenario::~Scenario() {
    NoThrowScope noThrow;
    if (alive_) *alive_ = false;
    CGame& game = CGame::Instance();
    auto& list = game.scenarios;
    size_t position = 0;
    if (list.empty()) {
        game.Error("Scenario destructor error: array empty\n");
    } else {
        // Looked up from the end: a cascade deletes the descendants last first.
        auto found = std::find(list.rbegin(), list.rend(), this);
        if (found == list.rend())
            game.Error("Scenario destructor error: not found in array!\n");
        else
            position = static_cast<size_t>(list.erase(std::next(found).base()) - list.begin());
    }
    if (blocksParent && parent) parent->waiting = false;
    // Children stand after their parent: only the entries after it can point here.
    for (size_t i = position; i < list.size(); ++i)
        if (list[i]->parent == this) list[i]->parent = nullptr;
    game.ForgetScenarioInAnimations(this);
    game.ForgetScenarioInSoundSamples(this);
    game.ForgetScenarioInComposes(this);
    // The movie's end clears its waiter's flag; the waiter must not point here then.
    if (game.movieWaiter == this) game.movieWaiter = nullptr;
    DropThread();
    if (game.currentScenario == this) {
        game.currentScenario = nullptr;
        // Whoever destroys the scenario being resumed tells the scenario pass.
        game.scenarioKilledInResume = true;
    }
}

bool& Scenario::ArgBool(size_t index) {
    if (index >= boolArgs.size()) boolArgs.resize(index + 1, false);
    return boolArgs[index];
}

double& Scenario::ArgDouble(size_t index) {
    if (index >= doubleArgs.size()) doubleArgs.resize(index + 1, 0.0);
    return doubleArgs[index];
}

int32_t& Scenario::ArgLong(size_t index) {
    if (index >= longArgs.size()) longArgs.resize(index + 1, 0);
    return longArgs[index];
}

std::string& Scenario::ArgString(size_t index) {
    if (index >= stringArgs.size()) stringArgs.resize(index + 1);
    return stringArgs[index];
}

void Scenario::DropThread() {
    CGame& game = CGame::Instance();
    if (threadRef_ != LUA_NOREF && game.luaState) luaL_unref(game.luaState, LUA_REGISTRYINDEX, threadRef_);
    threadRef_ = LUA_NOREF;
    thread = nullptr;
}

namespace {

// What a run starts with, copied out of the scenario before any Lua runs: the
// lookup of the function and the pushing of the arguments may collect, and a
// finalizer may destroy the scenario.
struct RunStart {
    std::string functionName;
    std::vector<std::variant<bool, double, int32_t, std::string>> arguments;  // in signature order
    bool abandoned = false;  // no room for the arguments: the run does not start
};

// The first thing a new coroutine runs: looks the scenario's function up and
// returns it with the start arguments, in signature order. The engine's next
// resume of the coroutine then calls it (a C function cannot call a Lua
// function that yields). Errors here, a strict global table's for example,
// are the scenario's own run-time errors.
int PrepareRun(lua_State* L) {
    auto* start = static_cast<RunStart*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_getfield(L, LUA_GLOBALSINDEX, start->functionName.c_str());
    const int count = static_cast<int>(start->arguments.size());
    if (!lua_checkstack(L, count)) {
        CGame::Instance().Error("Error when try to grow stack( function  %s)\n", start->functionName.c_str());
        start->abandoned = true;
        return 0;
    }
    for (const auto& argument : start->arguments) {
        if (const bool* b = std::get_if<bool>(&argument))
            lua_pushboolean(L, *b);
        else if (const double* d = std::get_if<double>(&argument))
            lua_pushnumber(L, *d);
        else if (const int32_t* l = std::get_if<int32_t>(&argument))
            lua_pushnumber(L, *l);
        else {
            const std::string& text = std::get<std::string>(argument);
            lua_pushlstring(L, text.data(), text.size());
        }
    }
    return 1 + count;
}

// The report of a failed coroutine: its error value through ERRORMESSAGE, when
// the result is a string or a number. The value is on top of the dead
// coroutine's stack, which Lua keeps, so a replaced ERRORMESSAGE can still
// take a traceback of it. The handler is called from a C function, so a
// handler that waits fails like one that raises, instead of suspending the
// dead coroutine.
std::optional<std::string> ErrorReport(lua_State* co) {
    std::optional<std::string> report;
    std::optional<std::string> lookupError;
    const int status = lua_entry::Enter(
        co, 1,
        [&report](lua_State* L) {
            lua_getfield(L, LUA_GLOBALSINDEX, "ERRORMESSAGE");
            lua_insert(L, 1);
            // A failed handler's own error value takes the place of the result.
            lua_pcall(L, 1, 1, 0);
            report = lua_entry::TextOf(L, -1);
        },
        &lookupError);
    // The lookup itself may fail (a strict global table without ERRORMESSAGE).
    return status == 0 ? report : lookupError;
}

// Keeps a scenario's `alive_` pointing at the resume's flag while it lives.
class AliveWatch {
public:
    AliveWatch(bool*& slot, bool& alive) : slot_(slot), alive_(alive) { slot_ = &alive_; }
    ~AliveWatch() {
        if (alive_) slot_ = nullptr;
    }
    AliveWatch(const AliveWatch&) = delete;
    AliveWatch& operator=(const AliveWatch&) = delete;

private:
    bool*& slot_;
    bool& alive_;
};

}  // namespace

void Scenario::Resume() {
    if (!CGame::Instance().luaState) return;
    bool alive = true;
    AliveWatch watch(alive_, alive);
    if (thread) {
        const int status = lua_status(thread);
        if (status == LUA_YIELD) {
            ContinueRun();
            return;
        }
        // Returned earlier and still held (its run is not over yet): nothing runs.
        if (status == 0) return;
        // Ended in an error and still held: start afresh.
        DropThread();
    }
    StartRun(alive);
}

void Scenario::ContinueRun() {
    CGame& game = CGame::Instance();
    lua_State* co = thread;
    const int ref = threadRef_;
    std::optional<std::string> report;
    lua_entry::Enter(game.luaState, [&](lua_State* M) {
        // On the main stack for the whole resume: a scenario that kills itself
        // drops its reference while its coroutine still runs.
        lua_rawgeti(M, LUA_REGISTRYINDEX, ref);
        const int result = lua_entry::Resume(co, 0);
        if (result != 0 && result != LUA_YIELD) report = ErrorReport(co);
    });
    if (report) game.Error("%s", report->c_str());
}

void Scenario::StartRun(const bool& alive) {
    CGame& game = CGame::Instance();
    RunStart start{functionName, {}};
    size_t nextBool = 0, nextDouble = 0, nextLong = 0, nextString = 0;
    for (char letter : signature) {
        switch (letter) {
        case 'b': start.arguments.emplace_back(ArgBool(nextBool++)); break;
        case 'd': start.arguments.emplace_back(ArgDouble(nextDouble++)); break;
        case 'l': start.arguments.emplace_back(ArgLong(nextLong++)); break;
        default: start.arguments.emplace_back(ArgString(nextString++)); break;
        }
    }

    std::optional<std::string> report;
    std::optional<std::string> startError;
    const int status = lua_entry::Enter(
        game.luaState, 0,
        [&](lua_State* M) {
            // The thread is made in the protected call and stays on the main
            // stack for the whole start, which keeps it from the collector even
            // when the scenario is destroyed meanwhile.
            lua_State* co = lua_newthread(M);
            lua_pushcfunction(M, &lua_entry::Guarded<&PrepareRun>);
            if (!alive) return;
            lua_pushvalue(M, -2);
            threadRef_ = luaL_ref(M, LUA_REGISTRYINDEX);
            thread = co;
            lua_pushlightuserdata(M, &start);
            lua_xmove(M, co, 2);  // a new thread has room for the function and its token
            int result = lua_entry::Resume(co, 1);
            const int values = lua_gettop(co);  // the function and its arguments
            if (result == 0 && alive && !start.abandoned && values > 0)
                result = lua_entry::Resume(co, values - 1);
            if (result != 0 && result != LUA_YIELD) report = ErrorReport(co);
        },
        &startError);
    // The start itself failed: a finalizer that failed while the thread was made.
    if (status != 0) report = startError;
    if (report) game.Error("%s", report->c_str());
}

bool Scenario::Finish(uint32_t now) {
    if (waiting || platform::IsAfter(wakeTime, now)) return false;
    const bool last = repeats == 1;
    // Endless (0) stays endless; every other count goes down, negative ones too.
    if (repeats != 0 && !last) repeats = static_cast<int32_t>(static_cast<uint32_t>(repeats) - 1u);
    DropThread();
    CGame& game = CGame::Instance();
    if (game.currentScenario == this) game.currentScenario = nullptr;
    return last;
}

void Scenario::KillCascade() {
    CGame& game = CGame::Instance();
    game.DeleteAnimationsCreatedBy(this);
    // The descendants in one forward sweep: children stand after their
    // parents, so a scenario's parent is known to be in the cascade, or not,
    // by the time the sweep reaches it.
    auto& list = game.scenarios;
    auto self = std::find(list.begin(), list.end(), this);
    std::unordered_set<const Scenario*> inCascade{this};
    std::vector<Scenario*> descendants;
    for (auto it = self == list.end() ? list.begin() : std::next(self); it != list.end(); ++it) {
        Scenario* s = *it;
        if (s->parent && inCascade.count(s->parent)) {
            inCascade.insert(s);
            descendants.push_back(s);
        }
    }
    for (Scenario* s : descendants) {
        game.DeleteAnimationsCreatedBy(s);
        game.DeleteSoundSamplesCreatedBy(s);
        game.StopComposesPlayedBy(s);
    }
    // The last first: each then stands at the end of what is left of the
    // cascade, and its parent still exists when it releases it.
    for (auto it = descendants.rbegin(); it != descendants.rend(); ++it) delete *it;
    game.DeleteSoundSamplesCreatedBy(this);
    game.StopComposesPlayedBy(this);
}
