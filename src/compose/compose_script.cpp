#include "compose/compose_script.h"

#include "animation/animation_args.h"
#include "animation/layer_grid.h"
#include "compose/compose.h"
#include "core/game.h"
#include "core/scenario.h"
#include "core/script_args.h"

#include <algorithm>
#include <memory>

using namespace script_args;
using animation_args::FloatOr;
using animation_args::HandlerName;

namespace {

// The name by which a frame script's own composition is found.
constexpr const char* kCurrentCompose = "CurrentCompose";
constexpr float kVolumeCeiling = 1.0f;
constexpr float kSilent = 0.0001f;

// The composition name of argument 1 for the functions that take
// "CurrentCompose" for the composition whose frame script ran last.
std::string CurrentOr(lua_State* L) {
    std::string name = String(L, 1);
    if (name == kCurrentCompose) name = CGame::Instance().currentComposeName;
    return name;
}

// Calls `f` on every composition of exactly that name, in list order.
template <class F>
void ForEachNamed(const std::string& name, F&& f) {
    auto& list = CGame::Instance().composes;
    const size_t bound = list.size();
    for (size_t i = 0; i < bound && i < list.size(); ++i)
        if (list[i]->name == name) f(*list[i]);
}

}  // namespace

namespace scripts {

int createCmp(lua_State* L) {
    CGame& game = CGame::Instance();
    const std::string name = String(L, 1);
    const std::string file = String(L, 2);
    // A report that returns (no console yet) still loads it.
    if (FindCompose(name)) game.Error("Compose %s already exist", name.c_str());
    game.Trace("Load cmp %s\n", file.c_str());
    // Its nested compositions were registered while it loaded.
    if (std::unique_ptr<CCompose> made = LoadCompose(name, file)) {
        made->playing = false;
        game.composes.push_back(made.release());
    }
    return PushNumber(L, 0);
}

int killCmp(lua_State* L) {
    auto& list = CGame::Instance().composes;
    const std::string name = String(L, 1);
    const auto found = std::find_if(list.begin(), list.end(), [&](const CCompose* c) { return c->name == name; });
    if (found == list.end()) return PushNumber(L, 0);
    CCompose* c = *found;
    if (c->playing) c->Stop();
    // Out of the list before it goes: its elements destroy their nested
    // compositions by name and must not find it.
    list.erase(std::find(list.begin(), list.end(), c));
    delete c;
    return PushNumber(L, 0);
}

int playCmp(lua_State* L) {
    CGame& game = CGame::Instance();
    const std::string name = String(L, 1);
    ComposePlayValues v;
    v.startX = Int(L, 2);
    v.startY = Int(L, 3);
    v.endX = Int(L, 4);
    v.endY = Int(L, 5);
    v.firstFrame = Int(L, 6);
    v.lastFrame = Int(L, 7);
    v.startFrame = Int(L, 8);
    v.loops = Int(L, 9);
    v.wait = Flag(L, 10);
    const int32_t layerCount = Int(L, 11);
    v.layerBase = Int(L, 12);
    v.nested = Flag(L, 13);
    v.fixedFrameTime = Int(L, 14);
    // Arguments 15, 17 and 23 are read by position and have no effect.
    v.speed = Int(L, 16);
    v.scaleX = FloatOr(L, 18, 1.0f);
    v.scaleY = FloatOr(L, 19, 1.0f);
    v.rotation = FloatOr(L, 20, 0.0f);
    v.pivotX = Int(L, 21);
    v.pivotY = Int(L, 22);
    const std::string handler = HandlerName(L, 24);

    bool found = false;
    ForEachNamed(name, [&](CCompose& c) {
        found = true;
        c.Play(v, handler);
    });
    if (!found) game.Error("Compose  %s not found \n", name.c_str());

    auto& grid = game.aniLayers;
    if (layerCount >= 0 && static_cast<size_t>(layerCount) >= grid.size()) {
        // The grid's own limit: a typo must not ask for gigabytes.
        if (layerCount > layer_grid::kMaxLayerIndex)
            game.Error("Compose %s: layer count %d is above %d\n", name.c_str(), layerCount,
                       layer_grid::kMaxLayerIndex);
        else
            grid.resize(static_cast<size_t>(layerCount) + 1);
    }
    // Play made the caller wait; the composition's stop or destruction releases it.
    if (v.wait) return YieldWaiting(L);
    return PushNumber(L, 0);
}

int stopCmp(lua_State* L) {
    if (CCompose* c = FindCompose(String(L, 1)))
        if (c->playing) c->Stop();
    return PushNumber(L, 0);
}

int maskCmp(lua_State* L) {
    const std::string mask = String(L, 2);
    ForEachNamed(CurrentOr(L), [&](CCompose& c) { c.SetMask(mask); });
    return PushNumber(L, 0);
}

int setCmpFrame(lua_State* L) {
    if (CCompose* c = FindCompose(CurrentOr(L)))
        c->SetFrames(IntOr(L, 2, kComposeDefault), IntOr(L, 3, kComposeDefault), IntOr(L, 4, kComposeDefault));
    return PushNumber(L, 0);
}

int setCmpFrameFPS(lua_State* L) {
    const int32_t frame = IntOr(L, 2, kComposeDefault);
    const int32_t ms = IntOr(L, 3, kComposeDefault);
    ForEachNamed(CurrentOr(L), [&](CCompose& c) { c.SetFrameTime(frame, ms); });
    return PushNumber(L, 0);
}

int stopCmpOnMark(lua_State* L) {
    CGame& game = CGame::Instance();
    const std::string name = String(L, 1);
    std::string mark;
    if (lua_gettop(L) >= 2 && Number(L, 2) != kComposeDefault) mark = String(L, 2);
    const bool wait = Flag(L, 3);
    bool armed = false;
    ForEachNamed(name, [&](CCompose& c) { armed = c.StopOnMark(mark, wait) || armed; });
    if (!wait) return PushNumber(L, 0);
    // No composition made the caller wait (none of that name, or each was
    // armed already): it goes on in the next scenario pass, instead of its
    // run ending at the yield.
    Scenario* s = game.currentScenario;
    if (!armed && s && s->thread == L) s->wakeTime = game.frameTime + 1;
    return YieldWaiting(L);
}

int GoToMarkCmp(lua_State* L) {
    const std::string mark = String(L, 2);
    ForEachNamed(String(L, 1), [&](CCompose& c) { c.GoToMark(mark); });
    return PushNumber(L, 0);
}

int isCmpPlay(lua_State* L) {
    const CCompose* c = FindCompose(String(L, 1));
    return PushNumber(L, c && c->playing ? 1 : 0);
}

int getCmpXY(lua_State* L) {
    const CCompose* c = FindCompose(String(L, 1));
    lua_pushnumber(L, c ? c->x : 0);
    lua_pushnumber(L, c ? c->y : 0);
    return 2;
}

int setCmpXY(lua_State* L) {
    if (CCompose* c = FindCompose(CurrentOr(L))) {
        // The movement's start point stays.
        c->x = Int(L, 2);
        c->y = Int(L, 3);
        c->UpdateElements(platform::gfx::Identity());
    }
    return 0;
}

int SetGlobalCmpVolume(lua_State* L) {
    // Samples already playing keep their volume.
    CGame::Instance().globalComposeVolume = static_cast<float>(Number(L, 1));
    return 0;
}

int getCmpVolume(lua_State* L) {
    const CCompose* c = FindCompose(String(L, 1));
    return PushNumber(L, c ? c->volume : 1.0);
}

int setCmpVolume(lua_State* L) {
    if (CCompose* c = FindCompose(CurrentOr(L))) {
        const float next = std::min(static_cast<float>(Number(L, 2)), kVolumeCeiling);
        const float old = c->volume;
        c->volume = next;
        c->SetVolume(old > kSilent ? next / old : 0.0f);
    }
    return 0;
}

}  // namespace scripts
