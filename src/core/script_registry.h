// The registration of the engine's script functions: one master list of names
// in registration order, filled from the families of every subsystem.
#pragma once

#include "core/game.h"
#include "core/lua_entry.h"

#include <lua.hpp>

#include <span>
#include <string_view>

struct ScriptFunction {
    const char* name;
    lua_CFunction function;
};

// A row of a family table: the script name and its C++ function behind the
// guard of every script function (core/lua_entry.h).
#define SCRIPT_FUNCTION(name) ScriptFunction{#name, &lua_entry::Guarded<&scripts::name>}
#define SCRIPT_ALIAS(alias, name) ScriptFunction{alias, &lua_entry::Guarded<&scripts::name>}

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
