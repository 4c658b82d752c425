#include "core/game.h"

#include "core/lua_entry.h"
#include "core/script_registry.h"
#include "platform/window/window.h"

#include <lua.hpp>

#include <optional>

namespace {

constexpr const char* kStartScript = "../scripts/startup.lua";
constexpr const char* kLuaErrorCaption = "LUA error";

// ERRORMESSAGE: returns its argument unchanged (scripts may replace it).
int ErrorMessageIdentity(lua_State* L) {
    lua_settop(L, 1);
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

bool CGame::InitScript(lua_State* state) {
    const bool ownState = state == nullptr;
    luaState = ownState ? luaL_newstate() : state;
    if (!luaState) return false;
    lua_State* L = luaState;
    lua_entry::Install(L);

    HaltCatcher catcher(*this);
    try {
        const int setUp = lua_entry::Enter(L, [ownState](lua_State* S) {
            if (ownState) {
                lua_pushcclosure(S, ErrorMessageIdentity, 0);
                lua_setfield(S, LUA_GLOBALSINDEX, "ERRORMESSAGE");
            }
            luaL_openlibs(S);
            lua_gc(S, LUA_GCSTOP, 0);
            RegisterScriptFunctions(S);
        });
        if (setUp != 0) return false;

        // The message to report: the load error, or the chunk's handled error
        // value when it is a string or a number.
        std::optional<std::string> report;
        bool ran = false;
        std::optional<std::string> entryError;
        const int status = lua_entry::Enter(
            L, 0,
            [&](lua_State* S) {
                if (luaL_loadfile(S, kStartScript) != 0) {
                    report = lua_entry::TextOf(S, -1);
                    return;
                }
                if (lua_entry::CallWithErrorMessage(S, 0, LUA_MULTRET) == 0) {
                    ran = true;
                    return;
                }
                report = lua_entry::TextOf(S, -1);
            },
            &entryError);
        // A finalizer may fail outside the chunk, while the file is read.
        if (status != 0) report = entryError;
        if (ran) return true;
        if (!report) return false;
        // Reported as text: a '%' in a script's message is not a format.
        Error("%s", report->c_str());
        ShowLuaErrorBox(*report);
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
    // Compile and run errors are ignored; the entry leaves the stack as it was.
    lua_entry::Enter(luaState, [&text](lua_State* L) {
        if (luaL_loadstring(L, text.c_str()) == 0) lua_pcall(L, 0, LUA_MULTRET, 0);
    });
}

void CGame::RunConsoleLine(const std::string& line) {
    if (!luaState) return;
    // Compile and run errors end the line and are not reported.
    lua_entry::Enter(luaState, [&line](lua_State* L) {
        if (luaL_loadbuffer(L, line.data(), line.size(), line.c_str()) == 0)
            lua_entry::CallWithErrorMessage(L, 0, LUA_MULTRET);
    });
}
