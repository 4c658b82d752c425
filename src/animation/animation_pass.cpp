#include "animation/animation_pass.h"

#include "animation/animation.h"
#include "animation/arithmetic.h"
#include "core/game.h"
#include "devices/input_device.h"

#include <cmath>
#include <cstdlib>
#include <limits>

using animation_math::TruncToInt32;
using animation_math::WrapAdd;
using animation_math::WrapMul;
using animation_math::WrapSub;

namespace {

// A stepped movement moves at most once a millisecond.
constexpr int32_t kShortestStepMs = 1;

// A movement run or a frame run has begun again: the runs after one that
// began at a start frame begin at restartFrame.
void RestartRun(CAnimation& a, uint32_t now) {
    a.startTime = now;
    a.firstFrame = a.restartFrame;
}

}  // namespace

bool UpdateAniMovement(CAnimation& a, uint32_t now) {
    const int32_t elapsed = static_cast<int32_t>(now - a.startTime);
    int32_t stepMs = TruncToInt32(a.msPerFrame * a.stepFactor);
    if (a.startX == a.endX && a.startY == a.endY) return false;

    if (a.stepFactor > 0.0f) {
        if (stepMs < kShortestStepMs) stepMs = kShortestStepMs;
        const int32_t step = elapsed / stepMs;
        a.currentStep = step;
        if (a.lastStep >= step) return false;
        a.lastStep = step;
    }

    float speedFactor = 1.0f;
    if (a.scaleMode == kScaleByY)
        speedFactor = (static_cast<float>(a.y) - a.scaleB) / (a.scaleA - a.scaleB);
    else if (a.scaleMode == kScaleFixed)
        speedFactor = std::fabs(a.scaleA);

    // The distance in whole pixels: the product truncated, then divided by
    // 1000 toward zero. Taken in full, not as an int32 (which would wrap a
    // product past its range into a distance far behind the start, and the
    // run would never end); a product that is not finite ends the run.
    const float travel = a.speed * speedFactor * static_cast<float>(elapsed);
    const float distance = std::isfinite(travel)
                               ? static_cast<float>(std::trunc(std::trunc(static_cast<double>(travel)) / 1000.0))
                               : std::numeric_limits<float>::infinity();
    if (a.pathLength > distance && a.speed > 0.0f) {
        a.x = WrapAdd(a.startX, WrapMul(TruncToInt32(a.ratioX * distance), a.signX));
        a.y = WrapAdd(a.startY, WrapMul(TruncToInt32(a.ratioY * distance), a.signY));
        return false;
    }

    // The end point is reached (it is never shown), or there is no speed.
    if (a.loops == 1) return true;
    if (a.loops > 1) --a.loops;
    a.lastStep = 0;
    a.x = a.startX;
    a.y = a.startY;
    RestartRun(a, now);
    return false;
}

bool UpdateAniFrames(CAnimation& a, uint32_t now) {
    const int32_t elapsed = static_cast<int32_t>(now - a.startTime);
    const int64_t wholeFrames = TruncToInt32(static_cast<float>(elapsed) / a.msPerFrame);
    // A run that began at a start frame plays on from it as if it had begun
    // at restartFrame that many frames earlier; otherwise the offset is 0.
    const int64_t first = a.restartFrame;
    const int64_t count = std::llabs(int64_t{a.lastFrame} - first) + 1;
    int64_t r = wholeFrames + (int64_t{a.firstFrame} - first) * a.direction;
    if (a.IsMoving()) {
        // A moving animation cycles through its frames while it moves; its runs
        // are counted by the movement.
        const int64_t wraps = r / count;
        r -= wraps * count;
    }
    const int64_t frame = first + r * a.direction;
    if (a.direction > 0 ? frame <= a.lastFrame : frame >= a.lastFrame) {
        a.currentFrame = static_cast<int32_t>(frame);
        return false;
    }
    // The run has ended; the last frame stays shown until the next pass.
    if (a.loops == 1) return true;
    if (a.loops > 1) --a.loops;
    RestartRun(a, now);
    return false;
}

void CGame::ProcessAnimations() {
    const uint32_t now = frameTime;
    for (auto& layerSlots : aniLayers) {
        for (auto& slots : layerSlots) {
            for (size_t i = 0; i < slots.size();) {
                CAnimation* a = slots[i];
                if (a->paused || !a->ownerComposeName.empty()) {
                    ++i;
                    continue;
                }
                if (UpdateAniMovement(*a, now) || UpdateAniFrames(*a, now)) {
                    delete a;  // its destructor takes it out; the next one moves up to i
                    if (i < slots.size() && slots[i] == a) slots.erase(slots.begin() + static_cast<ptrdiff_t>(i));
                    continue;
                }
                ++i;
            }
        }
    }

    if (aniLayers.empty() || aniLayers[0].empty() || aniLayers[0][0].empty() || !inputDevice) return;
    CAnimation* cursor = aniLayers[0][0][0];
    inputDevice->SetMouseMargins(WrapSub(0, cursorOffsetX), WrapSub(0, cursorOffsetY));
    int32_t mouseX = 0, mouseY = 0;
    inputDevice->GetMouseXY(mouseX, mouseY);
    cursor->x = WrapAdd(cursorOffsetX, mouseX);
    cursor->y = WrapAdd(cursorOffsetY, mouseY);
}
