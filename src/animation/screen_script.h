// The screen-shot script functions: the scene drawn once more, at the time of
// the call, into a capture and saved as a PNG file, whole or sized.
#pragma once

struct lua_State;

namespace scripts {

int GetScreenShot(lua_State* L);
int GetSizedScreenShot(lua_State* L);

}  // namespace scripts
