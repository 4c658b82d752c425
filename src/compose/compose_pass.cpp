// The composition pass of the frame loop: every playing composition moves
// along its path and steps from frame to frame by time, counting its runs,
// stopping at marks or at its end, running the scripts of the frames it
// enters and placing its elements each time it enters one. And the time
// shift that makes a composition wait for the samples its cells started.
#include "compose/compose.h"

#include "animation/arithmetic.h"
#include "compose/compose_timing.h"
#include "core/game.h"
#include "core/script_args.h"

#include <algorithm>
#include <cstdlib>

namespace gfx = platform::gfx;
using animation_math::TruncToInt32;
using animation_math::WrapAdd;
using animation_math::WrapSub;

namespace {

// A movement pass lasts whole seconds; a path shorter than one second's
// travel would give a pass of 0 ms.
constexpr int64_t kShortestPassMs = 1000;

// The position along the path: every pass starts again at the start point,
// and each pass counts as a run.
void Move(CCompose& c, uint32_t now) {
    const int32_t t = static_cast<int32_t>(now - c.moveBase);
    int64_t pass = int64_t{TruncToInt32(c.pathLength)} / c.speed * 1000;
    // A path shorter than the speed: the composition goes to the end point
    // and waits there until the second is over.
    const bool shortPath = pass < kShortestPassMs;
    if (shortPath) pass = kShortestPassMs;
    const int64_t passes = t / pass;
    const int64_t rest = t - passes * pass;
    double d = static_cast<double>(rest) / 1000.0 * c.speed;
    if (shortPath) d = std::min(d, static_cast<double>(c.pathLength));
    c.x = WrapAdd(script_args::ToInt32(d * c.dirX), c.startX);
    c.y = WrapAdd(script_args::ToInt32(d * c.dirY), c.startY);
    c.moveBase += static_cast<uint32_t>(passes * pass);
    if (c.loops != 0) {
        c.loops = WrapSub(c.loops, static_cast<int32_t>(passes));
        if (c.loops <= 0) c.loops = -1;
    }
}

// Whether the entered frame carries a mark the composition is armed to stop at.
bool StopsAtMark(CCompose& c, int32_t frame) {
    if (!c.stopAtMark) return false;
    const ComposeFrame* entered = c.GetFrame(frame);
    const ComposeMark* mark = entered ? entered->GetMark() : nullptr;
    if (!mark) return false;
    if (c.stopMarkName.empty()) return true;
    const char* markName = mark->GetText();
    return markName && c.stopMarkName == markName;
}

// The end, at a mark or after the last run: the entered frame stays queued
// for the sound pass of the next play, and its script does not run.
void End(CCompose& c) {
    c.stopAtMark = false;
    c.loops = -1;
    c.Stop();
    c.waitPlayer = false;
}

}  // namespace

namespace compose_timing {

int32_t FrameDuration(const CCompose& c, int32_t frame) {
    int32_t ms = c.fixedFrameTime;
    if (ms == 0) ms = frame >= 0 && static_cast<size_t>(frame) < c.frames.size() ? c.frames[frame].time : 0;
    return std::max(ms, 0);
}

}  // namespace compose_timing

void CGame::ProcessComposes() {
    const uint32_t now = frameTime;
    // Frame scripts may create and destroy compositions: by position, never
    // beyond the length the list had, nor beyond its length now.
    const size_t bound = composes.size();
    for (size_t i = 0; i < bound && i < composes.size(); ++i) ProcessCompose(composes[i], now);
}

void CGame::ProcessCompose(CCompose* c, uint32_t now) {
    int32_t elapsed = static_cast<int32_t>(now - c->frameBase);
    if (c->moving && c->playing) Move(*c, now);
    if (elapsed <= 0) return;

    // Frames of 0 ms use up no time: in one pass the composition runs over
    // its range at most once through such frames, and the rest waits.
    int64_t untimedEntries = 0;
    for (;;) {
        if (!c->playing) return;
        // frameBase moves only by whole frame times, so every pass measures
        // from it afresh and lowers timeLeft by the whole time measured.
        if (elapsed < c->timeLeft) {
            c->timeLeft -= elapsed;
            return;
        }
        elapsed -= c->timeLeft;
        if (c->loops == -1) {
            c->Stop();
            c->waitPlayer = false;
            return;
        }
        // A negative loop count other than -1 never enters a frame again.
        if (c->loops < -1) return;

        const int32_t count = c->GetFrameCount();
        bool end = false;
        if (c->currentFrame == c->lastFrame) {
            // The wrap, either way: the entry, the mark test, then the run count.
            c->currentFrame = c->firstFrame;
            c->enteredFrames.push_back(c->currentFrame);
            end = StopsAtMark(*c, c->currentFrame);
            if (!end) {
                // A moving composition counts its runs by movement passes.
                if (c->loops > 1 && !c->moving)
                    --c->loops;
                else if (c->loops == 1)
                    end = true;
            }
        } else if ((c->forward && c->currentFrame < c->lastFrame) ||
                   (!c->forward && c->currentFrame > c->lastFrame)) {
            c->currentFrame += c->forward ? 1 : -1;
            c->enteredFrames.push_back(c->currentFrame);
            if (c->currentFrame > count - 1) {
                Error("Current CmpFrame %d out of range 0 %d", c->currentFrame, count - 1);
                return;
            }
            end = StopsAtMark(*c, c->currentFrame);
        } else {
            // Beyond the range (a jump or a new range put it there): no frame
            // can be entered until a script moves it. The elements are placed
            // once a pass, and the time does not pile up meanwhile.
            c->UpdateElements(gfx::Identity());
            c->soundsDue = true;
            c->frameBase = now;
            return;
        }
        if (end) {
            End(*c);
            return;
        }

        const ComposeFrame* entered = c->GetFrame(c->currentFrame);
        const char* script = entered ? entered->GetText() : nullptr;
        if (script && *script) {
            currentComposeName = c->name;
            const std::weak_ptr<const void> play = c->PlayToken();
            DoString(script);
            // The script may have destroyed, stopped or played anew this
            // composition: this play's step ends with it.
            if (play.expired() || !c->playing) return;
        }
        // The frame taken anew: the script may have changed its time.
        const int32_t duration = compose_timing::FrameDuration(*c, c->currentFrame);
        c->frameBase += static_cast<uint32_t>(duration);
        c->timeLeft = duration;
        c->UpdateElements(gfx::Identity());
        c->soundsDue = true;

        if (duration > 0) {
            untimedEntries = 0;
        } else if (++untimedEntries > std::abs(int64_t{c->lastFrame} - c->firstFrame) + 1) {
            return;
        }
        if (elapsed <= 0) return;
    }
}

void CGame::ShiftComposeTimes(uint32_t elapsed) {
    const size_t bound = composes.size();
    for (size_t i = 0; i < bound && i < composes.size(); ++i) {
        CCompose* c = composes[i];
        if (!c->shiftOnSoundStart) continue;
        // The timeline waits for the time that starting its samples took.
        c->shiftOnSoundStart = false;
        c->frameBase += elapsed;
    }
}
