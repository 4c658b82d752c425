#include "core/script_registry.h"
#include "devices/input_script.h"

#include <array>

std::span<const ScriptFunction> DevicesScriptFunctions() {
    static const std::array functions = {
        SCRIPT_FUNCTION(keyHit),   SCRIPT_FUNCTION(keyDown), SCRIPT_FUNCTION(mouseHit),
        SCRIPT_FUNCTION(mouseDown), SCRIPT_FUNCTION(mouseXY), SCRIPT_FUNCTION(mouseXYSpeed),
    };
    return functions;
}
