#include "core/scenario.h"

#include "core/game.h"
#include "core/lua_guard.h"
#include "platform/clock/clock.h"

#include <lua.hpp>

#include <algorithm>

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
    CGame& game = CGame::Instance();
    auto& list = game.scenarios;
    if (list.empty()) {
        game.Error("Scenario destructor error: array empty\n");
    } else {
        auto found = std::find(list.begin(), list.end(), this);
        if (found == list.end())
            game.Error("Scenario destructor error: not found in array!\n");
        else
            list.erase(found);
    }
    if (blocksParent && parent) parent->waiting = false;
    for (Scenario* s : list)
        if (s->parent == this) s->parent = nullptr;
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

void Scenario::Resume() {
    CGame& game = CGame::Instance();
    lua_State* main = game.luaState;
    if (!main) return;
    // The coroutine stays on the main stack for the whole resume: a scenario that
    // destroys itself drops its reference while its coroutine still runs.
    LuaStackGuard guard(main);

    if (thread) {
        lua_State* co = thread;
        const int status = lua_status(co);
        if (status == LUA_YIELD) {
            lua_rawgeti(main, LUA_REGISTRYINDEX, threadRef_);
            const int result = lua_resume(co, 0);
            game.RaisePendingException();
            if (result == 0 || result == LUA_YIELD) return;
            ReportError(co);
            return;
        }
        // Returned earlier and still held (its run is not over yet): nothing runs.
        if (status == 0) return;
        // Ended in an error and still held: start afresh.
        DropThread();
    }
    StartRun();
}

void Scenario::StartRun() {
    CGame& game = CGame::Instance();
    lua_State* main = game.luaState;

    lua_State* co = lua_newthread(main);
    lua_pushvalue(main, -1);
    threadRef_ = luaL_ref(main, LUA_REGISTRYINDEX);
    thread = co;  // the thread itself stays on the main stack until the guard pops it

    lua_getfield(co, LUA_GLOBALSINDEX, functionName.c_str());
    const int count = static_cast<int>(signature.size());
    if (!lua_checkstack(co, count)) {
        game.Error("Error when try to grow stack( function  %s)\n", functionName.c_str());
        // Without room for its arguments the run cannot start; it is over.
        lua_settop(co, 0);
        return;
    }
    size_t nextBool = 0, nextDouble = 0, nextLong = 0, nextString = 0;
    for (char letter : signature) {
        switch (letter) {
        case 'b': lua_pushboolean(co, ArgBool(nextBool++)); break;
        case 'd': lua_pushnumber(co, ArgDouble(nextDouble++)); break;
        case 'l': lua_pushnumber(co, ArgLong(nextLong++)); break;
        default: {
            const std::string& text = ArgString(nextString++);
            lua_pushlstring(co, text.data(), text.size());
            break;
        }
        }
    }
    const int result = lua_resume(co, count);
    game.RaisePendingException();
    if (result == 0 || result == LUA_YIELD) return;
    ReportError(co);
}

// The error value is on top of the dead coroutine's stack, which Lua keeps, so
// a replaced ERRORMESSAGE can still take a traceback of it.
void Scenario::ReportError(lua_State* co) {
    CGame& game = CGame::Instance();
    lua_getfield(co, LUA_GLOBALSINDEX, "ERRORMESSAGE");
    lua_insert(co, -2);
    lua_pcall(co, 1, 1, 0);
    game.RaisePendingException();
    if (lua_isstring(co, -1)) {
        const std::string message = lua_tostring(co, -1);
        lua_pop(co, 1);
        game.Error("%s", message.c_str());
        return;
    }
    lua_pop(co, 1);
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
    auto& list = game.scenarios;
    // Children always stand after their parents, so the entries before i stay put.
    for (size_t i = 0; i < list.size();) {
        Scenario* child = list[i];
        if (child->parent != this) {
            ++i;
            continue;
        }
        child->KillCascade();
        if (child == game.currentScenario) game.scenarioKilledInResume = true;
        delete child;
    }
    game.DeleteSoundSamplesCreatedBy(this);
    game.StopComposesPlayedBy(this);
}
