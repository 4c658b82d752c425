/*
 * Gathers the input, movie, camera and print script functions into one table and hands it out as a
 * read-only view; camera_ChMode is entered twice, the second time as "saveNewLayers".
 */
#include "core/script_registry.h"
#include "devices/camera_script.h"
#include "devices/input_script.h"
#include "devices/movie_script.h"
#include "devices/print_script.h"

#include <array>

std::span<const ScriptFunction> DevicesScriptFunctions() {
    // Static because the returned span only points at the array: a local one would be gone on
    // return.
    static const std::array functions = {
        SCRIPT_FUNCTION(keyHit),
        SCRIPT_FUNCTION(keyDown),
        SCRIPT_FUNCTION(mouseHit),
        SCRIPT_FUNCTION(mouseDown),
        SCRIPT_FUNCTION(mouseXY),
        SCRIPT_FUNCTION(mouseXYSpeed),
        SCRIPT_FUNCTION(playMovie),
        SCRIPT_FUNCTION(stopMovie),
        SCRIPT_FUNCTION(isMoviePlaing),
        SCRIPT_FUNCTION(camera_Up),
        SCRIPT_FUNCTION(camera_Down),
        SCRIPT_FUNCTION(camera_Left),
        SCRIPT_FUNCTION(camera_Right),
        SCRIPT_FUNCTION(camera_ChMode),
        SCRIPT_ALIAS("saveNewLayers", camera_ChMode),
        SCRIPT_FUNCTION(camera_GrLayer),
        SCRIPT_FUNCTION(camera_LessLayer),
        SCRIPT_FUNCTION(GetPrinter),
        SCRIPT_FUNCTION(PrintRect),
    };
    return functions;
}
