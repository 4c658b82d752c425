#include "core/system_script.h"

#include "core/game.h"

namespace scripts {

int finishGame(lua_State* L) {
    CGame::Instance().quitRequested = true;
    lua_pushnumber(L, 0);
    return 1;
}

}  // namespace scripts
