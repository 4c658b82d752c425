// How the animation subsystem's script functions read the arguments they
// share: optional arguments present by count, the text given as the last
// argument, and the sheet and handler names of the playing functions.
#pragma once

#include "core/script_args.h"

#include <cstdint>
#include <string>

struct lua_State;

namespace animation_args {

// Optional arguments are present by count; a nil that is present reads as 0.
using script_args::IntOr;
float FloatOr(lua_State* L, int index, float absent);

// The text of the functions that take their name part as the last argument;
// false when they were given no argument at all (an empty text would match
// every name).
bool LastArgument(lua_State* L, std::string& text);
// The text of argument `index`; false when it is not there (nil or missing),
// for the kill functions whose empty text would match every name.
bool TextArgument(lua_State* L, int index, std::string& text);

// A sheet may be named by a string or a number; anything else names none.
std::string SheetName(lua_State* L, int index);
// A handler is a string that does not read as a number; anything else names none.
std::string HandlerName(lua_State* L, int index);

}  // namespace animation_args
