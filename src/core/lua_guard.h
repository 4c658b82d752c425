// Restores a Lua state's stack top when the scope ends, on every path.
#pragma once

#include <lua.hpp>

class LuaStackGuard {
public:
    explicit LuaStackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    ~LuaStackGuard() { lua_settop(L_, top_); }
    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;
    int Top() const { return top_; }

private:
    lua_State* L_;
    int top_;
};
