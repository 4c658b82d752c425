// The one way the engine enters Lua, and the guard of every script function.
//
// lua_entry::Enter runs engine code that touches a Lua state inside a
// protected call on it, restores the state's stack top on every path, and
// re-raises in C++ the exception that a script function raised while Lua ran.
// Until that exception has left Lua, every script function and a count hook
// raise again, so no pcall, xpcall or coroutine of the scripts can swallow a
// fatal error. src/core/README.md describes the guarantees.
#pragma once

#include "core/game.h"

#include <lua.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace lua_entry {

// What the engine throws when Lua raised an error outside every protected
// call (only memory exhaustion can still do that): the frame loop ends on it,
// or the start script fails with it, and the game shuts down normally.
struct LuaPanic : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Readies a state for the entries: the panic handler and the engine's own
// functions in the registry. Called once, right after the state is made.
void Install(lua_State* L);

namespace detail {
using Runner = void (*)(lua_State* L, void* body);
int Enter(lua_State* L, int args, Runner run, void* body, std::optional<std::string>* errorText);
bool RefusesScripts(lua_State* L, int& results);
void StorePending(lua_State* L);
// Raises the Lua error every script sees while an exception is pending.
int RaiseStopped(lua_State* L);
}  // namespace detail

// Runs body(L) in a protected call on L. The `args` values on top of L's stack
// are handed to the body as its stack (indices 1 to args) and consumed. Every
// Lua error that the body raises, or that a finalizer or a metamethod raises
// during the body's calls, ends the body: the result is then Lua's error
// status, and `errorText` (when given) receives the error value when it is a
// string or a number. 0 when the body ran to its end. Afterwards L's stack top
// is what it was before, without the arguments.
template <class Body>
int Enter(lua_State* L, int args, Body&& body, std::optional<std::string>* errorText = nullptr) {
    auto run = [](lua_State* state, void* b) { (*static_cast<std::remove_reference_t<Body>*>(b))(state); };
    return detail::Enter(L, args, run, &body, errorText);
}

template <class Body>
int Enter(lua_State* L, Body&& body) {
    return Enter(L, 0, std::forward<Body>(body));
}

// Inside a body: resumes a coroutine with `args` values from its stack, as
// lua_resume does, and lets the halt reach the coroutine as it reaches the
// body's own state.
int Resume(lua_State* co, int args);

// Inside a body: calls the function below the `args` values on top of L's
// stack with ERRORMESSAGE as message handler (the handler looks the global up
// when the error happens). Leaves the results, or the handled error value, as
// lua_pcall does.
int CallWithErrorMessage(lua_State* L, int args, int results);

// A collection on L (LUA_GCSTEP or LUA_GCCOLLECT) inside a protected call; the
// automatic collector is stopped again afterwards, whatever happened.
int Collect(lua_State* L, int what, int data);

// Keeps the automatic collector stopped across a collection that a script
// function makes on its own state: every step and full collection restarts it.
class CollectorStop {
public:
    explicit CollectorStop(lua_State* L) : L_(L) {}
    ~CollectorStop() { lua_gc(L_, LUA_GCSTOP, 0); }
    CollectorStop(const CollectorStop&) = delete;
    CollectorStop& operator=(const CollectorStop&) = delete;

private:
    lua_State* L_;
};

// The text of a Lua value that is a string or a number, read without
// allocating in Lua (a number is formatted as tostring formats it).
std::optional<std::string> TextOf(lua_State* L, int index);

// The guard of every script function (and of every C function the engine
// hands to Lua that may reach CGame::Error). While an exception is pending it
// raises at once; once shutdown has begun it does nothing; otherwise it runs F
// and turns a C++ exception leaving F into the pending exception and a Lua
// error, which no protected call of the scripts keeps from the engine.
template <lua_CFunction F>
int Guarded(lua_State* L) {
    int results = 0;
    if (detail::RefusesScripts(L, results)) return results;
    try {
        return F(L);
    } catch (const HaltSignal&) {
        detail::StorePending(L);
    } catch (const std::exception&) {
        detail::StorePending(L);
    }
    return detail::RaiseStopped(L);
}

}  // namespace lua_entry
