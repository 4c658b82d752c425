#include "animation/group_script.h"

#include "animation/animation_args.h"
#include "core/game.h"
#include "core/script_args.h"

using namespace script_args;

namespace scripts {

int setGroupLayer(lua_State* L) {
    // A name already mapped keeps its layer.
    return PushNumber(L, CGame::Instance().SetGroupLayer(String(L, 1), Int(L, 2)) ? 1 : 0);
}

int killGroupLayer(lua_State* L) {
    // Animations already placed by the mapping stay where they are.
    std::string group;
    if (animation_args::LastArgument(L, group)) CGame::Instance().groupLayers.erase(group);
    return PushNumber(L, 0);
}

int setGroupPause(lua_State* L) {
    CGame::Instance().SetGroupPause(String(L, 1), Flag(L, 2));
    return 0;
}

}  // namespace scripts
