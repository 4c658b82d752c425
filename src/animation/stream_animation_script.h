// The streamed-animation script function: playStreamAni makes a streamed
// animation from its sixteen arguments.
#pragma once

struct lua_State;

namespace scripts {

int playStreamAni(lua_State* L);

}  // namespace scripts
