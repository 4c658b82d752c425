/*
 * Lists the walking and wave-graph functions that scripts can call, as a span over one shared
 * table.
 */
#include "core/script_registry.h"
#include "walk/walk_script.h"

#include <array>

std::span<const ScriptFunction> WalkScriptFunctions() {
    // Static storage keeps the table alive after the return; a span into a local array would
    // dangle.
    static const std::array functions = {
        SCRIPT_FUNCTION(createWalker),     SCRIPT_FUNCTION(killWalker),
        SCRIPT_FUNCTION(loadWalkArea),     SCRIPT_FUNCTION(findPath),
        SCRIPT_FUNCTION(optimizePath),     SCRIPT_FUNCTION(getPathSize),
        SCRIPT_FUNCTION(getPathSegment),   SCRIPT_FUNCTION(testPoint),
        SCRIPT_FUNCTION(loadWaveGraph),    SCRIPT_FUNCTION(unloadWaveGraph),
        SCRIPT_FUNCTION(WaveFindPath),     SCRIPT_FUNCTION(WaveGetPathLenght),
        SCRIPT_FUNCTION(WaveGetPathPoint),
    };
    return functions;
}
