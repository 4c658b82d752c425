#include "animation/animation_script.h"
#include "animation/stream_animation_script.h"
#include "core/script_registry.h"

#include <array>

std::span<const ScriptFunction> AnimationScriptFunctions() {
    static const std::array functions = {
        SCRIPT_FUNCTION(createAni),
        SCRIPT_FUNCTION(killAniTemplate),
        SCRIPT_FUNCTION(playAni),
        SCRIPT_FUNCTION(playStreamAni),
        SCRIPT_FUNCTION(killAni),
        SCRIPT_FUNCTION(killAniOne),
        SCRIPT_FUNCTION(isAni),
        SCRIPT_FUNCTION(setAniHandler),
        SCRIPT_FUNCTION(setAniFrames),
        SCRIPT_FUNCTION(setAniTrans),
        SCRIPT_FUNCTION(setAniScale),
        SCRIPT_FUNCTION(setAniRotation),
        SCRIPT_FUNCTION(SetAniXY),
        SCRIPT_FUNCTION(SetAniFrame),
        SCRIPT_FUNCTION(SetAniLayer),
        SCRIPT_FUNCTION(setAniVisible),
    };
    return functions;
}
