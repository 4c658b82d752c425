/*
 * Hands out the table that pairs the Virus functions with their script registration; the table is
 * static, so the returned span stays valid after the call.
 */
#include "core/script_registry.h"
#include "virus/virus_script.h"

#include <array>

std::span<const ScriptFunction> VirusScriptFunctions() {
    static const std::array functions = {
        SCRIPT_FUNCTION(VirusInit),
        SCRIPT_FUNCTION(VirusGetCell),
        SCRIPT_FUNCTION(VirusSetCell),
        SCRIPT_FUNCTION(VirusPlayerTurn),
        SCRIPT_FUNCTION(VirusCheckColor),
        SCRIPT_FUNCTION(VirusEnemyTurn),
        SCRIPT_FUNCTION(VirusCheckTurn),
        SCRIPT_FUNCTION(VirusHighlightBonus),
        SCRIPT_FUNCTION(VirusGetHighCell),
    };
    return functions;
}
