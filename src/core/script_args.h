// The conventions every script function follows when it reads its arguments
// and pushes its results.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <string>

namespace script_args {

// A Lua number as a signed 32-bit integer: truncated toward zero; NaN,
// infinities and values outside the int32 range give INT32_MIN.
int32_t ToInt32(lua_Number value);

// The argument at `index` as a number (0 when missing or not numeric; numeric
// texts are converted).
lua_Number Number(lua_State* L, int index);
// The same, truncated to int32 by ToInt32.
int32_t Int(lua_State* L, int index);
// An optional argument: present by count (a nil that is present reads as 0),
// `absent` when the call has fewer arguments.
int32_t IntOr(lua_State* L, int index, int32_t absent);
// A flag: the boolean true, or a non-boolean whose number is exactly 1.
bool Flag(lua_State* L, int index);
// A name or text: a string, or a number as its text; anything else is empty.
std::string String(lua_State* L, int index);

// Pushes one number and returns the result count 1, for `return PushNumber(L, v);`.
int PushNumber(lua_State* L, lua_Number value);

// The end of every waiting script function: the caller has already made the
// scenario not due; this pushes the number 0 and yields it.
int YieldWaiting(lua_State* L);

// Lower-cases ASCII letters only, byte by byte.
std::string LowerAscii(std::string text);

}  // namespace script_args
