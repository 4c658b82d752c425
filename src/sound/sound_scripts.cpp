/*
 * Gathers the sound script functions into one table that is handed out as a span.
 */
#include "core/script_registry.h"
#include "sound/sound_script.h"

#include <array>

std::span<const ScriptFunction> SoundScriptFunctions() {
    // Static because the span only points at the array, which must outlive the call. A new sound
    // function needs an entry here too.
    static const std::array functions = {
        SCRIPT_FUNCTION(createSnd),
        SCRIPT_FUNCTION(killSndTemplate),
        SCRIPT_FUNCTION(playSnd),
        SCRIPT_FUNCTION(killSndOne),
        SCRIPT_FUNCTION(killSnd),
        SCRIPT_FUNCTION(isSound),
        SCRIPT_FUNCTION(fadeSnd),
        SCRIPT_FUNCTION(pauseSnd),
        SCRIPT_FUNCTION(resumeSnd),
        SCRIPT_FUNCTION(setSndVolumeByName),
        SCRIPT_FUNCTION(setSoundVolume),
        SCRIPT_FUNCTION(setSoundTemplateVolume),
        SCRIPT_FUNCTION(setSoundPriority),
    };
    return functions;
}
