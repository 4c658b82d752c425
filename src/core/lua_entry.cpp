#include "core/lua_entry.h"

#include "core/lua_guard.h"

#include <cstdio>

namespace lua_entry {

namespace {

// Registry keys of the engine's own functions: their addresses are the keys,
// so fetching the functions allocates nothing (and so collects nothing).
const char kRunBodyKey = 0;
const char kErrorMessageKey = 0;

void* Key(const char& key) { return const_cast<char*>(&key); }

// The error value every script sees while an exception is pending.
constexpr const char* kStopped = "the engine stopped the scripts";

struct BodyCall {
    detail::Runner run;
    void* body;
};

// Marks the states the engine is running, so that a pending exception can
// reach each of them.
class EntryScope {
public:
    EntryScope(CGame& game, lua_State* L) : game_(game) { game_.luaEntries.push_back(L); }
    ~EntryScope() { game_.luaEntries.pop_back(); }
    EntryScope(const EntryScope&) = delete;
    EntryScope& operator=(const EntryScope&) = delete;

private:
    CGame& game_;
};

// Raises again in every Lua function that runs on a state while an exception
// is pending; once nothing is pending it takes itself away.
void StopHook(lua_State* L, lua_Debug*) {
    if (!CGame::Instance().pendingException) {
        lua_sethook(L, nullptr, 0, 0);
        return;
    }
    detail::RaiseStopped(L);
}

void StoreException(lua_State* L, std::exception_ptr exception) {
    CGame& game = CGame::Instance();
    if (!game.pendingException) game.pendingException = exception;
    // A pcall of the scripts catches the raise; the next instruction of every
    // state the engine runs, and of the one that raised, raises again.
    for (lua_State* state : game.luaEntries) lua_sethook(state, StopHook, LUA_MASKCOUNT, 1);
    lua_sethook(L, StopHook, LUA_MASKCOUNT, 1);
}

// The outermost entry hands the pending exception to the engine; an inner one
// lets it unwind through the entry around it, which re-raises it in turn.
void RethrowPending(CGame& game) {
    if (!game.pendingException) return;
    std::exception_ptr pending = game.pendingException;
    if (game.luaEntries.empty()) game.pendingException = nullptr;
    std::rethrow_exception(pending);
}

// The function every entry calls: the body, with the entry's arguments.
int RunBody(lua_State* L) {
    auto* call = static_cast<BodyCall*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (CGame::Instance().pendingException) return detail::RaiseStopped(L);
    try {
        call->run(L, call->body);
        return 0;
    } catch (const HaltSignal&) {
        detail::StorePending(L);
    } catch (const std::exception&) {
        detail::StorePending(L);
    }
    return detail::RaiseStopped(L);
}

// The message handler of CallWithErrorMessage: whatever ERRORMESSAGE holds
// when the error happens, so a script that replaced it is reported through its
// own function.
int CallCurrentErrorMessage(lua_State* L) {
    // Once a fatal error is pending the handler is not called again: each
    // script function in it raises, and each raise would call it anew, down
    // to the end of the C stack.
    if (CGame::Instance().pendingException) return 1;
    lua_getfield(L, LUA_GLOBALSINDEX, "ERRORMESSAGE");
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// Lua ends the process when this returns; it never does. The exception unwinds
// to the frame loop or the start script, and the game shuts down normally.
int Panic(lua_State* L) {
    std::string text = "an error outside every protected call into Lua";
    if (std::optional<std::string> message = TextOf(L, -1)) text += ": " + *message;
    const LuaPanic panic(text);
    StoreException(L, std::make_exception_ptr(panic));
    throw panic;
}

}  // namespace

void Install(lua_State* L) {
    lua_atpanic(L, Panic);
    lua_pushlightuserdata(L, Key(kRunBodyKey));
    lua_pushcfunction(L, RunBody);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, Key(kErrorMessageKey));
    lua_pushcfunction(L, CallCurrentErrorMessage);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

namespace detail {

int Enter(lua_State* L, int args, Runner run, void* body, std::optional<std::string>* errorText) {
    CGame& game = CGame::Instance();
    LuaStackGuard guard(L, lua_gettop(L) - args);
    if (!lua_checkstack(L, 2)) return LUA_ERRMEM;
    lua_pushlightuserdata(L, Key(kRunBodyKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_insert(L, -(args + 1));
    BodyCall call{run, body};
    lua_pushlightuserdata(L, &call);
    int status;
    {
        EntryScope scope(game, L);
        status = lua_pcall(L, args + 1, 0, 0);
    }
    if (status != 0 && errorText) *errorText = TextOf(L, -1);
    RethrowPending(game);
    return status;
}

bool RefusesScripts(lua_State* L, int& results) {
    CGame& game = CGame::Instance();
    if (game.pendingException) {
        RaiseStopped(L);
    }
    // Finalizers that run while the state closes would create objects that
    // nothing frees any more.
    if (game.shuttingDown) {
        results = 0;
        return true;
    }
    return false;
}

void StorePending(lua_State* L) { StoreException(L, std::current_exception()); }

int RaiseStopped(lua_State* L) {
    lua_pushstring(L, kStopped);
    return lua_error(L);
}

}  // namespace detail

int Resume(lua_State* co, int args) {
    CGame& game = CGame::Instance();
    int status;
    {
        EntryScope scope(game, co);
        status = lua_resume(co, args);
    }
    RethrowPending(game);
    return status;
}

int CallWithErrorMessage(lua_State* L, int args, int results) {
    const int function = lua_gettop(L) - args;
    if (!lua_checkstack(L, 2)) {
        // No room for the handler: the call fails as lua_pcall fails, with nil as its error value.
        lua_settop(L, function - 1);
        lua_pushnil(L);
        return LUA_ERRMEM;
    }
    lua_pushlightuserdata(L, Key(kErrorMessageKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_insert(L, function);
    const int status = lua_pcall(L, args, results, function);
    lua_remove(L, function);
    return status;
}

int Collect(lua_State* L, int what, int data) {
    CollectorStop stop(L);
    return Enter(L, [what, data](lua_State* state) { lua_gc(state, what, data); });
}

std::optional<std::string> TextOf(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    case LUA_TNUMBER: {
        char text[64];
        std::snprintf(text, sizeof text, LUA_NUMBER_FMT, lua_tonumber(L, index));
        return std::string(text);
    }
    default:
        return std::nullopt;
    }
}

}  // namespace lua_entry
