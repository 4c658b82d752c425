/*
 * Reads script arguments with fixed fallbacks instead of raising Lua errors for wrong types, and
 * ends calls by returning or yielding a number.
 */
#include "core/script_args.h"

#include <cmath>
#include <limits>

namespace script_args {

int32_t ToInt32(lua_Number value) {
    if (!std::isfinite(value)) return std::numeric_limits<int32_t>::min();
    const double truncated = std::trunc(value);
    // Checked before the cast, which is undefined for values out of range; 2147483647.9 is
    // truncated first and still fits.
    if (truncated < -2147483648.0 || truncated > 2147483647.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(truncated);
}

lua_Number Number(lua_State* L, int index) { return lua_tonumber(L, index); }

int32_t Int(lua_State* L, int index) { return ToInt32(lua_tonumber(L, index)); }

int32_t IntOr(lua_State* L, int index, int32_t absent) { return lua_gettop(L) >= index ? Int(L, index) : absent; }

bool Flag(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TBOOLEAN) return lua_toboolean(L, index) != 0;
    // Nil or a missing argument reads as 0 and so is false; 2 is false as well, while the text "1"
    // is true.
    return lua_tonumber(L, index) == 1.0;
}

std::string String(lua_State* L, int index) {
    if (!lua_isstring(L, index)) return std::string();
    size_t length = 0;
    // Converts a number to text in its stack slot, so lua_type reports a string there afterwards.
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

int PushNumber(lua_State* L, lua_Number value) {
    lua_pushnumber(L, value);
    return 1;
}

int YieldWaiting(lua_State* L) {
    lua_pushnumber(L, 0);
    return lua_yield(L, 1);
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace script_args
