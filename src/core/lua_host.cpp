#include "core/game.h"

#include "core/lua_guard.h"
#include "core/script_registry.h"
#include "platform/window/window.h"

#include <lua.hpp>

namespace {

constexpr const char* kStartScript = "../scripts/startup.lua";
constexpr const char* kLuaErrorCaption = "LUA error";

// ERRORMESSAGE: returns its argument unchanged (scripts may replace it).
int ErrorMessageIdentity(lua_State* L) {
    lua_settop(L, 1);
    return 1;
}

// The start script's message handler: calls whatever ERRORMESSAGE holds when the
// error happens, so a start script that replaces it before failing is reported
// through its own function.
int CallCurrentErrorMessage(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, "ERRORMESSAGE");
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

void ShowLuaErrorBox(const std::string& text) {
    platform::window::ShowMessageBox(kLuaErrorCaption, text, platform::window::MessageBoxIcon::Error);
}

// Counts the start script as a place that catches the halt signal.
class HaltCatcher {
public:
    explicit HaltCatcher(CGame& game) : game_(game) { ++game_.haltCatchers; }
    ~HaltCatcher() { --game_.haltCatchers; }
    HaltCatcher(const HaltCatcher&) = delete;
    HaltCatcher& operator=(const HaltCatcher&) = delete;

private:
    CGame& game_;
};

}  // namespace

void CGame::RaisePendingException() {
    if (!pendingException) return;
    std::exception_ptr pending = pendingException;
    pendingException = nullptr;
    std::rethrow_exception(pending);
}

bool CGame::InitScript(lua_State* state) {
    if (!state) {
        luaState = luaL_newstate();
        if (!luaState) return false;
        lua_pushcclosure(luaState, ErrorMessageIdentity, 0);
        lua_setfield(luaState, LUA_GLOBALSINDEX, "ERRORMESSAGE");
    } else {
        luaState = state;
    }
    lua_State* L = luaState;
    luaL_openlibs(L);
    lua_gc(L, LUA_GCSTOP, 0);
    RegisterScriptFunctions(L);

    LuaStackGuard guard(L);
    HaltCatcher catcher(*this);
    try {
        if (luaL_loadfile(L, kStartScript) == 0) {
            lua_pushcclosure(L, CallCurrentErrorMessage, 0);
            lua_insert(L, -2);
            const int handler = lua_gettop(L) - 1;
            const int status = lua_pcall(L, 0, LUA_MULTRET, handler);
            RaisePendingException();
            if (status == 0) return true;
            if (!lua_isstring(L, -1)) return false;
        }
        const std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        // Reported as text: a '%' in a script's message is not a format.
        Error("%s", message.c_str());
        ShowLuaErrorBox(message);
        return false;
    } catch (const HaltSignal&) {
        pendingException = nullptr;
        ShowLuaErrorBox(lastErrorText);
        return false;
    } catch (const std::exception& e) {
        // An exception from a device or the runtime ends the start script like an error.
        pendingException = nullptr;
        ShowLuaErrorBox(e.what());
        return false;
    }
}

void CGame::DoString(const std::string& text) {
    if (text.empty() || !luaState) return;
    lua_State* L = luaState;
    LuaStackGuard guard(L);
    if (luaL_loadstring(L, text.c_str()) != 0) return;
    lua_pcall(L, 0, LUA_MULTRET, 0);
    RaisePendingException();
}

void CGame::RunConsoleLine(const std::string& line) {
    if (!luaState) return;
    lua_State* L = luaState;
    LuaStackGuard guard(L);
    // Compile and run errors end the line and are not reported.
    if (luaL_loadbuffer(L, line.data(), line.size(), line.c_str()) != 0) return;
    lua_pushcclosure(L, CallCurrentErrorMessage, 0);
    lua_insert(L, -2);
    lua_pcall(L, 0, LUA_MULTRET, lua_gettop(L) - 1);
    RaisePendingException();
}
