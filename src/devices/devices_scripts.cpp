#include "core/script_registry.h"

std::span<const ScriptFunction> DevicesScriptFunctions() { return {}; }
