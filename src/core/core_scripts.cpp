#include "core/scenario_script.h"
#include "core/script_registry.h"
#include "core/system_script.h"

#include <array>

std::span<const ScriptFunction> CoreScriptFunctions() {
    static const std::array functions = {
        SCRIPT_FUNCTION(playScn),
        SCRIPT_FUNCTION(killScn),
        SCRIPT_FUNCTION(killScnOne),
        SCRIPT_FUNCTION(pause),
        SCRIPT_FUNCTION(isScenario),
        SCRIPT_FUNCTION(finishGame),
        SCRIPT_FUNCTION(showScns),
    };
    return functions;
}
