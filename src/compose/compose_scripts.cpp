/*
 * Gathers the composition script functions into one table and hands it out as a read-only view.
 */
#include "compose/compose_script.h"
#include "core/script_registry.h"

#include <array>

std::span<const ScriptFunction> ComposeScriptFunctions() {
    // Static, because the returned span only refers to the array: a local one would be gone after
    // the return.
    static const std::array functions = {
        SCRIPT_FUNCTION(createCmp),
        SCRIPT_FUNCTION(killCmp),
        SCRIPT_FUNCTION(playCmp),
        SCRIPT_FUNCTION(stopCmp),
        SCRIPT_FUNCTION(maskCmp),
        SCRIPT_FUNCTION(setCmpFrame),
        SCRIPT_FUNCTION(setCmpFrameFPS),
        SCRIPT_FUNCTION(stopCmpOnMark),
        SCRIPT_FUNCTION(GoToMarkCmp),
        SCRIPT_FUNCTION(isCmpPlay),
        SCRIPT_FUNCTION(getCmpXY),
        SCRIPT_FUNCTION(setCmpXY),
        SCRIPT_FUNCTION(SetGlobalCmpVolume),
        SCRIPT_FUNCTION(getCmpVolume),
        SCRIPT_FUNCTION(setCmpVolume),
    };
    return functions;
}
