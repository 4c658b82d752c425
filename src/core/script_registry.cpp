/*
 * Publishes the engine's C++ functions as Lua globals. Each subsystem supplies a table of name and
 * function rows; these are joined, indexed by name and then looked up in the order of one master
 * list. A function therefore reaches scripts only when its name stands both in a family table and
 * in the master list.
 */
#include "core/script_registry.h"

#include <array>
#include <map>
#include <string>

namespace {

// The array size must follow the list: one name too many does not compile, and one too few leaves
// an empty name at the end. Spelling and case must equal the family row's name exactly, since the
// lookup compares whole strings.
constexpr std::array<std::string_view, 146> kNames = {
    "setGraphics", "activateConsole", "showConsole", "cls", "print", "memrep",
    "getFileListInDir", "addPath", "killPath", "clearPath", "playScn", "killScn",
    "killScnOne", "pause", "isScenario", "createAni", "killAniTemplate", "createSnd",
    "killSndTemplate", "playSnd", "killSndOne", "killSnd", "isSound", "fadeSnd", "pauseSnd",
    "resumeSnd", "setSndVolumeByName", "setSoundVolume", "setSoundTemplateVolume",
    "setSoundPriority", "setCursor", "setCursorFrames", "setCursorVisible", "setGroupLayer",
    "killGroupLayer", "setGroupPause", "playAni", "playAniUnderControl", "playStreamAni",
    "killAni", "killAniOne", "isAni", "setAniHandler", "setAniFrames", "getAniTemplateFrames",
    "setAniTrans", "setAniScale", "getAniScale", "getAniWH", "setAniRotation",
    "getAniRotation", "createXSheet", "killXSheet", "setXSheetLayMask", "createAniController",
    "killAniController", "keyHit", "keyDown", "mouseHit", "mouseDown", "mouseXY",
    "mouseXYSpeed", "finishGame", "GetAniXY", "SetAniXY", "GetAniHandlesXY",
    "GetAniFrameOffset", "GetAniFrame", "SetAniFrame", "GetAniLayer", "SetAniLayer",
    "GetAniCurFrameWH", "GetAniMaxWH", "isPointAniCollide", "isAniAndAniCollide",
    "setAniVisible", "random", "loadDll", "closeDll", "callDllFunction", "playMovie",
    "stopMovie", "isMoviePlaing", "createWalker", "killWalker", "loadWalkArea", "findPath",
    "optimizePath", "getPathSize", "getPathSegment", "testPoint", "loadWaveGraph",
    "unloadWaveGraph", "WaveFindPath", "WaveGetPathLenght", "WaveGetPathPoint",
    "fillWithColor", "blitFromTo", "blitFromToWithSourceAlpha",
    "blitFromToWithSourceColorKey", "GetScreenShot", "GetSizedScreenShot", "camera_Up",
    "camera_Down", "camera_Left", "camera_Right", "camera_ChMode", "camera_GrLayer",
    "camera_LessLayer", "selectNext", "selectPrev", "selectUp", "selectDown",
    "saveNewLayers", "setTimer", "getTimer", "createCmp", "killCmp", "playCmp", "stopCmp",
    "maskCmp", "setCmpFrame", "setCmpFrameFPS", "stopCmpOnMark", "GoToMarkCmp", "isCmpPlay",
    "getCmpXY", "setCmpXY", "SetGlobalCmpVolume", "getCmpVolume", "setCmpVolume",
    "VirusInit", "VirusGetCell", "VirusSetCell", "VirusPlayerTurn", "VirusCheckColor",
    "VirusEnemyTurn", "VirusCheckTurn", "VirusHighlightBonus", "VirusGetHighCell",
    "showScns", "GetPrinter", "PrintRect", "CallGC", "globalButtonsLock",
    "globalButtonsUnlock",
};

}  // namespace

// The span views a constant with static storage, so callers may keep it.
std::span<const std::string_view> ScriptFunctionNames() { return kNames; }

std::vector<ScriptFunction> AllScriptFunctions() {
    std::vector<ScriptFunction> all;
    // The braces hold only spans, so the rows are copied just once, into the result.
    for (auto family : {CoreScriptFunctions(), DevicesScriptFunctions(),
                        AnimationScriptFunctions(), SoundScriptFunctions(),
                        ComposeScriptFunctions(), WalkScriptFunctions(), VirusScriptFunctions()})
        all.insert(all.end(), family.begin(), family.end());
    return all;
}

void RegisterScriptFunctions(lua_State* L) {
    // The keys view the rows' name texts, not the rows, so they stay valid after the temporary
    // vector is gone, provided those texts outlive this call, as the literals from SCRIPT_FUNCTION
    // do.
    std::map<std::string_view, lua_CFunction> built;
    // When two rows share a name, emplace keeps the first, so the earlier family wins.
    for (const ScriptFunction& f : AllScriptFunctions()) built.emplace(f.name, f.function);
    for (std::string_view name : kNames) {
        auto found = built.find(name);
        if (found == built.end()) continue;  // that family is not built in
        lua_pushcclosure(L, found->second, 0);
        // Pops the closure just pushed, so the stack is level after each name. The temporary
        // std::string supplies the terminating zero that a string_view does not promise.
        lua_setfield(L, LUA_GLOBALSINDEX, std::string(name).c_str());
    }
}
