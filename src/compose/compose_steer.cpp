// Steering a composition from the scripts: jumps to marks, the played range,
// one frame's time, the stop at a mark, and which elements show.
#include "compose/compose.h"

#include "animation/animation.h"
#include "animation/arithmetic.h"
#include "core/game.h"
#include "core/scenario.h"

#include <algorithm>

using animation_math::WrapSub;

// An empty name takes the first mark in list order that lies after the current frame. When nothing
// matches, the list's first mark is taken: with marks on 10 and 40 and the current frame 40, the
// jump goes back to 10.
void CCompose::GoToMark(const std::string& markName) {
    const ComposeMark* chosen = nullptr;
    for (const ComposeMark& mark : marks) {
        const char* text = mark.GetText();
        const bool matches = markName.empty() ? mark.frame > currentFrame : text && markName == text;
        if (matches) {
            chosen = &mark;
            break;
        }
    }
    if (!chosen) {
        if (marks.empty()) return;
        chosen = &marks.front();
    }
    const int32_t count = GetFrameCount();
    // Checked before anything changes, so a refused jump leaves the sounds and the played range as
    // they were.
    if (chosen->frame < 0 || chosen->frame > count - 1) {
        CGame::Instance().Error("CCompose::SetFrames error: Frame %d not in range [0... %d]!\n", chosen->frame,
                                count - 1);
        return;
    }
    // StartSounds replaces the samples only of columns whose mark cell starts one; the others
    // would play on past the jump.
    StopSounds();
    StartSounds(*chosen);
    // The direction, the time left and the elements stay: the jump shows
    // when the next frame is entered.
    currentFrame = chosen->frame;
    firstFrame = 0;
    lastFrame = count - 1;
}

// Frames come in counted from 1 and are stored from 0: of 10 frames, 1 to 10 become 0 to 9, while
// 0 and 11 are refused. Each value stands alone, so a refused one is reported and the others still
// apply.
void CCompose::SetFrames(int32_t first, int32_t last, int32_t current) {
    const int32_t count = GetFrameCount();
    for (auto [value, target] : {std::pair{first, &firstFrame}, {last, &lastFrame}, {current, &currentFrame}}) {
        if (value == kComposeDefault) continue;
        const int32_t v = WrapSub(value, 1);
        if (v < 0 || v > count - 1) {
            CGame::Instance().Error("CCompose::SetFrames error: Frame %d not in range [0... %d]!\n", v, count - 1);
            continue;
        }
        *target = v;
    }
    // Derived from the stored range, so a kept end counts too: first 8 and last 3 are stored as 7
    // and 2 and play backwards.
    forward = lastFrame >= firstFrame;
}

void CCompose::SetFrameTime(int32_t frame, int32_t ms) {
    const int32_t v = WrapSub(frame, 1);
    const int32_t count = GetFrameCount();
    if (v < 0 || v > count - 1) {
        CGame::Instance().Error("Atempt To set FPS for wrong frame %d out of range 0 %d", v, count - 1);
        return;
    }
    // Stored unchecked, since FrameDuration turns a negative time into 0; a fixed frame time still
    // takes precedence over it.
    frames[static_cast<size_t>(v)].time = ms;
}

// True only when this call made the current scenario wait; false can still mean that the stop was
// armed.
bool CCompose::StopOnMark(const std::string& markName, bool wait) {
    if (stopAtMark) return false;  // the first arming holds until the stop
    stopAtMark = true;
    stopMarkName = markName;
    Scenario* current = CGame::Instance().currentScenario;
    if (!wait || !current) return false;
    markWaiter = current;
    current->waiting = true;
    waitMark = true;
    return true;
}

void CCompose::ResetMask() {
    for (ComposeElement& element : elements) {
        element.shown = true;
        if (element.kind == kElementNestedCompose)
            if (CCompose* inner = NestedOf(element)) inner->ResetMask();
    }
}

// The reset comes first, so elements beyond the mask's end count as shown: "01" over four elements
// clears only the first one's flag.
void CCompose::SetMask(const std::string& mask) {
    ResetMask();
    const size_t covered = std::min(mask.size(), elements.size());
    for (size_t i = 0; i < covered; ++i) {
        const bool shown = mask[i] != '0';
        ComposeElement& element = elements[i];
        if (CAnimation* a = element.GetAnimation()) a->visible = shown;
        element.shown = shown;
    }
}
