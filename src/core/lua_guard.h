// Restores a Lua state's stack top when the scope ends, on every path.
#pragma once

#include <lua.hpp>

class LuaStackGuard {
public:
    explicit LuaStackGuard(lua_State* L) : LuaStackGuard(L, lua_gettop(L)) {}
    // Restores the top to `top` (below values the scope consumes).
    LuaStackGuard(lua_State* L, int top) : L_(L), top_(top) {}
    ~LuaStackGuard() { lua_settop(L_, top_); }
    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;
    int Top() const { return top_; }

private:
    lua_State* L_;
    int top_;
};
