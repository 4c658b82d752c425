#include "animation/stream_animation_script.h"

#include "animation/animation.h"
#include "core/game.h"
#include "core/scenario.h"
#include "core/script_args.h"
#include "resources/stream_animation.h"

#include <lua.hpp>

using namespace script_args;

namespace scripts {

int playStreamAni(lua_State* L) {
    CGame& game = CGame::Instance();
    const int count = lua_gettop(L);
    // Arguments are present by count; a nil that is there reads as 0.
    auto integer = [&](int index) { return count >= index ? Int(L, index) : kNotGiven; };
    auto real = [&](int index) { return count >= index ? static_cast<float>(Number(L, index)) : kNotGivenFloat; };

    StreamAnimationParams p;
    p.name = String(L, 1);
    p.descriptionName = String(L, 2);
    p.wait = Flag(L, 3);
    p.loops = integer(4);
    p.visible = Flag(L, 5);
    p.firstFrame = integer(6);
    p.lastFrame = integer(7);
    p.subLayer = integer(8);
    p.startX = integer(9);
    p.startY = integer(10);
    p.endX = integer(11);
    p.endY = integer(12);
    p.speed = real(13);
    p.fps = real(14);
    // The start frame indexes every frame list: not given, it is the first entry.
    p.startFrame = integer(15);
    if (p.startFrame == kNotGiven) p.startFrame = 0;
    p.stepFactor = real(16);

    if (count >= 1 && p.subLayer == 0) game.Error("GroupLayer cannot be 0 for animation %s \n", p.name.c_str());

    auto* made = new CStreamAnimation(p);
    // Construction stopped at a report that returned: it joined no list.
    if (!made->IsComplete()) delete made;

    if (!p.wait) return PushNumber(L, 0);
    // Nothing waits for a streamed animation: the caller goes on in the next
    // scenario pass instead of having its run ended as a scenario that
    // yielded while due would.
    if (Scenario* s = game.currentScenario) s->wakeTime = game.frameTime + 1;
    return YieldWaiting(L);
}

}  // namespace scripts
