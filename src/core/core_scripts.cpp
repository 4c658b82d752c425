/*
 * Gathers the core's script-callable functions into one constant table and hands it out as a
 * read-only view, with four select names sharing the single handler selectNext.
 */
#include "core/scenario_script.h"
#include "core/script_registry.h"
#include "core/system_script.h"
#include "core/utility_script.h"

#include <array>

std::span<const ScriptFunction> CoreScriptFunctions() {
    // Static because the returned span only points at the entries: a local array would be gone on
    // return and leave the caller a dangling view. The element type and count are deduced from the
    // list, so a new entry needs no size changed.
    static const std::array functions = {
        SCRIPT_FUNCTION(setGraphics),
        SCRIPT_FUNCTION(activateConsole),
        SCRIPT_FUNCTION(showConsole),
        SCRIPT_FUNCTION(cls),
        SCRIPT_FUNCTION(print),
        SCRIPT_FUNCTION(memrep),
        SCRIPT_FUNCTION(getFileListInDir),
        SCRIPT_FUNCTION(addPath),
        SCRIPT_FUNCTION(killPath),
        SCRIPT_FUNCTION(clearPath),
        SCRIPT_FUNCTION(playScn),
        SCRIPT_FUNCTION(killScn),
        SCRIPT_FUNCTION(killScnOne),
        SCRIPT_FUNCTION(pause),
        SCRIPT_FUNCTION(isScenario),
        SCRIPT_FUNCTION(finishGame),
        SCRIPT_FUNCTION(random),
        SCRIPT_FUNCTION(loadDll),
        SCRIPT_FUNCTION(closeDll),
        SCRIPT_FUNCTION(callDllFunction),
        SCRIPT_ALIAS("selectNext", selectNext),
        SCRIPT_ALIAS("selectPrev", selectNext),
        SCRIPT_ALIAS("selectUp", selectNext),
        SCRIPT_ALIAS("selectDown", selectNext),
        SCRIPT_FUNCTION(setTimer),
        SCRIPT_FUNCTION(getTimer),
        SCRIPT_FUNCTION(showScns),
        SCRIPT_FUNCTION(CallGC),
        SCRIPT_FUNCTION(globalButtonsLock),
        SCRIPT_FUNCTION(globalButtonsUnlock),
    };
    // The array converts to a span that takes its length from the array's type.
    return functions;
}
