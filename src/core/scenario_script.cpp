/*
 * Lets scripts start, kill, delay and look up scenarios by working on the game's scenario list. A
 * new scenario is only listed and given its arguments here; ProcessScenarios resumes it. The kill
 * functions share scenarioKilledInResume with that pass, which must not touch a scenario destroyed
 * during its own resume.
 */
#include "core/scenario_script.h"

#include "core/game.h"
#include "core/scenario.h"
#include "core/script_args.h"
#include "platform/clock/clock.h"

#include <cmath>

namespace {

// After a kill: yield when the calling scenario (or the one being resumed) was destroyed.
int ReturnAfterKill(lua_State* L) {
    lua_pushnumber(L, 0);
    if (CGame::Instance().scenarioKilledInResume) return lua_yield(L, 1);
    return 1;
}

// A number start argument with no fraction is passed as a 32-bit integer;
// fractions, values outside that range and non-finite values stay doubles, so
// the function receives them unchanged.
bool FitsInt32(lua_Number v) {
    return std::isfinite(v) && std::floor(v) == v && v >= -2147483648.0 && v <= 2147483647.0;
}

}  // namespace

namespace scripts {

int playScn(lua_State* L) {
    using namespace script_args;
    CGame& game = CGame::Instance();
    const int n = lua_gettop(L);
    const std::string functionName = String(L, 1);
    const bool wait = Flag(L, 2);
    const int32_t repeats = Int(L, 3);

    std::string instanceName;
    if (n >= 4 && lua_isstring(L, 4)) instanceName = String(L, 4);

    // The constructor lists the scenario in game.scenarios, so no pointer is kept here; the pass
    // or a kill function deletes it later.
    auto* s = new Scenario(functionName, wait, repeats);
    s->name = instanceName;

    // Each kind fills its own list, and the signature keeps the order across them: 5, 2.5, "a"
    // gives l, d, s.
    size_t bools = 0, doubles = 0, longs = 0, strings = 0;
    for (int arg = 5; arg <= n; ++arg) {
        // Numeric text passes this test too, so "12" arrives as the integer 12.
        if (lua_isnumber(L, arg)) {
            const lua_Number v = lua_tonumber(L, arg);
            if (FitsInt32(v)) {
                s->ArgLong(longs++) = static_cast<int32_t>(v);
                s->signature.push_back('l');
            } else {
                s->ArgDouble(doubles++) = v;
                s->signature.push_back('d');
            }
        } else if (lua_type(L, arg) == LUA_TBOOLEAN) {
            s->ArgBool(bools++) = lua_toboolean(L, arg) != 0;
            s->signature.push_back('b');
        } else if (lua_type(L, arg) == LUA_TSTRING) {
            s->ArgString(strings++) = String(L, arg);
            s->signature.push_back('s');
        } else {
            game.Error("Parameter cannot be nil in playScn for <%s> scenerio!\n", functionName.c_str());
        }
    }

    if (wait) return YieldWaiting(L);
    lua_pushnumber(L, 0);
    return 1;
}

// Matches any part of the Lua function name, so an empty text, which a missing argument also
// gives, matches every scenario. The index advances only past survivors, because a delete moves
// the next entry into place i.
int killScn(lua_State* L) {
    using namespace script_args;
    CGame& game = CGame::Instance();
    const std::string text = String(L, 1);
    const bool cascade = lua_gettop(L) >= 2 && Flag(L, 2);
    auto& list = game.scenarios;
    for (size_t i = 0; i < list.size();) {
        Scenario* s = list[i];
        if (s->functionName.find(text) == std::string::npos) {
            ++i;
            continue;
        }
        if (cascade) s->KillCascade();
        if (s == game.currentScenario) game.scenarioKilledInResume = true;
        // Its children stand after it, so the entries before i are unchanged.
        if (i < list.size() && list[i] == s) delete s;
    }
    return ReturnAfterKill(L);
}

int killScnOne(lua_State* L) {
    using namespace script_args;
    CGame& game = CGame::Instance();
    const std::string text = String(L, 1);
    const bool cascade = lua_gettop(L) >= 2 && Flag(L, 2);
    for (Scenario* s : game.scenarios) {
        if (s->name != text) continue;
        if (cascade) s->KillCascade();
        if (s == game.currentScenario) game.scenarioKilledInResume = true;
        // The destructor takes the entry out of the list being walked, so the loop has to end
        // here.
        delete s;
        break;
    }
    return ReturnAfterKill(L);
}

int pause(lua_State* L) {
    CGame& game = CGame::Instance();
    const int32_t ms = script_args::Int(L, 1);
    if (Scenario* s = game.currentScenario) {
        uint32_t wake = platform::Now() + static_cast<uint32_t>(ms);
        // The wake time must lie past this frame's time: with both clocks at 1000, a pause of 0 or
        // -5 gives 1001, so the scenario is not due before a later frame.
        if (!platform::IsAfter(wake, game.frameTime)) wake = game.frameTime + 1;
        s->wakeTime = wake;
    }
    return script_args::YieldWaiting(L);
}

int isScenario(lua_State* L) {
    const std::string text = script_args::String(L, -1);
    int found = 0;
    // The whole instance name must match; scenarios started without one have an empty name, which
    // an empty text finds.
    for (Scenario* s : CGame::Instance().scenarios)
        if (s->name == text) found = 1;
    lua_pushnumber(L, found);
    return 1;
}

int showScns(lua_State*) {
    CGame& game = CGame::Instance();
    for (Scenario* s : game.scenarios) game.Trace("%s\n", s->functionName.c_str());
    return 0;
}

}  // namespace scripts
