/*
 * Turns script calls into changes on the game's templates and animations: arguments come off the
 * Lua stack, a target is made or looked up in CGame, and a number is usually pushed back. The
 * functions that change one animation mostly find it by its exact name and push 1, or 0 when there
 * is none. The bulk kill functions instead match part of a template's name and pass over what
 * belongs to a composition. The playing functions fill an AnimationParams, build the CAnimation
 * from it, and then either yield the calling script or return 0.
 */
#include "animation/animation_script.h"

#include "animation/ani_controller.h"
#include "animation/ani_template.h"
#include "animation/animation_args.h"
#include "animation/animation.h"
#include "animation/arithmetic.h"
#include "animation/image_frames.h"
#include "animation/layer_grid.h"
#include "animation/x_sheet.h"
#include "animation/x_sheet20.h"
#include "core/game.h"
#include "core/script_args.h"

#include <lua.hpp>

#include <cstdlib>

using namespace script_args;
using namespace animation_args;

namespace {

bool Contains(const std::string& name, const std::string& part) { return name.find(part) != std::string::npos; }

// Passing true makes the look-up give null when the first animation of that name belongs to a
// composition, even if a later one of the same name does not.
CAnimation* FindAnimation(lua_State* L) { return CGame::Instance().FindAnimation(String(L, 1), true); }

// The first seven arguments of playAni and playAniUnderControl: template,
// wait, loops, visible, first frame, last frame, GroupLayer.
AnimationParams PlayingArguments(lua_State* L) {
    const int count = lua_gettop(L);
    AnimationParams p;
    p.templateName = String(L, 1);
    p.wait = count >= 2 && Flag(L, 2);
    // Each fallback is the value p already holds, so the defaults live in AnimationParams and a
    // call that stops early keeps the rest of them.
    p.loops = IntOr(L, 3, p.loops);
    p.visible = count >= 4 && Flag(L, 4);
    p.firstFrame = IntOr(L, 5, p.firstFrame);
    p.lastFrame = IntOr(L, 6, p.lastFrame);
    p.subLayer = IntOr(L, 7, p.subLayer);
    return p;
}

}  // namespace

namespace scripts {

int createAni(lua_State* L) {
    CGame& game = CGame::Instance();
    const std::string name = String(L, 1);
    // Only the file name is lowered; the template's name keeps its case, and later searches by
    // name are case-sensitive.
    const std::string file = LowerAscii(String(L, 2));
    AniTemplateDefaults d;
    d.firstFrame = IntOr(L, 3, d.firstFrame);
    d.lastFrame = IntOr(L, 4, d.lastFrame);
    d.subLayer = IntOr(L, 5, d.subLayer);
    d.startX = IntOr(L, 6, d.startX);
    d.startY = IntOr(L, 7, d.startY);
    d.endX = IntOr(L, 8, d.endX);
    d.endY = IntOr(L, 9, d.endY);
    d.speed = FloatOr(L, 10, d.speed);
    d.fps = FloatOr(L, 11, d.fps);
    d.stepFactor = FloatOr(L, 12, d.stepFactor);
    d.frameWidth = IntOr(L, 13, d.frameWidth);
    d.frameHeight = IntOr(L, 14, d.frameHeight);
    d.pivotX = IntOr(L, 15, d.pivotX);
    d.pivotY = IntOr(L, 16, d.pivotY);
    d.part = IntOr(L, 17, d.part);
    if (d.subLayer == 0) game.Error("GroupLayer cannot be 0 for AnimationTemplate %s \n", name.c_str());

    auto* made = new AniTemplate(name, file, d);
    // One that found no file or whose name was taken entered no map: nothing else holds it.
    if (!made->registered) delete made;
    return PushNumber(L, 0);
}

int killAniTemplate(lua_State* L) {
    std::string text;
    if (LastArgument(L, text)) {
        auto& map = CGame::Instance().aniTemplates;
        for (auto it = map.begin(); it != map.end();) {
            AniTemplate* t = it->second;
            // The text may stand anywhere in the name: "hero" takes both "hero_walk" and
            // "superhero".
            if (!Contains(t->name, text) || !t->ownerComposeName.empty()) {
                ++it;
                continue;
            }
            t->Unregister();
            // The entry leaves the map before the template is deleted, so the loop already holds
            // the next iterator and never reads through an entry whose template is gone.
            it = map.erase(it);
            delete t;  // its animations go with it
        }
    }
    return PushNumber(L, 0);
}

int playAni(lua_State* L) {
    CGame& game = CGame::Instance();
    const int count = lua_gettop(L);
    AnimationParams p = PlayingArguments(L);
    p.startX = IntOr(L, 8, p.startX);
    p.startY = IntOr(L, 9, p.startY);
    p.endX = IntOr(L, 10, p.endX);
    p.endY = IntOr(L, 11, p.endY);
    p.speed = FloatOr(L, 12, p.speed);
    p.fps = FloatOr(L, 13, p.fps);
    p.startFrame = IntOr(L, 14, p.startFrame);
    p.stepFactor = FloatOr(L, 15, p.stepFactor);
    p.sheetName = SheetName(L, 16);
    p.handlerName = HandlerName(L, 17);
    if (count >= 18) p.name = String(L, 18);
    // A boolean is turned into a mode by hand, true to 1 and false to 0; any other type goes
    // through Int. With fewer than 19 arguments the default mode stays.
    if (count >= 19) p.scaleMode = lua_type(L, 19) == LUA_TBOOLEAN ? (lua_toboolean(L, 19) ? 1 : 0) : Int(L, 19);
    p.scaleA = FloatOr(L, 20, p.scaleA);
    p.scaleB = FloatOr(L, 21, p.scaleB);
    p.pivotX = IntOr(L, 22, p.pivotX);
    p.pivotY = IntOr(L, 23, p.pivotY);
    p.alpha = IntOr(L, 24, p.alpha);
    p.rotation = FloatOr(L, 25, p.rotation);

    if (count >= 1 && p.subLayer == 0) game.Error("GroupLayer cannot be 0 for animation %s \n", p.name.c_str());

    auto* made = new CAnimation(p);
    // Construction stopped at a report that returned: it is in no list, and a
    // waiting caller is released again.
    if (!made->IsComplete()) delete made;
    // The wait flag is tested after construction whether or not it was completed, so a waiting
    // caller takes this exit even when the animation has just been deleted.
    if (p.wait) return YieldWaiting(L);
    return PushNumber(L, 0);
}

int playAniUnderControl(lua_State* L) {
    CGame& game = CGame::Instance();
    const int count = lua_gettop(L);
    AnimationParams p = PlayingArguments(L);
    // A missing name becomes empty text, which skips the search below and ends in the report that
    // no controller was found.
    const std::string controllerName = count >= 8 ? String(L, 8) : std::string();
    p.fps = FloatOr(L, 9, p.fps);
    p.startFrame = IntOr(L, 10, p.startFrame);
    p.sheetName = SheetName(L, 11);
    p.handlerName = HandlerName(L, 12);
    p.alpha = IntOr(L, 13, p.alpha);

    if (count >= 1 && p.subLayer == 0) game.Error("GroupLayer cannot be 0 for animation %s \n", p.name.c_str());

    auto* made = new CAnimation(p);
    if (!made->IsComplete()) {
        delete made;
        if (p.wait) return YieldWaiting(L);
        return PushNumber(L, 0);
    }
    // The keys give the position, which the frame's own origin takes; its
    // frame numbers are key numbers (0 when not given). currentFrame and
    // direction stay as constructed.
    made->pivotX = made->pivotY = 0;
    // Cleared first, so that after the search a null pointer can only mean that no controller had
    // the name.
    made->aniController = nullptr;
    if (!controllerName.empty()) {
        // The search does not stop at a match: if several controllers share the name, the last one
        // in the list stays, with the frame numbers set and checked again for each.
        for (AniController* controller : game.aniControllers) {
            if (controller->name != controllerName) continue;
            made->aniController = controller;
            // Scripts count keys from 1 and the fields from 0: first 3 and last 8 are stored as 2
            // and 7, which needs a controller of at least 8 keys.
            made->firstFrame = p.firstFrame == kNotGiven ? 0 : animation_math::WrapSub(p.firstFrame, 1);
            made->lastFrame = p.lastFrame == kNotGiven ? 0 : animation_math::WrapSub(p.lastFrame, 1);
            made->restartFrame = p.startFrame == kNotGiven ? 0 : animation_math::WrapSub(p.startFrame, 1);
            const int32_t keys = controller->GetKeyCount();
            // The reports show the stored index, not the script's number: with 10 keys, a first
            // frame given as 11 is stored and reported as 10. If a report returns, the animation
            // stays alive with the values it was given.
            if (made->firstFrame >= keys)
                game.Error("StartFrame %d out of range for Controller %s \n", made->firstFrame, controller->name.c_str());
            if (made->lastFrame >= keys)
                game.Error("EndFrame %d out of range for Controller %s \n", made->lastFrame, controller->name.c_str());
            if (made->restartFrame >= keys)
                game.Error("BeginFrame %d out of range for Controller %s \n", made->restartFrame,
                           controller->name.c_str());
        }
    }
    if (!made->aniController) game.Error("Cant find AniController %s \n", controllerName.c_str());
    if (p.wait) return YieldWaiting(L);
    return PushNumber(L, 0);
}

int killAni(lua_State* L) {
    std::string text;
    if (LastArgument(L, text)) {
        // The text is compared with the template's name, not with the name the animation was given
        // in playAni, so one call can end many animations of several templates. killAniOne is the
        // counterpart that goes by the animation's own full name.
        layer_grid::DeleteMatching([&text](const CAnimation& a) {
            return Contains(a.aniTemplate->name, text) && a.aniTemplate->ownerComposeName.empty();
        });
    }
    return PushNumber(L, 0);
}

int killAniOne(lua_State* L) {
    std::string name;
    if (!LastArgument(L, name)) return PushNumber(L, 0);
    CAnimation* a = CGame::Instance().FindAnimation(name, true);
    if (!a) return PushNumber(L, 0);
    // Deleting is enough, since the destructor takes the animation out of its slot list.
    delete a;
    return PushNumber(L, 1);
}

int isAni(lua_State* L) { return PushNumber(L, FindAnimation(L) ? 1 : 0); }

int setAniHandler(lua_State* L) {
    // Read before the look-up: turning a number into its text may run the
    // collector, and a finalizer may destroy the animation.
    std::string handler = String(L, 2);
    CAnimation* a = FindAnimation(L);
    if (!a) return PushNumber(L, 0);
    a->handlerName = std::move(handler);
    // Without a handler the remembered mouse position and button states are dropped too, so a
    // handler set later does not start from what was recorded for the old one.
    if (a->handlerName.empty()) {
        a->mouseInside = false;
        a->buttonState[0] = a->buttonState[1] = a->buttonState[2] = -1;
        a->lastMouseX = a->lastMouseY = -1;
    }
    return PushNumber(L, 1);
}

int setAniFrames(lua_State* L) {
    CAnimation* a = FindAnimation(L);
    if (!a) return PushNumber(L, 0);
    const int32_t first = Int(L, 2);
    const int32_t last = Int(L, 3);
    // A sheet animation's frames are the sheet's rows.
    int32_t count = a->Container() ? image_frames::FrameCount(*a->Container()) : 0;
    // The row count replaces the image count only when exactly one of the two sheet kinds is set.
    // An animation with neither an image container nor a sheet keeps 0, and then every range is
    // refused below.
    if (a->xSheet && !a->xSheet20)
        count = a->xSheet->rowCount;
    else if (a->xSheet20 && !a->xSheet)
        count = a->xSheet20->rowCount;
    // Both numbers count from 1 and the upper bound is included: with 8 frames, 1 and 8 pass and
    // are stored as 0 and 7, while 0 or 9 is refused before anything is changed.
    if (first < 1 || last < 1 || count < first || count < last) {
        CGame::Instance().Error("Set frames for <%s> Frames range %d  - %d not enters in valid range 0-%d",
                                a->name.c_str(), first, last, count);
        // Nothing is pushed here, so after a refused range the script gets no result at all rather
        // than 0.
        return 0;
    }
    // restartFrame moves together with firstFrame because UpdateAniFrames counts from restartFrame
    // and adds the distance between the two; equal values make that distance 0, and later runs
    // begin at the new frame as well.
    a->firstFrame = a->restartFrame = a->currentFrame = first - 1;
    a->lastFrame = last - 1;
    return PushNumber(L, 1);
}

int setAniTrans(lua_State* L) {
    CAnimation* a = FindAnimation(L);
    if (!a) return PushNumber(L, 0);
    a->alphaGiven = true;
    a->alpha = Int(L, 2);
    return PushNumber(L, 1);
}

int setAniScale(lua_State* L) {
    // Argument 2 is read and not used.
    const float scaleA = FloatOr(L, 3, kNotGivenFloat);
    const float scaleB = FloatOr(L, 4, kNotGivenFloat);
    const int32_t pivotX = IntOr(L, 5, kNotGiven);
    const int32_t pivotY = IntOr(L, 6, kNotGiven);
    CAnimation* a = FindAnimation(L);
    if (!a) return 0;
    // In any other scale mode the arguments are ignored and only the shape update runs. An
    // argument left off the end keeps its field, but a nil in the middle counts as present and
    // reads as 0: a nil third argument followed by a fourth sets scaleA to 0.
    if (a->scaleMode == kScaleByY || a->scaleMode == kScaleFixed || a->scaleMode == kScaleByPath) {
        if (scaleA != kNotGivenFloat) a->scaleA = scaleA;
        if (scaleB != kNotGivenFloat) a->scaleB = scaleB;
        if (pivotX != kNotGiven) a->pivotX = pivotX;
        if (pivotY != kNotGiven) a->pivotY = pivotY;
    }
    a->UpdateShape();
    return 0;
}

int setAniRotation(lua_State* L) {
    CAnimation* a = FindAnimation(L);
    if (!a) return PushNumber(L, 0);
    a->rotation = static_cast<float>(Number(L, 2));
    return PushNumber(L, 1);
}

int SetAniXY(lua_State* L) {
    // The optional fourth argument may be a boolean or a number, where any number but 0 means
    // true; left out, the frame's offset is taken into account.
    const bool direct = lua_gettop(L) >= 4 && (lua_type(L, 4) == LUA_TBOOLEAN ? lua_toboolean(L, 4) != 0
                                                                              : Number(L, 4) != 0.0);
    CAnimation* a = FindAnimation(L);
    if (!a) return PushNumber(L, 0);
    int32_t offsetX = 0, offsetY = 0;
    // Without a frame to show there is no offset to take off.
    if (!direct && a->Container()) image_frames::FrameOffset(*a->Container(), a->currentFrame, offsetX, offsetY);
    // Asking for x 100 with a frame offset of 12 stores 88; with the direct flag it stores 100. On
    // an animation still travelling along its path, UpdateAniMovement computes the position again
    // from the start point and replaces this one.
    a->x = animation_math::WrapSub(Int(L, 2), offsetX);
    a->y = animation_math::WrapSub(Int(L, 3), offsetY);
    return PushNumber(L, 1);
}

int SetAniFrame(lua_State* L) {
    CAnimation* a = FindAnimation(L);
    if (!a) return PushNumber(L, 0);
    const int32_t n = Int(L, 2);
    // The difference is taken in 64 bits, since two int32 frame numbers can lie further apart than
    // an int32 holds.
    const int64_t span = std::llabs(int64_t{a->lastFrame} - a->firstFrame);
    if (span <= n) {
        CGame::Instance().Error("Set frame for <%s> Frame %d  not in valid range %d-%d", a->name.c_str(), n, 0,
                                static_cast<int32_t>(span));
        return 0;
    }
    // A negative offset is taken as it is.
    const int64_t frame = a->lastFrame > a->firstFrame ? int64_t{a->firstFrame} + n : int64_t{a->firstFrame} - n;
    // The offset counts from firstFrame toward lastFrame: with first 9 and last 4, an offset of 2
    // gives frame 7.
    a->currentFrame = static_cast<int32_t>(frame);
    return PushNumber(L, 1);
}

int SetAniLayer(lua_State* L) {
    CGame& game = CGame::Instance();
    const std::string name = String(L, 1);
    const int32_t groupLayer = Int(L, 2);
    // The grid is walked here instead of through FindAnimation because the move needs the slot
    // list and the position in it. Unlike that look-up with its skip flag, this walk also takes an
    // animation that belongs to a composition.
    for (auto& layerSlots : game.aniLayers) {
        for (auto& slots : layerSlots) {
            for (auto entry = slots.begin(); entry != slots.end(); ++entry) {
                CAnimation* a = *entry;
                if (a->name != name) continue;
                // A negative GroupLayer names no slot list: the animation stays where it is.
                if (groupLayer < 0) return PushNumber(L, 0);
                // This limit also bounds the resize below, which would otherwise grow the layer to
                // whatever number the script passes.
                if (groupLayer > layer_grid::kMaxLayerIndex) {
                    game.Error("SetAniLayer: GroupLayer %d of animation %s is above %d\n", groupLayer, name.c_str(),
                               layer_grid::kMaxLayerIndex);
                    return PushNumber(L, 0);
                }
                // The erase has to come before the resize: growing layerSlots may move its lists
                // and leave slots and entry dangling. For the same reason the function returns
                // straight after the move instead of going on with the loops.
                slots.erase(entry);
                a->subLayer = groupLayer;
                const size_t sub = static_cast<size_t>(groupLayer);
                // Indexes start at 0, so GroupLayer 5 needs 6 lists. The animation is added at the
                // end of its list, even when it already was in that GroupLayer.
                if (layerSlots.size() < sub + 1) layerSlots.resize(sub + 1);
                layerSlots[sub].push_back(a);
                return PushNumber(L, 1);
            }
        }
    }
    return PushNumber(L, 0);
}

int setAniVisible(lua_State* L) {
    // The script gets 0 whether or not the animation was found, so the result does not tell it if
    // anything changed.
    if (CAnimation* a = FindAnimation(L)) a->visible = Flag(L, 2);
    return PushNumber(L, 0);
}

}  // namespace scripts
