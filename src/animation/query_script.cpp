// A frame is read only where currentFrame names one of the container's
// frames: -1, a sheet row or a controller key beyond the file, and a negative
// offset given to SetAniFrame all read as no frame (size and offset 0).
#include "animation/query_script.h"

#include "animation/ani_template.h"
#include "animation/animation.h"
#include "animation/arithmetic.h"
#include "animation/image_frames.h"
#include "animation/layer_grid.h"
#include "core/game.h"
#include "core/script_args.h"
#include "resources/image_container.h"

using namespace script_args;
using animation_math::WrapAdd;
using animation_math::WrapSub;

namespace {

CAnimation* FindAnimation(lua_State* L) { return CGame::Instance().FindAnimation(String(L, 1), true); }

// Null stands for both an unknown template and one without a container, so callers need a single
// test.
const ImageContainer* ContainerOf(const AniTemplate* t) { return t ? t->container : nullptr; }

// The returned 2 is the number of results Lua takes from the stack; `first` becomes the script's
// first result.
int PushPair(lua_State* L, lua_Number first, lua_Number second) {
    PushNumber(L, first);
    PushNumber(L, second);
    return 2;
}

}  // namespace

namespace scripts {

int getAniTemplateFrames(lua_State* L) {
    const ImageContainer* container = ContainerOf(CGame::Instance().FindAniTemplate(String(L, 1)));
    return PushNumber(L, container ? image_frames::FrameCount(*container) : 0);
}

int getAniScale(lua_State* L) {
    const CAnimation* a = FindAnimation(L);
    if (!a) return 0;  // no results at all
    PushPair(L, a->scaleA, a->scaleB);
    // PushPair counts only its own two values, so 2 is added for the scales pushed before: the
    // script receives four results, scales first, then the pivot.
    return PushPair(L, a->pivotX, a->pivotY) + 2;
}

int getAniWH(lua_State* L) {
    int32_t width = 0, height = 0;
    const CAnimation* a = FindAnimation(L);
    // The result of FrameSize can be ignored, since it leaves (0, 0) on failure, the same answer
    // as for a missing animation or container.
    if (const ImageContainer* container = a ? a->Container() : nullptr)
        image_frames::FrameSize(*container, a->currentFrame, width, height);
    return PushPair(L, width, height);
}

int getAniRotation(lua_State* L) {
    const CAnimation* a = FindAnimation(L);
    return PushNumber(L, a ? a->rotation : 0.0f);
}

int GetAniXY(lua_State* L) {
    const CAnimation* a = FindAnimation(L);
    return a ? PushPair(L, a->x, a->y) : PushPair(L, 0, 0);
}

// Argument 1 names a template, not a running animation, and argument 2 is a 1-based frame: 1 reads
// index 0, while 0 becomes -1 and gives (0, 0).
int GetAniHandlesXY(lua_State* L) {
    int32_t offsetX = 0, offsetY = 0;
    const int32_t frame = WrapSub(Int(L, 2), 1);
    if (const ImageContainer* container = ContainerOf(CGame::Instance().FindAniTemplate(String(L, 1))))
        image_frames::FrameOffset(*container, frame, offsetX, offsetY);
    return PushPair(L, offsetX, offsetY);
}

int GetAniFrameOffset(lua_State* L) {
    const CAnimation* a = FindAnimation(L);
    if (!a) return PushNumber(L, 0);
    // Counts the distance from the first frame in the direction of play. From 5 to 9 at frame 7 it
    // is 7 - 5 = 2; from 9 down to 5 at frame 7 it is 9 - 7 = 2.
    return PushNumber(L, a->lastFrame > a->firstFrame ? WrapSub(a->currentFrame, a->firstFrame)
                                                      : WrapSub(a->firstFrame, a->currentFrame));
}

int GetAniFrame(lua_State* L) {
    const CAnimation* a = FindAnimation(L);
    // Scripts count frames from 1, so index 0 is reported as 1; a current frame of -1 gives 0,
    // just as a missing animation does.
    return PushNumber(L, a ? WrapAdd(a->currentFrame, 1) : 0);
}

int GetAniLayer(lua_State* L) {
    const CAnimation* a = FindAnimation(L);
    return PushNumber(L, a ? a->subLayer : -1);
}

int GetAniCurFrameWH(lua_State* L) {
    // Unlike the other queries, this searches the layer grid itself: of several animations with
    // the same name the last in grid order answers, and one that entered no slot list is not
    // found.
    const CAnimation* a = layer_grid::FindLastNamed(String(L, 1));
    if (!a) return PushPair(L, -1, -1);
    // Bound to both sheet classes, the animation yields no results, which a script reads as nil
    // rather than as a size.
    if (a->xSheet && a->xSheet20) return 0;
    // A sheet animation's frame is the template's frame size.
    if (a->xSheet || a->xSheet20) return PushPair(L, a->aniTemplate->frameWidth, a->aniTemplate->frameHeight);
    int32_t width = 0, height = 0;
    if (const ImageContainer* container = a->Container())
        image_frames::FrameSize(*container, a->currentFrame, width, height);
    return PushPair(L, width, height);
}

int GetAniMaxWH(lua_State* L) {
    const CAnimation* a = FindAnimation(L);
    const ImageContainer* container = a ? a->Container() : nullptr;
    if (!container) return PushPair(L, -1, -1);
    // The size comes from the container as a whole, not from the current frame, so it stays the
    // same while the animation plays.
    return PushPair(L, container->frameWidth, container->frameHeight);
}

}  // namespace scripts
