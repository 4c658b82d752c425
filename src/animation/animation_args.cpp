/*
 * Reads optional and name arguments from the Lua stack, testing lua_gettop before an index is
 * touched, so a missing argument gives the fallback, false or an empty string.
 */
#include "animation/animation_args.h"

#include "core/script_args.h"

#include <lua.hpp>

namespace animation_args {

using script_args::Int;
using script_args::Number;
using script_args::String;

float FloatOr(lua_State* L, int index, float absent) {
    return lua_gettop(L) >= index ? static_cast<float>(Number(L, index)) : absent;
}

bool LastArgument(lua_State* L, std::string& text) {
    if (lua_gettop(L) < 1) return false;
    text = String(L, -1);
    return true;
}

bool TextArgument(lua_State* L, int index, std::string& text) {
    if (lua_gettop(L) < index || lua_isnil(L, index)) return false;
    text = String(L, index);
    return true;
}

std::string SheetName(lua_State* L, int index) {
    return lua_gettop(L) >= index && lua_isstring(L, index) ? String(L, index) : std::string();
}

std::string HandlerName(lua_State* L, int index) {
    // lua_isnumber also accepts strings that convert, so "12" names no handler while "onClick"
    // does; a real number already fails the type test.
    return lua_gettop(L) >= index && lua_type(L, index) == LUA_TSTRING && !lua_isnumber(L, index)
               ? String(L, index)
               : std::string();
}

}  // namespace animation_args
