// The registration of the engine's script functions: one master list of names
// in registration order, filled from the families of every subsystem.
#pragma once

#include "core/game.h"

#include <lua.hpp>

#include <exception>
#include <span>
#include <string_view>

struct ScriptFunction {
    const char* name;
    lua_CFunction function;
};

// Every C++ exception that leaves a script function is stored in the game's
// pending slot before it unwinds through Lua (whose protected calls catch
// everything); the engine re-raises it once Lua returns. Lua's own errors are
// not C++ standard exceptions and pass untouched.
template <lua_CFunction F>
int GuardedScriptFunction(lua_State* L) {
    try {
        return F(L);
    } catch (const HaltSignal&) {
        CGame& game = CGame::Instance();
        if (!game.pendingException) game.pendingException = std::current_exception();
        throw;
    } catch (const std::exception&) {
        CGame& game = CGame::Instance();
        if (!game.pendingException) game.pendingException = std::current_exception();
        throw;
    }
}

// A row of a family table: the script name and its guarded C++ function.
#define SCRIPT_FUNCTION(name) ScriptFunction{#name, &GuardedScriptFunction<&scripts::name>}
#define SCRIPT_ALIAS(alias, name) ScriptFunction{alias, &GuardedScriptFunction<&scripts::name>}

// The names of all script functions in registration order.
std::span<const std::string_view> ScriptFunctionNames();

// The families of each subsystem folder (each defined in its folder).
std::span<const ScriptFunction> CoreScriptFunctions();
std::span<const ScriptFunction> DevicesScriptFunctions();
std::span<const ScriptFunction> AnimationScriptFunctions();
std::span<const ScriptFunction> SoundScriptFunctions();
std::span<const ScriptFunction> ComposeScriptFunctions();
std::span<const ScriptFunction> WalkScriptFunctions();
std::span<const ScriptFunction> VirusScriptFunctions();

// Every family row, in family order (for checks).
std::vector<ScriptFunction> AllScriptFunctions();

// Defines every built script function as a global of `L`, in registration order.
void RegisterScriptFunctions(lua_State* L);
