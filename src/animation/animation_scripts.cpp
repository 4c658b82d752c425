/*
 * Gathers the script functions declared in the animation headers into one table and hands it out
 * as a read-only view. Declaring a function in one of those headers does not list it: it also
 * needs an entry here.
 */
#include "animation/animation_script.h"
#include "animation/collision_script.h"
#include "animation/cursor_script.h"
#include "animation/group_script.h"
#include "animation/image_script.h"
#include "animation/query_script.h"
#include "animation/screen_script.h"
#include "animation/sheet_script.h"
#include "animation/stream_animation_script.h"
#include "core/script_registry.h"

#include <array>

std::span<const ScriptFunction> AnimationScriptFunctions() {
    // The array must be static because the returned span only points at it; a plain local would be
    // gone when the caller reads the entries. It is built on the first call and shared by later
    // ones. Its length is deduced from the entries, so adding a line needs no count changed. Some
    // names differ by little more than case: setAniFrames sets the range of frames, SetAniFrame
    // picks the current one.
    static const std::array functions = {
        SCRIPT_FUNCTION(createAni),
        SCRIPT_FUNCTION(killAniTemplate),
        SCRIPT_FUNCTION(setCursor),
        SCRIPT_FUNCTION(setCursorFrames),
        SCRIPT_FUNCTION(setCursorVisible),
        SCRIPT_FUNCTION(setGroupLayer),
        SCRIPT_FUNCTION(killGroupLayer),
        SCRIPT_FUNCTION(setGroupPause),
        SCRIPT_FUNCTION(playAni),
        SCRIPT_FUNCTION(playAniUnderControl),
        SCRIPT_FUNCTION(playStreamAni),
        SCRIPT_FUNCTION(killAni),
        SCRIPT_FUNCTION(killAniOne),
        SCRIPT_FUNCTION(isAni),
        SCRIPT_FUNCTION(setAniHandler),
        SCRIPT_FUNCTION(setAniFrames),
        SCRIPT_FUNCTION(getAniTemplateFrames),
        SCRIPT_FUNCTION(setAniTrans),
        SCRIPT_FUNCTION(setAniScale),
        SCRIPT_FUNCTION(getAniScale),
        SCRIPT_FUNCTION(getAniWH),
        SCRIPT_FUNCTION(setAniRotation),
        SCRIPT_FUNCTION(getAniRotation),
        SCRIPT_FUNCTION(createXSheet),
        SCRIPT_FUNCTION(killXSheet),
        SCRIPT_FUNCTION(setXSheetLayMask),
        SCRIPT_FUNCTION(createAniController),
        SCRIPT_FUNCTION(killAniController),
        SCRIPT_FUNCTION(GetAniXY),
        SCRIPT_FUNCTION(SetAniXY),
        SCRIPT_FUNCTION(GetAniHandlesXY),
        SCRIPT_FUNCTION(GetAniFrameOffset),
        SCRIPT_FUNCTION(GetAniFrame),
        SCRIPT_FUNCTION(SetAniFrame),
        SCRIPT_FUNCTION(GetAniLayer),
        SCRIPT_FUNCTION(SetAniLayer),
        SCRIPT_FUNCTION(GetAniCurFrameWH),
        SCRIPT_FUNCTION(GetAniMaxWH),
        SCRIPT_FUNCTION(isPointAniCollide),
        SCRIPT_FUNCTION(isAniAndAniCollide),
        SCRIPT_FUNCTION(setAniVisible),
        SCRIPT_FUNCTION(fillWithColor),
        SCRIPT_FUNCTION(blitFromTo),
        SCRIPT_FUNCTION(blitFromToWithSourceAlpha),
        SCRIPT_FUNCTION(blitFromToWithSourceColorKey),
        SCRIPT_FUNCTION(GetScreenShot),
        SCRIPT_FUNCTION(GetSizedScreenShot),
    };
    // The array converts to the span without a copy, so callers see these same entries.
    return functions;
}
