// Starting a composition and placing its elements: Play, the element
// animations it makes, and the placement of every element from its cell of
// the current frame, nested compositions following their parent's cells.
#include "compose/compose.h"

#include "animation/animation.h"
#include "animation/arithmetic.h"
#include "animation/image_frames.h"
#include "compose/compose_timing.h"
#include "core/game.h"
#include "core/scenario.h"
#include "devices/frame_placement.h"

#include <cmath>
#include <limits>

namespace gfx = platform::gfx;
using animation_math::TruncToInt32;
using animation_math::WrapAdd;
using animation_math::WrapMul;
using animation_math::WrapSub;

namespace {

int32_t Given(int32_t value, int32_t fallback) { return value == kComposeDefault ? fallback : value; }
float Given(float value, float fallback) { return value == kComposeDefaultFloat ? fallback : value; }

// What an element animation gets from a placement without an inverse (a
// scale of 0): every point maps to no number, so the point test never hits.
gfx::Matrix NoInverse() {
    gfx::Matrix m;
    for (auto& row : m.m)
        for (float& v : row) v = std::numeric_limits<float>::quiet_NaN();
    return m;
}

}  // namespace

void CCompose::Play(const ComposePlayValues& v, const std::string& handler) {
    CGame& game = CGame::Instance();
    if (playing) {
        game.Error("CCompose %s already played\n", name.c_str());
        return;
    }
    const int32_t count = GetFrameCount();
    const int32_t first = WrapSub(Given(v.firstFrame, 1), 1);
    const int32_t last = WrapSub(Given(v.lastFrame, count), 1);
    int32_t start = WrapSub(Given(v.startFrame, Given(v.firstFrame, 1)), 1);
    if (first == last) start = first;
    // A range or start outside the frames has no defined playback (the start
    // frame's time cannot even be read): it is refused and nothing plays.
    for (const int32_t frame : {first, last, start})
        if (frame < 0 || frame >= count) {
            game.Error("CCompose::Play error: Frame %d of %s not in range [0... %d]!\n", frame, name.c_str(),
                       count - 1);
            return;
        }

    stopAtMark = false;  // stopMarkName, waitMark and markWaiter stay
    handlerName = handler;
    x = startX = v.startX;
    y = startY = v.startY;
    endX = v.endX;
    endY = v.endY;
    fixedFrameTime = Given(v.fixedFrameTime, 0);
    speed = Given(v.speed, 0);
    scaleX = Given(v.scaleX, 1.0f);
    scaleY = Given(v.scaleY, 1.0f);
    rotation = Given(v.rotation, 0.0f);
    pivotX = Given(v.pivotX, 0);
    pivotY = Given(v.pivotY, 0);

    // Only a composition with a fixed frame time moves.
    moving = (startX != endX || startY != endY) && fixedFrameTime > 0 && speed > 0;
    dirX = dirY = 1.0f;
    if (moving) {
        // The squares are summed in 32 bits, as stored compositions were timed.
        const int32_t dx = WrapSub(endX, startX);
        const int32_t dy = WrapSub(endY, startY);
        pathLength = std::sqrt(static_cast<float>(WrapAdd(WrapMul(dx, dx), WrapMul(dy, dy))));
        dirX = static_cast<float>(dx) / pathLength;
        dirY = static_cast<float>(dy) / pathLength;
    }

    firstFrame = first;
    lastFrame = last;
    startFrame = start;
    forward = lastFrame >= firstFrame;
    loops = Given(v.loops, 1);
    layerBase = v.layerBase;
    nested = v.nested;
    currentFrame = startFrame;
    timeLeft = compose_timing::FrameDuration(*this, startFrame);
    frameBase = moveBase = game.frameTime;

    CreateAnimations(nested ? layerBase : -1);
    waitPlayer = v.wait;
    player = game.currentScenario;  // also without wait: its kill cascade stops the composition
    if (player && v.wait) player->waiting = true;
    UpdateElements(gfx::Identity());

    playing = true;
    soundsDue = true;
    enteredFrames.push_back(currentFrame);
    firstScriptDue = true;  // the start frame's script runs in the next composition sound pass
    playToken = std::make_shared<int>(0);
}

void CCompose::CreateAnimations(int32_t layer) {
    CGame& game = CGame::Instance();
    for (size_t i = 0; i < elements.size(); ++i) {
        ComposeElement& element = elements[i];
        if (element.kind == kElementNestedCompose) {
            CCompose* inner = NestedOf(element);
            if (!inner) continue;
            inner->handlerName = handlerName;
            inner->nested = true;
            if (nested) {
                inner->layerBase = WrapAdd(layerBase, 1);
                inner->CreateAnimations(layerBase);
            } else {
                inner->CreateAnimations(WrapAdd(element.id, layerBase));
            }
            continue;
        }
        if (element.kind != kElementAnimationFile && element.kind != kElementLayer) continue;

        // One animation per element: a nested composition that a script
        // plays by its own name while its parent plays makes its animations
        // a second time, and the first ones would stay on the screen for good.
        delete element.GetAnimation();
        element.SetAnimation(nullptr);

        AnimationParams p;
        p.name = name + "#ani_" + std::to_string(i);
        p.templateName = element.templateName;
        if (p.templateName.empty()) {
            // The element's file gave no template (reported while loading);
            // its name may belong to another template by now.
            game.Error("CAnimation:: %s CantFind AniTemplate: %s#%d\n", p.name.c_str(), name.c_str(), element.id);
            continue;
        }
        p.wait = false;
        p.loops = 0;
        p.visible = true;
        p.firstFrame = p.lastFrame = 1;
        p.subLayer = layer == -1 ? WrapAdd(element.id, layerBase) : layer;
        p.startX = p.startY = p.endX = p.endY = 0;
        p.speed = 0.0f;
        p.fps = 0.0f;
        p.startFrame = 1;
        p.stepFactor = 0.0f;
        p.handlerName = handlerName;
        p.scaleMode = kScaleFixed;
        p.scaleA = p.scaleB = 1.0f;
        p.pivotX = p.pivotY = 1;
        p.alpha = 255;
        p.rotation = 0.0f;
        auto* animation = new CAnimation(p);
        if (!animation->IsComplete()) {
            delete animation;
            continue;
        }
        element.SetAnimation(animation);
        animation->ownerComposeName = name;
        animation->visible = false;  // until its element is placed
    }
}

void CCompose::UpdateElements(const gfx::Matrix& parent) {
    CGame& game = CGame::Instance();
    // The pivot lands on (x, y); the composition scales and turns about it,
    // the very placement a frame's draw uses (without a hotspot).
    transform = gfx::Multiply(
        FramePlacement(scaleX, scaleY, 0, 0, pivotX, pivotY, rotation, static_cast<float>(x), static_cast<float>(y)),
        parent);
    gfx::Matrix inverse;
    if (!gfx::Inverse(transform, inverse)) inverse = NoInverse();

    for (ComposeElement& element : elements) {
        if (element.kind == kElementNestedCompose) {
            CCompose* inner = NestedOf(element);
            if (!inner) continue;
            if (currentFrame == -1) {
                inner->currentFrame = -1;
            } else if (!element.shown) {
                for (ComposeElement& e : inner->elements) {
                    if (CAnimation* a = e.GetAnimation()) a->visible = false;
                    e.shown = false;
                }
            } else {
                const ComposeElementCell* cell = element.GetCell(currentFrame);
                if (!cell) {
                    game.Error("Are you crazy? Compose %s has no frame %d . ", name.c_str(), currentFrame);
                    continue;
                }
                // A puppet: its frame and placement come from this composition's cells.
                inner->currentFrame = cell->frame;
                inner->x = TruncToInt32(cell->x);
                inner->y = TruncToInt32(cell->y);
                inner->pivotX = TruncToInt32(cell->pivotX);
                inner->pivotY = TruncToInt32(cell->pivotY);
                inner->rotation = cell->rotation;
                inner->scaleX = cell->scaleX;
                inner->scaleY = cell->scaleY;
            }
            inner->UpdateElements(transform);
            continue;
        }
        if (element.kind != kElementAnimationFile && element.kind != kElementLayer) continue;

        // Null while the composition has no animations (not played, or
        // stopped): such an element has nothing to place.
        CAnimation* a = element.GetAnimation();
        if (currentFrame == -1) {
            if (a) {
                a->currentFrame = -1;
                a->visible = false;
            }
            continue;
        }
        if (!element.shown) {
            if (a) a->visible = false;
            continue;
        }
        const ComposeElementCell* cell = element.GetCell(currentFrame);
        if (!cell) {
            game.Error("Are you crazy? Compose %s has no frame %d . ", name.c_str(), currentFrame);
            continue;
        }
        if (!a) {
            // The name stays when somebody else destroyed the animation; the
            // composition's own stop clears both.
            if (!element.animationName.empty())
                game.Error("Compose %s cant find his ani %s . Maybe somebody already killed it.", name.c_str(),
                           element.animationName.c_str());
            continue;
        }
        if (cell->frame == -1) {
            a->currentFrame = -1;
            a->visible = false;
            continue;
        }
        a->visible = true;
        a->currentFrame = WrapAdd(element.firstFrame, cell->frame);
        if (element.kind == kElementLayer) {
            const ImageContainer* container = a->Container();
            const int32_t records = container ? image_frames::FrameCount(*container) : 0;
            if (a->currentFrame > records - 1) {
                game.Error("CurrentFrame %d out of range.", a->currentFrame);
                continue;
            }
        }
        a->pivotX = TruncToInt32(cell->pivotX);
        a->pivotY = TruncToInt32(cell->pivotY);
        a->x = TruncToInt32(cell->x);
        a->y = TruncToInt32(cell->y);
        a->scaleA = cell->scaleX;
        a->scaleB = cell->scaleY;
        a->rotation = cell->rotation;
        a->composeTransform = transform;
        a->composeInverse = inverse;
        a->alpha = cell->alpha;
    }
}
