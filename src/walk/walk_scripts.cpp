#include "core/script_registry.h"

std::span<const ScriptFunction> WalkScriptFunctions() { return {}; }
